#pragma once
// Deleting notes for good: from the notes tree, from the recycle bin, and all notes of a library that is
// being deleted. GUI thread only.
#include <QStringList>

#include <functional>

class QObject;

namespace platform {
class VirtualTree;
}
namespace storage {
struct LibraryRemoval;
}

namespace trees {

class CommandFiles;

class NoteDeletion {
public:
    // The titles and SelectionKeys ("<library id>|<note id>") of the selected nodes without those under
    // a selected ancestor, each followed by its descendants in tree order (hidden ones included). While
    // the tree edits a title, or with nothing selected, the lists stay as they are.
    static void CollectSelection(platform::VirtualTree* tree, QStringList& titles, QStringList& keys);

    // type 1: every note of the tree (a library being deleted), type 2: the selected notes. Ends a title
    // edit first and asks, counting and naming every note it takes (from the bin also the notes below each
    // hidden node in its library, which go with it); then, with the busy cursor and the window painting,
    // writes every note's check (NoteChecks.h) without waiting for the disk and makes them durable
    // together, removes the nodes (from the bin: their hidden nodes in their libraries, each library
    // saved), and only then closes the notes' windows without a question, turns each check into the note's
    // deletion marker, deletes the archives and starts a merge pass. From the bin a failed switch or save
    // puts every library, the bin and the files back as they were and throws; the checks go only when
    // every file is back (else the next start settles the notes by the tree files). A bin entry whose note
    // is live in its library again only leaves the bin. Hidden nodes of a type-2 selection are left out.
    // true when deleted, also for type 1 on an empty tree; false for nothing selected (type 2) or a refusal.
    static bool DeleteSelectedNotes(int type, platform::VirtualTree* tree);

    // The notes of the library being deleted (all of TreeBJ, as type 1): the removal's steps run once the
    // notes' checks are durable and the nodes are out of the tree (the catalogue, then the bin without the
    // entries of the library's notes, then the library's files), and the notes settle only after them;
    // without notes the steps run alone. They run on a thread of its own while the window paints. When a
    // step throws, the trees (the bin too) and the files are put back (the notes' checks only when every
    // other file is back) and the fault goes on.
    static bool DeleteLibraryNotes(const storage::LibraryRemoval& removal);

    // BJdel: deletes the selected notes of TreeBJ and saves the library, then drops the bin entries of
    // the deleted notes (those below the selection that lay in the bin) and saves the bin; when a save
    // fails, the trees and the files are as they were and every note keeps its page and its search text.
    static void BJdelExecute(QObject* sender);

private:
    // saveAfter (TreeBJ only): the save that makes the files stop naming the notes, run after their checks
    // are durable and before their markers are written and their pages go; for type 1 also without notes.
    static bool deleteNotes(int type, platform::VirtualTree* tree, const std::function<void(CommandFiles&)>& saveAfter);
};

inline bool DeleteSelectedNotes(int type, platform::VirtualTree* tree)
{
    return NoteDeletion::DeleteSelectedNotes(type, tree);
}

} // namespace trees
