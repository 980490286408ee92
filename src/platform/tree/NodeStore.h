#pragma once
// The nodes of one tree: shape, states, selection and focus, with no display. A NodeStoreModel shows a
// store in a view; the store tells it every change through its signals. Top-level nodes have no parent
// (nullptr stands for the invisible root wherever a parent is asked for).
#include "platform/tree/TreeNode.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <utility>
#include <vector>

namespace platform {

// Where a node goes relative to a target node.
enum class AttachMode {
    Before,       // the target's previous sibling
    After,        // the target's next sibling
    AsFirstChild,
    AsLastChild,  // with a null target: the last top-level node
};

class NodeStore : public QObject {
    Q_OBJECT
public:
    explicit NodeStore(QObject* parent = nullptr);
    ~NodeStore() override; // frees every node (onFreeNode runs for each)

    // Runs for every node just before it is freed (children before their parent); the payload is still there.
    std::function<void(TreeNode*)> onFreeNode;
    // The save-node event of a tree file write: appends the node's record to stream. Unset: the writer's own.
    std::function<void(const TreeNode*, QByteArray& stream)> onSaveNode;

    // --- shape ---
    int topLevelCount() const;
    TreeNode* topLevel(int i) const;
    TreeNode* firstNode() const;                        // the first top-level node, or nullptr
    int childCount(const TreeNode* parentOrNull) const; // top-level count for nullptr
    TreeNode* child(const TreeNode* parentOrNull, int i) const;
    int totalCount() const;                             // every node, hidden ones included
    bool isEmpty() const { return totalCount() == 0; }

    // --- changes ---
    // A new last child (top-level for nullptr). The new node is initialized and visible, and, as the tree
    // component does, the parent and all its children are marked initialized.
    TreeNode* addChild(TreeNode* parentOrNull);
    // A new node placed relative to the target (nullptr target only with AsLastChild/AsFirstChild: top level).
    TreeNode* insertNode(TreeNode* target, AttachMode mode);
    // For loaders: a new last child with no states at all and nothing else marked; set its states next.
    TreeNode* appendLoadedChild(TreeNode* parentOrNull);
    // Room for count more children, so that loaders appending them do not grow the list step by step.
    void reserveChildren(TreeNode* parentOrNull, int count);
    // Moves the node with its subtree. A move onto the node itself changes nothing and succeeds; a target
    // inside the node's subtree fails (false, nothing moves). The node and the target become initialized.
    // A null target moves the node to the top level (AsLastChild/AsFirstChild only).
    bool moveNode(TreeNode* node, TreeNode* target, AttachMode mode);
    // Deletes the node and its subtree.
    void deleteNode(TreeNode* node);
    // Deletes every selected node with its subtree.
    void deleteSelectedNodes();
    // Deletes every node.
    void clear();

    // --- walks (hidden and collapsed nodes included) ---
    // The node after `node` in pre-order; with `within`, the walk stays inside that node's subtree.
    TreeNode* next(const TreeNode* node, const TreeNode* within = nullptr) const;
    // Every node in pre-order, or every node of the subtree below `under` (not `under` itself).
    std::vector<TreeNode*> nodes(const TreeNode* under = nullptr) const;
    // Every node in post-order (each node after all its descendants), as tree files write payloads.
    std::vector<TreeNode*> nodesPostOrder(const TreeNode* under = nullptr) const;
    // Position in the pre-order walk, from 0; -1 for nullptr.
    int absoluteIndex(const TreeNode* node) const;
    // The node at a pre-order position, or nullptr.
    TreeNode* nodeAtAbsoluteIndex(int index) const;

