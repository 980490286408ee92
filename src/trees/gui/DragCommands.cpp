/*
 * Lets a tree's nodes be reordered by dragging them within that same tree. The drag-over check
 * refuses any other source tree. The drop moves the selection, then saves the tree: TreeBJ through
 * the library save, the other trees through FixedTrees::SaveFixedTree.
 */
#include "trees/gui/DragCommands.h"

#include "storage/gui/SaveLibraryTree.h"
#include "trees/gui/FixedTrees.h"
#include "trees/gui/MainTrees.h"

namespace trees {

using platform::AttachMode;
using platform::DropMode;

bool DragCommands::TreeBJDragAllowed(platform::VirtualTree*, platform::TreeNode*, int) { return true; }

bool DragCommands::TreeBJDragOver(platform::VirtualTree* tree, platform::VirtualTree* source, platform::TreeNode*,
                                  DropMode)
{
    // A null tree refuses every drop.
    return tree && source == tree;
}

void DragCommands::TreeBJDragDrop(platform::VirtualTree* tree, platform::VirtualTree* source,
                                  platform::TreeNode* target, DropMode mode)
{
    if (!tree || source != tree)
        return;
    // Hidden nodes leave the selection first, so that a drop never moves a node the user cannot
    // see.
    tree->deselectHiddenNodes();
    platform::NodeStore& store = tree->store();
    const std::vector<platform::TreeNode*> nodes = store.selectedNodes(true);
    // With DropMode::Nowhere or without a target, nothing moves, but the tree is still saved
    // below.
    if (mode != DropMode::Nowhere && target) {
        const AttachMode attach = mode == DropMode::Above ? AttachMode::Before
                                  : mode == DropMode::On  ? AttachMode::AsLastChild
                                                          : AttachMode::After;
        for (platform::TreeNode* node : nodes)
            if (!store.moveNode(node, target, attach))
                return;
    }
    if (tree->objectName() == u"TreeBJ")
        storage::SaveLibraryTree(1, openLibraryId());
    else
        FixedTrees::SaveFixedTree(tree);
}

} // namespace trees
