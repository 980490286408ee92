/*
 * Owns a tree of TreeNodes under an invisible root held in m_root. Every change keeps the
 * per-parent counts of visible and uninitialized children, the total node count, the selected
 * count and the focused node in step. Shape changes go through attach and detach, and state
 * changes go through writeStates. Each public edit emits a signal before and after the change, so
 * a model can mirror it step by step. Between beginUpdate and endUpdate these signals are held
 * back: deleted subtrees wait in m_graveyard, and selection and focus changes are kept as dirty
 * flags until the outermost endUpdate emits a reset, frees the graveyard and sends them.
 */
#include "platform/tree/NodeStore.h"

namespace platform {

NodeStore::NodeStore(QObject* parent) : QObject(parent), m_root(new TreeNode(this)) {}

NodeStore::~NodeStore()
{
    m_updateDepth = 1; // no signals while going away
    // Each top-level node is taken out of the root's list before its subtree is freed, so the list
    // no longer holds it when onFreeNode runs for it.
    while (!m_root->m_children.empty()) {
        std::unique_ptr<TreeNode> node = std::move(m_root->m_children.back());
        m_root->m_children.pop_back();
        freeSubtree(std::move(node));
    }
    // Subtrees deleted during an update that never reached its endUpdate are freed here.
    for (auto& node : m_graveyard)
        freeSubtree(std::move(node));
    m_graveyard.clear();
}

// --- shape ---

TreeNode* NodeStore::parentSlot(TreeNode* parentOrNull) const { return parentOrNull ? parentOrNull : m_root.get(); }

// Before and After need a target and use the target's parent slot: for a target at row 2, Before
// gives row 2 and After gives row 3. The child modes fall back to the root for a null target.
// AsLastChild's row is the slot's child count, one past the end.
std::pair<TreeNode*, int> NodeStore::placeOf(TreeNode* target, AttachMode mode) const
{
    switch (mode) {
    case AttachMode::Before:
    case AttachMode::After:
        if (!target)
            return {nullptr, 0};
        return {parentSlot(target->m_parent), target->m_row + (mode == AttachMode::After ? 1 : 0)};
    case AttachMode::AsFirstChild:
        return {parentSlot(target), 0};
    case AttachMode::AsLastChild:
        break;
    }
    TreeNode* slot = parentSlot(target);
    return {slot, slot->childCount()};
}

TreeNode* NodeStore::publicParent(const TreeNode* node) const { return node ? node->m_parent : nullptr; }

int NodeStore::topLevelCount() const { return m_root->childCount(); }
TreeNode* NodeStore::topLevel(int i) const { return m_root->child(i); }
TreeNode* NodeStore::firstNode() const { return m_root->child(0); }

int NodeStore::childCount(const TreeNode* parentOrNull) const
{
    return parentOrNull ? parentOrNull->childCount() : m_root->childCount();
}

TreeNode* NodeStore::child(const TreeNode* parentOrNull, int i) const
{
    return parentOrNull ? parentOrNull->child(i) : m_root->child(i);
}

int NodeStore::totalCount() const { return m_total; }

// sign is +1 when a node with these states joins a slot's counts and -1 when it leaves, so adding
// and removing stay symmetric.
void NodeStore::countChild(TreeNode* slot, std::uint32_t states, int sign)
{
    if (states & NodeState::Visible)
        slot->m_visibleChildren += sign;
    if (!(states & NodeState::Initialized))
        slot->m_uninitializedChildren += sign;
}

void NodeStore::writeStates(TreeNode* node, std::uint32_t bits)
{
    // A detached node (row -1) is in no slot's counts, so only its bits change. An attached node
    // is uncounted under its old bits and recounted under the new ones; turning Visible off, for
    // example, lowers the parent's m_visibleChildren by one.
    if (node->m_row >= 0) {
        TreeNode* slot = parentSlot(node->m_parent);
        countChild(slot, node->m_states, -1);
        countChild(slot, bits, +1);
    }
    node->m_states = bits;
}

TreeNode* NodeStore::attach(std::unique_ptr<TreeNode> node, TreeNode* slot, int row)
{
    TreeNode* n = node.get();
    // The root is never exposed as a parent: top-level nodes keep m_parent null.
    n->m_parent = slot == m_root.get() ? nullptr : slot;
    auto& list = slot->m_children;
    list.insert(list.begin() + row, std::move(node));
    // Every node from the insertion row on moves down one place, so its cached m_row is rewritten;
    // inserting at row 0 of n children rewrites all n+1 rows.
    for (int i = row; i < static_cast<int>(list.size()); ++i)
        list[static_cast<size_t>(i)]->m_row = i;
    countChild(slot, n->m_states, +1);
    return n;
}

std::unique_ptr<TreeNode> NodeStore::detach(TreeNode* node)
{
    TreeNode* slot = parentSlot(node->m_parent);
    auto& list = slot->m_children;
    const int row = node->m_row;
    // The node is uncounted while m_row still holds its position. Afterwards the rows behind it
    // close the gap, and the node is marked detached with row -1 and no parent.
    countChild(slot, node->m_states, -1);
    std::unique_ptr<TreeNode> owned = std::move(list[static_cast<size_t>(row)]);
    list.erase(list.begin() + row);
    for (int i = row; i < static_cast<int>(list.size()); ++i)
        list[static_cast<size_t>(i)]->m_row = i;
    owned->m_parent = nullptr;
    owned->m_row = -1;
    return owned;
}

void NodeStore::freeSubtree(std::unique_ptr<TreeNode> node)
{
    // Without an onFreeNode handler the subtree is freed by the unique_ptr ownership chain alone,
    // with no walk.
    if (onFreeNode) {
        // Post-order over an explicit stack: children before their parent, the subtree's top last.
        std::vector<std::pair<TreeNode*, size_t>> stack{{node.get(), 0}};
        while (!stack.empty()) {
            // Each stack entry pairs a node with the index of its next child to visit. Once that
            // index reaches the child count, all of the node's descendants have already been
            // handed to onFreeNode.
            auto& [n, next] = stack.back();
            if (next < n->m_children.size()) {
                TreeNode* c = n->m_children[next++].get();
                stack.emplace_back(c, 0);
                continue;
            }
            TreeNode* done = n;
            stack.pop_back();
            // Deleting is set before the handler runs, so the handler sees it on the node being
            // freed.
            done->m_states |= NodeState::Deleting;
            onFreeNode(done);
        }
    }
    node.reset();
}

void NodeStore::updateChildBits(TreeNode* slot)
{
    // The invisible root carries no HasChildren or AllChildrenHidden bits.
    if (slot == m_root.get())
        return;
    // Both bits are recomputed from the counts: three children with none visible give
    // HasChildren|AllChildrenHidden, and no children clears both. The change goes through
    // changeStates, so it is signalled.
    std::uint32_t bits = slot->m_states & ~(NodeState::HasChildren | NodeState::AllChildrenHidden);
    if (slot->childCount() > 0) {
        bits |= NodeState::HasChildren;
        if (slot->m_visibleChildren == 0)
            bits |= NodeState::AllChildrenHidden;
    }
    changeStates(slot, bits);
}

TreeNode* NodeStore::addChild(TreeNode* parentOrNull)
{
    return insertNode(parentOrNull, AttachMode::AsLastChild);
}

TreeNode* NodeStore::insertNode(TreeNode* target, AttachMode mode)
{
    const auto [slot, row] = placeOf(target, mode);
    // Before or After with a null target gives no slot, and nothing is created.
    if (!slot)
        return nullptr;
    TreeNode* parentPub = slot == m_root.get() ? nullptr : slot;
    // The signal carries the public parent and the target row before anything changes, as
    // beginInsertRows needs.
    if (signalsWanted())
        emit nodeAboutToBeInserted(parentPub, row);
    std::unique_ptr<TreeNode> node(new TreeNode(this));
    node->m_states = NodeState::NewNode;
    TreeNode* n = attach(std::move(node), slot, row);
    ++m_total;
    // As the tree component does: the new node's parent and all its children become initialized.
    // Only children read from a file can lack the mark, so the walk is rare.
    if (parentPub)
        writeStates(parentPub, parentPub->m_states | NodeState::Initialized);
    // m_uninitializedChildren counts the children lacking Initialized, and each writeStates below
    // lowers it as it marks one.
    if (slot->m_uninitializedChildren > 0) {
        for (const auto& c : slot->m_children)
            writeStates(c.get(), c->m_states | NodeState::Initialized);
    }
    if (signalsWanted())
        emit nodeInserted(n);
    // Child bits are refreshed after nodeInserted, so the parent's statesChanged follows the
    // completed insert.
    updateChildBits(slot);
    return n;
}

TreeNode* NodeStore::appendLoadedChild(TreeNode* parentOrNull)
{
    // Unlike insertNode, the node keeps the states its constructor gives it, its parent and
    // siblings are not marked, and the parent's child bits are not recomputed.
    TreeNode* slot = parentSlot(parentOrNull);
    const int row = slot->childCount();
    if (signalsWanted())
        emit nodeAboutToBeInserted(parentOrNull, row);
    TreeNode* n = attach(std::unique_ptr<TreeNode>(new TreeNode(this)), slot, row);
    ++m_total;
    if (signalsWanted())
        emit nodeInserted(n);
    return n;
}

void NodeStore::reserveChildren(TreeNode* parentOrNull, int count)
{
    if (count <= 0)
        return;
    auto& list = parentSlot(parentOrNull)->m_children;
    // reserve is asked for the current size plus count, so earlier children keep their room.
    list.reserve(list.size() + static_cast<size_t>(count));
}

bool NodeStore::moveNode(TreeNode* node, TreeNode* target, AttachMode mode)
{
    // A detached node (row -1) cannot be moved.
    if (!node || node->m_row < 0)
        return false;
    if (node == target)
        return true;
    // Placing a node under its own descendant would leave the subtree attached to nothing, so that
    // case fails before anything changes.
    if (target && node->isAncestorOf(target))
        return false;
    auto [slot, row] = placeOf(target, mode);
    if (!slot)
        return false;
    TreeNode* oldSlot = parentSlot(node->m_parent);
    // Both nodes are marked initialized even when the move turns out to change nothing below.
    writeStates(node, node->m_states | NodeState::Initialized);
    if (target)
        writeStates(target, target->m_states | NodeState::Initialized);
    // Within the same slot, row r and row r+1 both mean the current place: the node would go
    // before itself or before its next sibling.
    if (oldSlot == slot && (row == node->m_row || row == node->m_row + 1))
        return true; // already there
    TreeNode* newParentPub = slot == m_root.get() ? nullptr : slot;
    if (signalsWanted())
        emit nodeAboutToBeMoved(node, newParentPub, row);
    const int oldRow = node->m_row;
    std::unique_ptr<TreeNode> owned = detach(node);
    // Detaching moves the later rows up by one, so a target row behind the old position drops by
    // one. Moving row 1 to row 4 in the same parent lands the node at row 3, while the signal
    // above carried 4, as beginMoveRows counts it.
    if (oldSlot == slot && oldRow < row)
        --row;
    attach(std::move(owned), slot, row);
    if (signalsWanted())
        emit nodeMoved(node);
    // One slot lost a child and the other gained one, so both are refreshed. When the two slots
    // are the same, the second call finds no change and emits nothing.
    updateChildBits(oldSlot);
    updateChildBits(slot);
    return true;
}

int NodeStore::forgetSubtree(const TreeNode* node)
{
    int count = 0;
    // Counts the node and every descendant, and lowers m_selected for each selected one. next with
    // within = node keeps the walk inside the subtree. The selection signal itself is left to the
    // caller.
    auto forget = [this, &count](const TreeNode* n) {
        ++count;
        if (n->isSelected()) {
            --m_selected;
            m_selectionDirty = true;
        }
    };
    forget(node);
    for (const TreeNode* n = node->firstChild(); n; n = next(n, node))
        forget(n);
    // Focus on the node or on any of its descendants is dropped. Inside an update the focus signal
    // waits in m_focusDirty for endUpdate.
    if (m_focused && (m_focused == node || node->isAncestorOf(m_focused))) {
        m_focused = nullptr;
        if (signalsWanted())
            emit focusChanged(nullptr);
        else
            m_focusDirty = true;
    }
    return count;
}

void NodeStore::deleteNode(TreeNode* node)
{
    // Nodes of another store, and nodes that are already detached, are ignored.
    if (!node || node->m_store != this || node->m_row < 0)
        return;
    // The parent and row are read before detaching, since detach resets them and nodeRemoved needs
    // the old place.
    TreeNode* parentPub = node->m_parent;
    const int row = node->m_row;
    if (signalsWanted())
        emit nodeAboutToBeRemoved(node);
    m_total -= forgetSubtree(node);
    std::unique_ptr<TreeNode> owned = detach(node);
    if (signalsWanted())
        emit nodeRemoved(parentPub, row);
    updateChildBits(parentSlot(parentPub));
    // Inside an update the subtree is parked in the graveyard, and the outermost endUpdate frees
    // it.
    if (isUpdating())
        m_graveyard.push_back(std::move(owned));
    else
        freeSubtree(std::move(owned));
    if (m_selectionDirty && signalsWanted()) {
        m_selectionDirty = false;
        emit selectionChanged();
    }
}

void NodeStore::deleteSelectedNodes()
{
    // selectedNodes(true) leaves out the descendants of selected nodes. Without that, a node
    // already freed as part of an ancestor's subtree would be visited again.
    for (TreeNode* n : selectedNodes(true))
        deleteNode(n);
}

void NodeStore::clear()
{
    if (m_root->m_children.empty())
        return;
    // The whole clear is one update: views get one reset instead of one removal per node, and
    // endUpdate below frees the nodes.
    beginUpdate();
    // What deleting every top-level node from the last one does, in one step.
    if (m_selected > 0) {
        m_selected = 0;
        m_selectionDirty = true;
    }
    if (m_focused) {
        m_focused = nullptr;
        m_focusDirty = true;
    }
    m_total = 0;
    auto& list = m_root->m_children;
    m_graveyard.reserve(m_graveyard.size() + list.size());
    // Each top-level node is marked detached before it goes to the graveyard. The root's counts
    // are zeroed by hand because detach is not called here.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        (*it)->m_parent = nullptr;
        (*it)->m_row = -1;
        m_graveyard.push_back(std::move(*it));
    }
    list.clear();
    m_root->m_visibleChildren = 0;
    m_root->m_uninitializedChildren = 0;
    endUpdate();
}

