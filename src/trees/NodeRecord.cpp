#include "trees/NodeRecord.h"

namespace trees {

NoteNodeData& nodeRecord(platform::TreeNode* node)
{
    if (auto* r = node->payloadAs<NoteNodeData>())
        return *r;
    node->payload = NoteNodeData{};
    return *node->payloadAs<NoteNodeData>();
}

const NoteNodeData* findRecord(const platform::TreeNode* node)
{
    return node ? node->payloadAs<NoteNodeData>() : nullptr;
}

} // namespace trees
