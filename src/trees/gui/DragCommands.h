#pragma once
// Rearranging the nodes of TreeBJ, TreeBQ and TreeShouCang by dragging them within their own tree.
#include "platform/tree/VirtualTree.h"

namespace trees {

class DragCommands {
public:
    static bool TreeBJDragAllowed(platform::VirtualTree* tree, platform::TreeNode* node, int column);
    // Only drags from the same tree are taken.
    static bool TreeBJDragOver(platform::VirtualTree* tree, platform::VirtualTree* source, platform::TreeNode* target,
                               platform::DropMode mode);
    // Moves the selected nodes (without those whose ancestor is selected), each with its subtree, to the
    // target by the drop mode; the first move that fails ends the drop without a save. Otherwise the tree
    // is saved (TreeBJ tree only, TreeBQ and TreeShouCang to their files).
    static void TreeBJDragDrop(platform::VirtualTree* tree, platform::VirtualTree* source, platform::TreeNode* target,
                               platform::DropMode mode);
};

} // namespace trees