// --- walks ---

TreeNode* NodeStore::next(const TreeNode* node, const TreeNode* within) const
{
    // A node's first child comes next. Otherwise the walk climbs until it reaches a node with a
    // next sibling, and reaching within stops it, so within's own siblings are never returned.
    if (!node)
        return nullptr;
    if (TreeNode* c = node->firstChild())
        return c;
    for (const TreeNode* n = node; n; n = n->m_parent) {
        if (n == within)
            return nullptr;
        if (TreeNode* s = n->nextSibling())
            return s;
    }
    return nullptr;
}

std::vector<TreeNode*> NodeStore::nodes(const TreeNode* under) const
{
    std::vector<TreeNode*> out;
    const TreeNode* slot = under ? under : m_root.get();
    std::vector<const TreeNode*> stack{slot};
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        // Children are pushed in reverse so that the first child is popped first, giving
        // pre-order; the start node itself is not output.
        for (auto it = n->m_children.rbegin(); it != n->m_children.rend(); ++it)
            stack.push_back(it->get());
        if (n != slot)
            out.push_back(const_cast<TreeNode*>(n));
    }
    return out;
}

std::vector<TreeNode*> NodeStore::nodesPostOrder(const TreeNode* under) const
{
    std::vector<TreeNode*> out;
    const TreeNode* slot = under ? under : m_root.get();
    // Pre-order with children reversed, then reversed: every node after its descendants.
    std::vector<const TreeNode*> stack{slot};
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        if (n != slot)
            out.push_back(const_cast<TreeNode*>(n));
        for (const auto& c : n->m_children)
            stack.push_back(c.get());
    }
    // For A with children B and C, the loop yields A, C, B, which reversed gives B, C, A.
    return {out.rbegin(), out.rend()};
}

