#pragma once
// The library catalogue's operations, and the library menu PopupMenuKu and library tab bar TabSetBiJiKU
// of the main window rebuilt from it. GUI thread only.
#include <QString>
#include <functional>

namespace storage {

// mode 1: adds library id with caption text, then, once the catalogue is written, a last tab of
//         TabSetBiJiKU; creates the catalogue when there is none. Result "".
// mode 2: stores text as the library's slice (empty text or unknown id: no change); always writes. "".
// mode 10: removes the library items of PopupMenuKu (from the last down to index 2), empties KuOP's hint,
//          shows page 0 of TabSetTL (its change handler runs even when page 0 was shown), clears the tabs
//          of TabSetBiJiKU, then adds one item (AddMenuItem 'k') and one tab per library. Writes nothing. "".
// mode 11: replaces the library's caption; writes. "".
// mode 12: deletes the open library through the installed deletion of the notes of TreeBJ (false: "" and
//          nothing changed), which runs the library's removal once the notes' checks are durable: the
//          catalogue without the library's caption, record and slice is written, then (by the deletion)
//          the bin without the entries of the library's notes, then the library's tree file and text
//          archive are deleted. "YES". When that removal fails, the deletion puts the tree,
//          the catalogue and the files back and the call throws.
// Other modes: "". With no catalogue (missing or zero-length file) every mode but 1 returns "" at once.
// A catalogue that exists but cannot be read, or is damaged (no ZIP, entries missing or no UTF-8 text, a
// library id that is not 18 digits), throws FileError / FormatError and nothing is written. Captions and
// records out of step do so where the operation reaches a line without its partner: mode 10 at the first
// caption without its record (after listing the libraries before it), modes 11 and 12 at a library whose
// record has no caption, mode 1 always; mode 2 reads records only. A failed write throws FileError and
// leaves the old file.
QString LibraryCatalogue(int mode, const QString& id, const QString& text);

// The removal of a library in two steps: uncatalogue writes the catalogue without it (from then on the
// library is gone, and a run killed later has the rest done by the next start), deleteFiles then deletes
// its tree file and text archive. File work only: both may run on another thread.
struct LibraryRemoval {
    std::function<void()> uncatalogue;
    std::function<void()> deleteFiles;
};

// Mode 12's deletion of the notes of TreeBJ (NoteDeletion::DeleteLibraryNotes): asks, runs the removal's
// steps once nothing of the notes can be lost (with what else the library takes along saved between
// them), and settles the notes only after it; true when the library is gone, false when the user
// declined; a failure of the removal puts the trees and the files back and throws. Installed by the note
// trees. Without it an empty TreeBJ runs both steps and counts as done, and a TreeBJ with notes as
// declined.
using LibraryNotesDeletion = std::function<bool(const LibraryRemoval& removal)>;
void setLibraryNotesDeletion(LibraryNotesDeletion deletion);

} // namespace storage