    // --- states ---
    // Sets the state bits exactly (loaders). Selection and child bookkeeping follow the new bits.
    void setStates(TreeNode* node, std::uint32_t bits);
    void setState(TreeNode* node, std::uint32_t bits, bool on);
    void setExpanded(TreeNode* node, bool expanded);
    void setVisible(TreeNode* node, bool visible); // a hidden node is not shown, nor its subtree
    // Whether the node and all its ancestors are visible (it can be shown once its ancestors expand).
    bool isEffectivelyVisible(const TreeNode* node) const;
    // Marks the node initialized without telling the views (a view asking for the node's text does this).
    void markInitialized(TreeNode* node);

    // --- selection (hidden nodes can be selected) ---
    void setSelected(TreeNode* node, bool selected);
    void selectOnly(TreeNode* node); // clears the selection first; nullptr only clears
    void clearSelection();
    void selectAll(bool includeHidden = true);
    // Selected nodes in tree order; with skipDescendants, a node whose ancestor is selected is left out.
    std::vector<TreeNode*> selectedNodes(bool skipDescendants = false) const;
    TreeNode* firstSelected() const;
    int selectedCount() const;

    // --- focus ---
    TreeNode* focusedNode() const { return m_focused; }
    // Sets the focused node; with `reveal` its ancestors are expanded so that views can show it.
    void setFocusedNode(TreeNode* node, bool reveal = true);

    // --- bulk work ---
    // Between the outermost beginUpdate and endUpdate the store sends no fine-grained signals; views
    // reload once at the end. Nodes deleted meanwhile are freed at the end.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }
    // Set while a tree file is read, so that handlers can tell a load from a user's edit.
    void setLoading(bool loading) { m_loading = loading; }
    bool isLoading() const { return m_loading; }
    // The node's payload or text changed: views repaint it.
    void notifyChanged(TreeNode* node);

signals:
    void nodeAboutToBeInserted(platform::TreeNode* parentOrNull, int row);
    void nodeInserted(platform::TreeNode* node);
    void nodeAboutToBeRemoved(platform::TreeNode* node);
    void nodeRemoved(platform::TreeNode* parentOrNull, int row);
    // newRow counts positions before the move, as QAbstractItemModel::beginMoveRows does.
    void nodeAboutToBeMoved(platform::TreeNode* node, platform::TreeNode* newParentOrNull, int newRow);
    void nodeMoved(platform::TreeNode* node);
    void nodeChanged(platform::TreeNode* node);
    void statesChanged(platform::TreeNode* node, quint32 oldStates);
    void selectionChanged();
    void focusChanged(platform::TreeNode* node);
    void aboutToBeReset();
    void wasReset();

private:
    TreeNode* parentSlot(TreeNode* parentOrNull) const;
    // Where a node attached to target in this mode goes: the parent slot and the row (no slot: nowhere).
    std::pair<TreeNode*, int> placeOf(TreeNode* target, AttachMode mode) const;
    TreeNode* publicParent(const TreeNode* node) const;
    TreeNode* attach(std::unique_ptr<TreeNode> node, TreeNode* parentSlot, int row);
    std::unique_ptr<TreeNode> detach(TreeNode* node);
    void freeSubtree(std::unique_ptr<TreeNode> node);
    // Every change of a node's states goes through writeStates, which keeps its parent's child counts.
    void writeStates(TreeNode* node, std::uint32_t bits);
    static void countChild(TreeNode* slot, std::uint32_t states, int sign);
    void changeStates(TreeNode* node, std::uint32_t newBits);
    void updateChildBits(TreeNode* parentSlot);
    int forgetSubtree(const TreeNode* node); // drops focus/selection counts inside a subtree; its node count
    bool signalsWanted() const { return m_updateDepth == 0; }

    std::unique_ptr<TreeNode> m_root;
    TreeNode* m_focused = nullptr;
    int m_total = 0;
    int m_selected = 0;
    int m_updateDepth = 0;
    bool m_loading = false;
    bool m_selectionDirty = false;
    bool m_focusDirty = false;
    std::vector<std::unique_ptr<TreeNode>> m_graveyard;

    friend class TreeNode;
};

} // namespace platform