int NodeStore::absoluteIndex(const TreeNode* node) const
{
    // A detached node gives -1 without walking. Otherwise the cost grows with the node's position,
    // because the walk counts every node before it, hidden and collapsed ones included.
    if (!node || node->m_row < 0)
        return -1;
    int i = 0;
    for (TreeNode* n = firstNode(); n; n = next(n), ++i) {
        if (n == node)
            return i;
    }
    return -1;
}

TreeNode* NodeStore::nodeAtAbsoluteIndex(int index) const
{
    if (index < 0)
        return nullptr;
    TreeNode* n = firstNode();
    // Past the last node the walk gives nullptr; index 5 in a three-node tree, for example,
    // returns nullptr.
    for (int i = 0; n && i < index; ++i)
        n = next(n);
    return n;
}

// --- states ---

void NodeStore::changeStates(TreeNode* node, std::uint32_t newBits)
{
    const std::uint32_t old = node->m_states;
    // Identical bits change nothing and emit nothing.
    if (old == newBits)
        return;
    writeStates(node, newBits);
    const bool wasSelected = (old & NodeState::Selected) != 0;
    const bool isSelected = (newBits & NodeState::Selected) != 0;
    // A change of the selection bit adjusts m_selected and marks the selection dirty;
    // selectionChanged is left to the public callers, so bulk changes emit it once.
    if (wasSelected != isSelected) {
        m_selected += isSelected ? 1 : -1;
        m_selectionDirty = true;
    }
    if (signalsWanted())
        emit statesChanged(node, old);
}

