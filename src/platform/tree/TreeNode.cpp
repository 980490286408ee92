/*
 * Navigation and teardown of tree nodes: lookups are bounds-checked and return nullptr instead of
 * failing, and siblings of top-level nodes are found through the store's root node, because their
 * parent pointer is null.
 */
#include "platform/tree/TreeNode.h"

#include "platform/tree/NodeStore.h"

namespace platform {

TreeNode::~TreeNode()
{
    // Detach descendants onto a list and free them childless, so depth never reaches the call stack.
    std::vector<std::unique_ptr<TreeNode>> pending = std::move(m_children);
    // Each pass takes one node off the list, moves its children onto the list and clears them, so
    // that node's own destructor finds no children; the node is destroyed at the end of the
    // iteration.
    while (!pending.empty()) {
        std::unique_ptr<TreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& c : node->m_children)
            pending.push_back(std::move(c));
        node->m_children.clear();
    }
}

TreeNode* TreeNode::child(int i) const
{
    return i >= 0 && i < childCount() ? m_children[static_cast<size_t>(i)].get() : nullptr;
}

TreeNode* TreeNode::firstChild() const { return child(0); }
TreeNode* TreeNode::lastChild() const { return child(childCount() - 1); }

TreeNode* TreeNode::nextSibling() const
{
    // A top-level node has no parent but a non-negative row, so its siblings are the store root's
    // children; a node with row -1 has no siblings.
    const TreeNode* slot = m_parent ? m_parent : (m_row >= 0 ? m_store->m_root.get() : nullptr);
    return slot ? slot->child(m_row + 1) : nullptr;
}

TreeNode* TreeNode::prevSibling() const
{
    const TreeNode* slot = m_parent ? m_parent : (m_row >= 0 ? m_store->m_root.get() : nullptr);
    return slot && m_row > 0 ? slot->child(m_row - 1) : nullptr;
}

int TreeNode::level() const
{
    int n = 0;
    for (const TreeNode* p = m_parent; p; p = p->m_parent)
        ++n;
    return n;
}

bool TreeNode::isAncestorOf(const TreeNode* node) const
{
    for (const TreeNode* p = node ? node->m_parent : nullptr; p; p = p->m_parent) {
        if (p == this)
            return true;
    }
    return false;
}

} // namespace platform
