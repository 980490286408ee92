#pragma once
// What a deletion for good takes beyond the nodes it is asked for, so that its question counts and names
// every note it deletes, and none of them keeps a bin entry. GUI thread only.
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {
class NodeStore;
class TreeNode;
} // namespace platform

namespace trees {

// The store's note nodes by note id: for each id the first in tree order, the node a search finds.
QHash<QString, platform::TreeNode*> NotesById(const platform::NodeStore& store);

// For a deletion from the bin: after each key whose note lies hidden in its library (LX 100), the title and
// key of every note below that node in the library's tree, in tree order, unless the lists hold that note
// already. The libraries' trees are read as the deletion finds them: the open one in memory, the others
// from their files; a library that is not in the library menu, or whose file cannot be read, adds nothing.
void AddNotesBelowBinNotes(QStringList& titles, QStringList& keys);

// The entries of the bin that stand for the notes of these keys ("<library id>|<note id>"), in tree order.
std::vector<platform::TreeNode*> BinEntriesOf(const platform::NodeStore& bin, const QStringList& keys);

} // namespace trees