void NodeStore::setStates(TreeNode* node, std::uint32_t bits)
{
    if (!node)
        return;
    changeStates(node, bits);
    if (m_selectionDirty && signalsWanted()) {
        m_selectionDirty = false;
        emit selectionChanged();
    }
}

void NodeStore::setState(TreeNode* node, std::uint32_t bits, bool on)
{
    if (!node)
        return;
    setStates(node, on ? (node->m_states | bits) : (node->m_states & ~bits));
}

void NodeStore::setExpanded(TreeNode* node, bool expanded) { setState(node, NodeState::Expanded, expanded); }

void NodeStore::setVisible(TreeNode* node, bool visible)
{
    // Only a real change goes on. The parent's AllChildrenHidden bit is then recomputed from the
    // new visible count.
    if (!node || node->isVisible() == visible)
        return;
    setState(node, NodeState::Visible, visible);
    updateChildBits(parentSlot(node->m_parent));
}

bool NodeStore::isEffectivelyVisible(const TreeNode* node) const
{
    // One hidden ancestor is enough: a visible node under a hidden parent gives false. Whether the
    // ancestors are expanded is not checked.
    for (const TreeNode* n = node; n; n = n->m_parent) {
        if (!n->isVisible())
            return false;
    }
    return node != nullptr;
}

