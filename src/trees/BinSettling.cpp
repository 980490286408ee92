#include "trees/BinSettling.h"

#include "platform/tree/NodeStore.h"
#include "storage/FileId.h"
#include "trees/NodeRecord.h"
#include "trees/NoteChecks.h"
#include "trees/NoteIds.h"
#include "trees/TreeFile.h"

#include <QHash>

#include <vector>

namespace trees {

int DropBinEntriesOfGoneNotes(platform::NodeStore& bin)
{
    if (bin.isEmpty())
        return 0;
    const std::optional<QStringList> catalogued = NoteChecks::cataloguedLibraries();
    if (!catalogued)
        return 0;
    const QMap<QString, QStringList> checked = NoteChecks::leftOverChecks();
    QHash<QString, std::optional<QSet<QString>>> named; // note ids up to the first "-", per library read
    auto isGone = [&](const NoteNodeData& r) {
        const QString libraryId = libraryIdOf(r.XID);
        if (!storage::isFileId(libraryId))
            return false;
        if (!catalogued->contains(libraryId))
            return true;
        if (!checked.contains(libraryId))
            return false;
        if (!named.contains(libraryId)) {
            std::optional<QSet<QString>> ids = NoteChecks::namedNotes(libraryId);
            if (ids) {
                QSet<QString> notes;
                for (const QString& id : *ids)
                    notes.insert(noteIdOf(id));
                ids = std::move(notes);
            }
            named.insert(libraryId, std::move(ids));
        }
        const std::optional<QSet<QString>>& ids = named[libraryId];
        return ids && !ids->contains(noteIdOf(r.ID));
    };
    std::vector<platform::TreeNode*> gone;
    for (platform::TreeNode* e : bin.nodes())
        if (isGone(nodeRecord(e)))
            gone.push_back(e);
    for (platform::TreeNode* e : gone) {
        while (platform::TreeNode* child = e->firstChild())
            bin.moveNode(child, e, platform::AttachMode::Before);
        bin.deleteNode(e);
    }
    return int(gone.size());
}

int SettleRecycleBin(platform::NodeStore& bin, const QString& path)
{
    const int dropped = DropBinEntriesOfGoneNotes(bin);
    if (dropped > 0)
        SaveTreeFile(bin, path);
    return dropped;
}

} // namespace trees
