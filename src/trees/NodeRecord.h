#pragma once
// The NoteNodeData every node of the five trees carries, kept as the node's payload.
#include "platform/tree/TreeNode.h"
#include "trees/NoteNodeData.h"

namespace trees {

// The node's record; a node without one gets an empty record first.
NoteNodeData& nodeRecord(platform::TreeNode* node);
// The node's record, or nullptr for a missing node or one without a record.
const NoteNodeData* findRecord(const platform::TreeNode* node);

} // namespace trees