void NodeStore::markInitialized(TreeNode* node)
{
    // Goes through writeStates alone, so the parent's uninitialized count drops but no
    // statesChanged is emitted.
    if (node)
        writeStates(node, node->m_states | NodeState::Initialized);
}

// --- selection ---

void NodeStore::setSelected(TreeNode* node, bool selected) { setState(node, NodeState::Selected, selected); }

void NodeStore::selectOnly(TreeNode* node)
{
    // With nothing selected, the full walk is skipped. The kept node is never cleared, so
    // selecting a node that is already selected emits no change for it.
    if (m_selected > 0) {
        for (TreeNode* n : nodes()) {
            if (n != node && n->isSelected())
                changeStates(n, n->m_states & ~NodeState::Selected);
        }
    }
    if (node)
        changeStates(node, node->m_states | NodeState::Selected);
    if (m_selectionDirty && signalsWanted()) {
        m_selectionDirty = false;
        emit selectionChanged();
    }
}

void NodeStore::clearSelection() { selectOnly(nullptr); }

void NodeStore::selectAll(bool includeHidden)
{
    for (TreeNode* n : nodes()) {
        // Nodes already selected are skipped, so they emit no statesChanged. With includeHidden
        // false, a node under a hidden ancestor stays unselected.
        if (!n->isSelected() && (includeHidden || isEffectivelyVisible(n)))
            changeStates(n, n->m_states | NodeState::Selected);
    }
    if (m_selectionDirty && signalsWanted()) {
        m_selectionDirty = false;
        emit selectionChanged();
    }
}

