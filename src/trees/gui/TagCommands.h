#pragma once
// Tags (TreeBQ) and favourites (TreeShouCang): entries made as copies of note records, and the commands
// on both trees. GUI thread only.
class QObject;

namespace platform {
class TreeNode;
}

namespace trees {

class TagCommands {
public:
    // kind 1: an entry for a note node of TreeBJ, under the first entry of its parent note when there is
    // one (XID + separator + parent's ID), else at the top level; ID = note id + "-" + a new id.
    // kind 2: a split of a TreeBQ entry: a new top-level entry, same XID, a fresh copy id for the note.
    static platform::TreeNode* AddTagEntry(int kind, platform::TreeNode* node);
    // kind 1: a favourite for a note node of TreeBJ (ID = the note's ID), placed as tags are.
    static platform::TreeNode* AddFavourite(int kind, platform::TreeNode* node);

    static void BQInsBJClick(QObject* sender);  // tags the selected notes with their descendants; saves
    static void SCInsExecute(QObject* sender);  // favourites the same way; saves
    static void BQnewExecute(QObject* sender);  // splits the first selected entry; saves nothing
    static void BQdelClick(QObject* sender);    // deletes the selected entries with their branches; saves
    static void SCdelClick(QObject* sender);
    static void BQchgmmClick(QObject* sender);  // edits the first selected entry's title in place
    static void SCchgMMClick(QObject* sender);
};

} // namespace trees
