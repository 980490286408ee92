/*
 * Reaches a tree node's NoteNodeData payload: the writable accessor creates an empty record when
 * there is none, while the read-only one returns null.
 */
#include "trees/NodeRecord.h"

namespace trees {

NoteNodeData& nodeRecord(platform::TreeNode* node)
{
    if (auto* r = node->payloadAs<NoteNodeData>())
        return *r;
    return node->payload.emplace<NoteNodeData>();
}

const NoteNodeData* findRecord(const platform::TreeNode* node)
{
    return node ? node->payloadAs<NoteNodeData>() : nullptr;
}

} // namespace trees
