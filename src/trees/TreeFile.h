#pragma once
// Tree files: a tree's nodes, display states and records saved to and loaded from its file in the
// TreeStream form, with the records as NodePayloads (the trees' save-node and load-node events).
//
// Loading never writes. A tree whose file could not be read in full remembers that file and refuses
// every save over it until it is loaded again, so a partial tree never replaces the unread one.
#include "platform/tree/NodeStore.h"
#include "trees/TreeStream.h"

#include <QByteArray>
#include <QString>

namespace trees {

// The trees whose caption chunks reach a new-text handler on loading: "TreeBJ", "TreeBQ", "TreeShouCang".
bool takesLoadedCaptions(const QString& treeName);

// The whole stream of a tree. When libraryIndexText is given, the LibraryIndexLine of every node is
// appended to it as the node's payload is written: children before their parent.
QByteArray TreeStreamOf(const platform::NodeStore& store, QString* libraryIndexText = nullptr);
// The whole stream of a tree with each node's record written as its payload, the save-node event left
// out: a copy of the tree in memory, not a save.
QByteArray TreeStreamOfRecords(const platform::NodeStore& store);

// Clears the store and reads the stream into it. With takeCaptions a caption chunk whose title differs
// from the record's Cap becomes the Cap (what the new-text handler does while a tree loads); nothing
// else reacts to a load. Throws TreeStreamError; the nodes attached up to the fault stay.
void LoadTreeStream(platform::NodeStore& store, QByteArrayView bytes, bool takeCaptions);

// Writes the tree's stream to path, replacing the file in one step. Throws storage::FileError when the
// file cannot be written (the old file stays) or when the tree failed to load from that very file.
void SaveTreeFile(const platform::NodeStore& store, const QString& path, QString* libraryIndexText = nullptr);
// SaveTreeFile in two steps, for a save whose write runs on another thread: the bytes it would write
// (taken where the tree lives, with the same refusal), then their write (file work only).
QByteArray TreeFileBytes(const platform::NodeStore& store, const QString& path, QString* libraryIndexText = nullptr);
void WriteTreeFileBytes(const QString& path, const QByteArray& bytes);

// Clears the store, then loads path when the file exists with a size above 0 (a missing or empty file
// leaves the tree empty). Throws storage::FileError for a file that exists but cannot be read, or
// TreeStreamError for a damaged one; in both cases the store keeps what was read and is marked as not
// loaded from path.
void LoadTreeFile(platform::NodeStore& store, const QString& path, bool takeCaptions);

// The file whose load into this store failed last; empty when the last load succeeded.
QString failedTreeFile(const platform::NodeStore& store);

} // namespace trees
