#pragma once
// The recycle bin TreeHuiShouZhan: a note moved there stays hidden in its library's tree with LX 100
// and has a copy of its record in the bin. Moving, restoring and deleting for good. GUI thread only.
class QObject;

namespace platform {
class TreeNode;
}

namespace trees {

class RecycleBin {
public:
    // Moves the selected notes of TreeBJ with their descendants to the bin; a note that has an entry
    // already (in the bin, or shown again after a killed move) keeps that one entry. The bin and then the
    // library are saved as one: when either save fails, both files get back what they held and the trees
    // in memory are as before. A modified open window is saved first (as its close path saves) and then
    // closed; a window whose page could not be stored stays open and the user is told.
    static void BJdelReClick(QObject* sender);
    // Restores the whole top-level branches of the selected bin entries to their libraries, each library
    // saved once (before the command leaves it), then the bin; the notes tree ends on the library of the
    // last restored note in the bin's order (one more switch where the libraries' order differs). Hidden
    // ancestors of a restored note come back with it, and every bin entry of a restored note leaves the
    // bin. An entry whose note is no longer in its library changes no tree and stays in the bin; a box
    // then names such entries.
    static void HuiFu1Click(QObject* sender);
    // Deletes the notes of the selected entries for good (after the question), with the notes below their
    // hidden nodes, which leave the trees with them, and every entry of each such note; the libraries and
    // the bin are saved before any note's window or archive goes. When a switch or a save fails, the
    // restore or the deletion puts every library, the bin and their files back as they were, opens the
    // library that was open, and tells the user; a file that could not be put back is named in the
    // message, which then does not say that things stayed as they were (the same for the move).
    static void HuiDelClick(QObject* sender);

    // The bin entry of a note node of TreeBJ whose LX the caller has set: under its parent's entry when
    // there is one, else at the top level.
    static platform::TreeNode* CopyToRecycleBin(platform::TreeNode* node);
};

} // namespace trees
