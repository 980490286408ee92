#pragma once
// Deleting notes for good: from the notes tree, from the recycle bin, and all notes of a library that is
// being deleted. GUI thread only.
#include <QStringList>

class QObject;

namespace platform {
class VirtualTree;
}

namespace trees {

class NoteDeletion {
public:
    // The titles and SelectionKeys ("<library id>|<note id>") of the selected nodes without those under
    // a selected ancestor, each followed by its descendants in tree order (hidden ones included). While
    // the tree edits a title, or with nothing selected, the lists stay as they are.
    static void CollectSelection(platform::VirtualTree* tree, QStringList& titles, QStringList& keys);

    // type 1: every note of the tree (a library being deleted), type 2: the selected notes. Ends a title
    // edit first, asks, then for each note closes its window without a question, deletes its archive,
    // writes its deletion marker and (from the bin) removes its hidden node from its library, saving each
    // library; then removes the nodes and starts a merge pass. From the bin the libraries and then the bin
    // itself are saved before any window, archive or marker is touched; a failed switch or save throws with
    // every page still there and the open library's tree as it was. A bin entry whose note is live in its
    // library again only leaves the bin. Hidden nodes of a type-2 selection are left out. true when
    // deleted, also for type 1 on an empty tree; false for nothing selected (type 2) or a refusal.
    static bool DeleteSelectedNotes(int type, platform::VirtualTree* tree);

    // BJdel: deletes the selected notes of TreeBJ and saves the library.
    static void BJdelExecute(QObject* sender);
};

inline bool DeleteSelectedNotes(int type, platform::VirtualTree* tree)
{
    return NoteDeletion::DeleteSelectedNotes(type, tree);
}

} // namespace trees
