/*
 * Works out what a recycle-bin deletion reaches. Keys hold a library id in field 1 and a node ID
 * in field 2, and are compared per note through noteKey. AddNotesBelowBinNotes looks up each key's
 * note in its library, which LibraryNodes reads on demand, and for a note whose record has LX 100
 * adds every node below it. BinEntriesOf then picks the bin's entries for the resulting keys.
 */
#include "trees/gui/DeletionReach.h"

#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/RecordField.h"
#include "storage/StoragePaths.h"
#include "trees/DeletionQuestion.h"
#include "trees/NodeRecord.h"
#include "trees/NoteIds.h"
#include "trees/TreeFile.h"
#include "trees/gui/MainTrees.h"

#include <QAction>
#include <QSet>

#include <memory>

namespace trees {

using platform::NodeStore;
using platform::TreeNode;

namespace {

QString keyField(const QString& key, int n) { return storage::RecordField(QStringLiteral("|"), key, n, QStringLiteral("NULL")); }

// One key per note, whatever follows the note id in a node's ID.
QString noteKey(const QString& key) { return SelectionKey(keyField(key, 1), noteIdOf(keyField(key, 2))); }

bool inLibraryMenu(const QString& libraryId)
{
    const QList<QAction*> items = libraryMenuItems();
    for (qsizetype i = kFirstLibraryItem; i < items.size(); ++i)
        if (storage::RecordField(storage::recordSeparator(), platform::hint(items[i]), 2, QStringLiteral("NULL")) == libraryId)
            return true;
    return false;
}

// A library's nodes by note id, the first in tree order as a search finds it.
class LibraryNodes {
public:
    // Each library is read at most once per LibraryNodes, and later lookups use its cached note
    // index.
    TreeNode* find(const QString& libraryId, const QString& noteId)
    {
        auto at = m_libraries.find(libraryId);
        if (at == m_libraries.end())
            at = m_libraries.insert(libraryId, read(libraryId));
        const Library& library = at.value();
        return library.byId.value(noteId);
    }
    // Must be called only for a library that find has already read.
    const NodeStore& storeOf(const QString& libraryId) const { return *m_libraries.value(libraryId).store; }

private:
    struct Library {
        // Shared so that the copies QHash makes of a Library keep one loaded store alive.
        std::shared_ptr<NodeStore> owned;
        const NodeStore* store = nullptr;
        QHash<QString, TreeNode*> byId;
    };
    static Library read(const QString& libraryId)
    {
        Library library;
        platform::VirtualTree* notes = TreeBJ();
        if (notes && libraryId == openLibraryId()) {
            // The open library is taken from the live notes tree, not from its file.
            library.store = &notes->store();
        } else {
            library.owned = std::make_shared<NodeStore>();
            library.store = library.owned.get();
            // A library that is absent from the library menu stays empty, so none of its notes are
            // found.
            if (inLibraryMenu(libraryId)) {
                try {
                    LoadTreeFile(*library.owned, storage::libraryTreePath(libraryId), true);
                } catch (const std::exception&) {
                    library.owned->clear(); // the deletion's switch to it fails and takes nothing
                }
            }
        }
        library.byId = NotesById(*library.store);
        return library;
    }
    QHash<QString, Library> m_libraries;
};

} // namespace

// The first node per note id in store order wins; nodes without a record are skipped.
QHash<QString, TreeNode*> NotesById(const NodeStore& store)
{
    QHash<QString, TreeNode*> byId;
    for (TreeNode* n : store.nodes())
        if (const NoteNodeData* r = findRecord(n); r && !byId.contains(noteIdOf(r->ID)))
            byId.insert(noteIdOf(r->ID), n);
    return byId;
}

void AddNotesBelowBinNotes(QStringList& titles, QStringList& keys)
{
    // listed starts with every given key, so a note that is already listed is not added again when
    // it appears below a bin note.
    QSet<QString> listed;
    for (const QString& key : keys)
        listed.insert(noteKey(key));
    LibraryNodes libraries;
    QStringList allTitles;
    QStringList allKeys;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A missing title becomes an empty string; keys keep their order, each followed by the
        // nodes its note adds.
        allTitles << titles.value(i);
        allKeys << keys[i];
        const QString libraryId = keyField(keys[i], 1);
        TreeNode* node = libraries.find(libraryId, noteIdOf(keyField(keys[i], 2)));
        const NoteNodeData* r = findRecord(node);
        if (!r || r->LX != 100)
            continue; // the note lives in its library again: only its entry goes
        for (TreeNode* d : libraries.storeOf(libraryId).nodes(node)) {
            const NoteNodeData& below = nodeRecord(d);
            const QString key = SelectionKey(libraryId, below.ID);
            if (listed.contains(noteKey(key)))
                continue;
            listed.insert(noteKey(key));
            allTitles << below.Cap;
            allKeys << key;
        }
    }
    titles = allTitles;
    keys = allKeys;
}

// Every bin node that matches a key is returned, so a note with several entries yields all of
// them, in bin order.
std::vector<TreeNode*> BinEntriesOf(const NodeStore& bin, const QStringList& keys)
{
    QSet<QString> notes;
    for (const QString& key : keys)
        notes.insert(noteKey(key));
    std::vector<TreeNode*> entries;
    for (TreeNode* e : bin.nodes()) {
        const NoteNodeData& r = nodeRecord(e);
        if (notes.contains(SelectionKey(libraryIdOf(r.XID), noteIdOf(r.ID))))
            entries.push_back(e);
    }
    return entries;
}

} // namespace trees
