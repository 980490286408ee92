#pragma once
// What the start of a run settles in the recycle bin before any command runs and before the checks a
// killed run left are settled (NoteChecks::settleLeftOver, on the same StartRecord): entries whose note is
// gone for good leave the bin, so that none waits there for a restore that cannot be.
#include <QString>

#include <vector>

namespace platform {
class NodeStore;
class TreeNode;
} // namespace platform

namespace trees {

class StartRecord;

// Deletes the entries, in tree order, each one's children moving up into its place.
void DropBinEntries(platform::NodeStore& bin, const std::vector<platform::TreeNode*>& entries);

// Drops the entries of notes that are provably gone (entries below one move up in its place), by what the
// start read (start): a note of a library whose deletion had committed, or, of a library where a killed
// command left checks, a note its tree file does not name. A missing, empty or unreadable tree file proves
// nothing, nor does a catalogue that does not hold the library. Returns how many entries left.
int DropBinEntriesOfGoneNotes(platform::NodeStore& bin, const StartRecord& start);

// The same, then the bin saved to path when entries left. Throws storage::FileError when that save fails
// (the file stays as it was, the bin in memory without the entries).
int SettleRecycleBin(platform::NodeStore& bin, const QString& path, const StartRecord& start);

} // namespace trees
