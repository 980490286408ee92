/*
 * Supplies the per-node callbacks that every tree shares: record size, caption text, icon index
 * and release of the record. Text and icons read the node's record through findRecord and return
 * nothing when the node has none.
 */
#include "trees/gui/TreeEvents.h"

#include "platform/tree/VirtualTree.h"
#include "trees/NodeIcon.h"
#include "trees/NodeRecord.h"
#include "trees/gui/MainTrees.h"

namespace trees {

int TreeEvents::TreeBJGetNodeDataSize(platform::VirtualTree*) { return int(sizeof(NoteNodeData)); }

QString TreeEvents::TreeBJGetText(platform::VirtualTree*, platform::TreeNode* node, int column)
{
    if (column > 0)
        return {};
    const NoteNodeData* r = findRecord(node);
    return r ? r->Cap : QString();
}

int TreeEvents::TreeBJGetImageIndex(platform::VirtualTree* tree, platform::TreeNode* node, int column,
                                    platform::ImageKind kind)
{
    if (kind != platform::ImageKind::Normal && kind != platform::ImageKind::Selected)
        return kNoImage;
    const NoteNodeData* r = findRecord(node);
    if (!tree || !r)
        return kNoImage;
    // The icon rule needs the node's shape: whether it has children and whether it is open.
    const NodeShape shape{node->childCount() > 0, node->isExpanded()};
    // The tree's objectName lets the rule treat each tree differently; the image indices of the
    // two insert actions are looked up by component name and passed in.
    return nodeImageIndex(tree->objectName(), *r, shape, column, componentImageIndex("BQInsBJ", 9),
                          componentImageIndex("SCIns", 55));
}

void TreeEvents::TreeBJFreeNode(platform::VirtualTree*, platform::TreeNode* node)
{
    // Only the record is released; the node itself stays with the store.
    if (node)
        node->payload.reset();
}

} // namespace trees
