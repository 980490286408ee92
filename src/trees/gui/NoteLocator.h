#pragma once
// Finding a note's node by note id in a tree (switching the open library first when asked), revealing and
// opening it, and acting on a note's open window. GUI thread only.
#include <QString>

namespace platform {
class VirtualTree;
class TreeNode;
} // namespace platform

namespace trees {

class NoteLocator {
public:
    // open 1: reveal the node and open its note; any other value: only find it. libraryId "" stays in the
    // open library; another id switches to it first (through its library menu item). match 1 compares
    // note ids; with any other value nothing matches. Returns the first matching node of `tree` in tree
    // order (hidden and collapsed nodes included), or nullptr.
    // The walk handles no pending events between nodes, so nothing can change the tree while it runs.
    // A library switch that fails throws its error: the caller's command ends there.
    static platform::TreeNode* LocateNote(int open, const QString& libraryId, platform::VirtualTree* tree,
                                          int match, const QString& noteId);

    // The first note window (most recently active first) whose ID is noteId: operation 1 destroys it at
    // once (no save question), 2 sets ImgIn (value, 0 when no number) and its icon, 3 sets LX (value, 1
    // when no number). False when the note has no open window.
    static bool NoteWindowOp(int operation, const QString& noteId, const QString& value);
};

inline platform::TreeNode* LocateNote(int open, const QString& libraryId, platform::VirtualTree* tree, int match,
                                      const QString& noteId)
{
    return NoteLocator::LocateNote(open, libraryId, tree, match, noteId);
}

inline bool NoteWindowOp(int operation, const QString& noteId, const QString& value)
{
    return NoteLocator::NoteWindowOp(operation, noteId, value);
}

} // namespace trees
