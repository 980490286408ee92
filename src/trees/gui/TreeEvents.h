#pragma once
// The events every one of the five trees shares: record size, text, icon and release of a node.
// Handlers tell the trees apart by the tree's objectName.
#include "platform/tree/NodeStoreModel.h"

#include <QString>

namespace platform {
class VirtualTree;
class TreeNode;
} // namespace platform

namespace trees {

class TreeEvents {
public:
    static int TreeBJGetNodeDataSize(platform::VirtualTree* tree);
    // Cap for the main column (0), nothing for other columns or a missing node.
    static QString TreeBJGetText(platform::VirtualTree* tree, platform::TreeNode* node, int column);
    // Normal and selected images by the icon rule; -1 (none) for state and overlay images.
    static int TreeBJGetImageIndex(platform::VirtualTree* tree, platform::TreeNode* node, int column,
                                   platform::ImageKind kind);
    // Releases the node's record.
    static void TreeBJFreeNode(platform::VirtualTree* tree, platform::TreeNode* node);
};

} // namespace trees
