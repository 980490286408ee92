/*
 * Removes recycle-bin entries whose note is provably gone, judged from a StartRecord, and saves
 * the bin file only when something left. Detection collects the entries first and drops them
 * afterwards, so the bin does not change while its nodes are walked.
 */
#include "trees/BinSettling.h"

#include "platform/tree/NodeStore.h"
#include "storage/FileId.h"
#include "trees/NodeRecord.h"
#include "trees/NoteIds.h"
#include "trees/StartRecord.h"
#include "trees/TreeFile.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace trees {

void DropBinEntries(platform::NodeStore& bin, const std::vector<platform::TreeNode*>& entries)
{
    for (platform::TreeNode* e : entries) {
        // Children move out, in order, before the entry, so they take its place in tree order and
        // survive its deletion.
        while (platform::TreeNode* child = e->firstChild())
            bin.moveNode(child, e, platform::AttachMode::Before);
        bin.deleteNode(e);
    }
}

int DropBinEntriesOfGoneNotes(platform::NodeStore& bin, const StartRecord& start)
{
    QHash<QString, QSet<QString>> named; // note ids up to the first "-", per library whose tree proves
    auto isGone = [&](const NoteNodeData& r) {
        const QString libraryId = libraryIdOf(r.XID);
        // An entry whose XID yields no library file id is kept.
        if (!storage::isFileId(libraryId))
            return false;
        if (start.libraryDeleted(libraryId))
            return true;
        if (!start.noteChecks().contains(libraryId) || !start.treeFileHeld(libraryId))
            return false;
        // Each library's named note ids are built once and reused for all of its entries.
        if (!named.contains(libraryId)) {
            QSet<QString> notes;
            for (const QString& id : start.named(libraryId).value_or(QSet<QString>()))
                notes.insert(noteIdOf(id));
            named.insert(libraryId, std::move(notes));
        }
        return !named[libraryId].contains(noteIdOf(r.ID));
    };
    std::vector<platform::TreeNode*> gone;
    for (platform::TreeNode* e : bin.nodes())
        if (isGone(nodeRecord(e)))
            gone.push_back(e);
    DropBinEntries(bin, gone);
    return int(gone.size());
}

int SettleRecycleBin(platform::NodeStore& bin, const QString& path, const StartRecord& start)
{
    const int dropped = DropBinEntriesOfGoneNotes(bin, start);
    if (dropped > 0)
        SaveTreeFile(bin, path);
    return dropped;
}

} // namespace trees
