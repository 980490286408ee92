/*
 * Walks a tree's nodes and passes each one whose title matches the terms to a PageSearchSink,
 * which collects the hits and reports whether Stop was pressed. The four-argument form does the
 * work. The three-argument form builds a sink over the main window's result tree and Stop button
 * and hands it on.
 */
#include "search/gui/SearchTreeTitles.h"

#include "platform/tree/VirtualTree.h"
#include "search/SearchQuery.h"
#include "search/gui/PageSearchSink.h"
#include "storage/MainForm.h"
#include "trees/NodeRecord.h"

#include <vector>

namespace search {

void SearchTreeTitles(platform::VirtualTree* tree, const QStringList& terms, int mode, PageSearchSink& sink)
{
    if (!tree)
        return;
    // The tree's objectName becomes each hit's kind, so hits from the tags tree and the favourites
    // tree can be told apart.
    const QString kind = tree->objectName();
    struct Entry {
        bool hasRecord;
        trees::NoteNodeData record;
    };
    std::vector<Entry> snapshot;
    for (platform::TreeNode* node : tree->store().nodes()) {
        const trees::NoteNodeData* record = trees::findRecord(node);
        // Nodes without a record still get an entry, so working() runs once per node. The record
        // is copied by value, so the loop keeps no pointer into the store.
        snapshot.push_back({record != nullptr, record ? *record : trees::NoteNodeData()});
    }
    const TermMatcher matcher(mode, terms);
    for (const Entry& entry : snapshot) {
        if (sink.stopRequested())
            return;
        if (entry.hasRecord && matcher.matches(entry.record.Cap)) {
            const trees::NoteNodeData& r = entry.record;
            sink.addHit({r.XID, r.ID, r.LX, r.Cap, r.ImgIn, kind});
        }
        sink.working();
    }
}

void SearchTreeTitles(platform::VirtualTree* tree, const QStringList& terms, int mode)
{
    PageSearchSink sink(storage::mainComponent<platform::VirtualTree>("TreeSS"),
                        storage::mainComponent<QObject>("ButtonSSno"));
    SearchTreeTitles(tree, terms, mode, sink);
}

} // namespace search
