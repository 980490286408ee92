#pragma once
// What the start of a run settles in the recycle bin before any command runs and before the checks a
// killed run left are settled (NoteChecks::settleLeftOver): entries whose note is gone for good leave the
// bin, so that none waits there for a restore that cannot be.
#include <QString>

namespace platform {
class NodeStore;
}

namespace trees {

// Drops the entries of notes that are gone (entries below one move up in its place): a note of a library
// the catalogue no longer holds, or, of a library where a killed command left checks, a note its tree
// file no longer names. Nothing is judged gone when the catalogue is missing or cannot be read, nor in a
// library whose tree file cannot be read. Returns how many entries left.
int DropBinEntriesOfGoneNotes(platform::NodeStore& bin);

// The same, then the bin saved to path when entries left. Throws storage::FileError when that save fails
// (the file stays as it was, the bin in memory without the entries).
int SettleRecycleBin(platform::NodeStore& bin, const QString& path);

} // namespace trees