std::vector<TreeNode*> NodeStore::selectedNodes(bool skipDescendants) const
{
    std::vector<TreeNode*> out;
    if (m_selected <= 0)
        return out;
    for (TreeNode* n = firstNode(); n;) {
        if (n->isSelected()) {
            out.push_back(n);
            if (skipDescendants) {
                // Jump over the subtree.
                TreeNode* after = nullptr;
                // The walk resumes at the first next sibling of the selected node or of one of its
                // ancestors, which skips its descendants; if there is none, the walk ends.
                for (TreeNode* p = n; p && !after; p = p->m_parent)
                    after = p->nextSibling();
                n = after;
                continue;
            }
        }
        n = next(n);
    }
    return out;
}

TreeNode* NodeStore::firstSelected() const
{
    if (m_selected <= 0)
        return nullptr;
    for (TreeNode* n = firstNode(); n; n = next(n)) {
        if (n->isSelected())
            return n;
    }
    return nullptr;
}

int NodeStore::selectedCount() const { return m_selected; }

// --- focus ---

void NodeStore::setFocusedNode(TreeNode* node, bool reveal)
{
    // Ancestors are expanded even when the focus does not change, so revealing the focused node
    // again still opens its path.
    if (node && reveal) {
        for (TreeNode* p = node->m_parent; p; p = p->m_parent) {
            if (!p->isExpanded())
                setExpanded(p, true);
        }
    }
    if (m_focused == node)
        return;
    m_focused = node;
    // Inside an update only m_focusDirty is set, and endUpdate sends the final focused node once.
    if (signalsWanted())
        emit focusChanged(node);
    else
        m_focusDirty = true;
}

// --- bulk work ---

void NodeStore::beginUpdate()
{
    // Only the outermost call emits aboutToBeReset; nested calls only raise the depth.
    if (m_updateDepth++ == 0)
        emit aboutToBeReset();
}

void NodeStore::endUpdate()
{
    // An unmatched endUpdate at depth 0 is ignored, and inner calls only lower the depth.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // The reset ends before the dead subtrees are freed and before the held-back selection and
    // focus signals, so those signals reach a model that has already reloaded.
    emit wasReset();
    // The nodes are freed from a list moved out of m_graveyard, so nodes parked there while these
    // are freed do not join the list being walked.
    std::vector<std::unique_ptr<TreeNode>> dead = std::move(m_graveyard);
    m_graveyard.clear();
    for (auto& node : dead)
        freeSubtree(std::move(node));
    if (m_selectionDirty) {
        m_selectionDirty = false;
        emit selectionChanged();
    }
    if (m_focusDirty) {
        m_focusDirty = false;
        emit focusChanged(m_focused);
    }
}

void NodeStore::notifyChanged(TreeNode* node)
{
    if (node && signalsWanted())
        emit nodeChanged(node);
}

} // namespace platform
