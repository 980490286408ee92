#pragma once
// Opening a node's note in its note window (TTXT1) under the window limit, and the mouse release of
// the notes, tags, recycle-bin and favourites trees. GUI thread only.
#include <QPoint>
#include <Qt>

namespace platform {
class VirtualTree;
class TreeNode;
} // namespace platform

namespace trees {

class NoteOpener {
public:
    // Activates the note's open window, or closes the unpinned windows beyond the limit (the Tag of
    // WindowsMax) through their close path and opens the note in a new TTXT1. A page that cannot be read
    // ends the opening with an error (the new window is closed again); the main window paints again and
    // the cursor is restored on every path.
    static void OpenNoteWindow(platform::VirtualTree* tree, platform::TreeNode* node);

    static void TreeBJMouseUp(platform::VirtualTree* tree, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                              const QPoint& pos);
};

inline void OpenNoteWindow(platform::VirtualTree* tree, platform::TreeNode* node)
{
    NoteOpener::OpenNoteWindow(tree, node);
}

} // namespace trees
