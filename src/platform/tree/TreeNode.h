#pragma once
// One node of a NodeStore: its place in the tree, its display states (bit layout of the tree files)
// and a user payload. Nodes are created, moved and deleted only through their NodeStore; a node's
// address stays valid until it is deleted.
#include <any>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class NodeStore;

// State bits of a node, as the tree files keep them.
namespace NodeState {
constexpr std::uint32_t Initialized = 1u << 0;
constexpr std::uint32_t CheckChanging = 1u << 1;     // never kept in files
constexpr std::uint32_t CutOrCopy = 1u << 2;         // never kept in files
constexpr std::uint32_t Disabled = 1u << 3;
constexpr std::uint32_t Deleting = 1u << 4;          // never kept in files
constexpr std::uint32_t Expanded = 1u << 5;
constexpr std::uint32_t HasChildren = 1u << 6;
constexpr std::uint32_t Visible = 1u << 7;           // shown (cleared = hidden)
constexpr std::uint32_t Selected = 1u << 8;
constexpr std::uint32_t OwnsData = 1u << 9;          // never kept in files
constexpr std::uint32_t AllChildrenHidden = 1u << 10;
constexpr std::uint32_t HeightMeasured = 1u << 13;   // never kept in files
constexpr std::uint32_t Toggling = 1u << 14;
constexpr std::uint32_t Initializing = 1u << 16;
// Bits a tree file never carries.
constexpr std::uint32_t NotInFiles = CheckChanging | CutOrCopy | Deleting | OwnsData | HeightMeasured;
// States of a node added by the program.
constexpr std::uint32_t NewNode = Initialized | Visible;
} // namespace NodeState

class TreeNode {
public:
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;
    ~TreeNode(); // frees the subtree without recursion, however deep

    // --- place ---
    TreeNode* parent() const { return m_parent; } // nullptr for top-level nodes
    int childCount() const { return static_cast<int>(m_children.size()); }
    TreeNode* child(int i) const;                 // nullptr when out of range
    TreeNode* firstChild() const;
    TreeNode* lastChild() const;
    TreeNode* nextSibling() const;
    TreeNode* prevSibling() const;
    int index() const { return m_row; }           // position among its siblings
    int level() const;                            // 0 for top-level nodes
    bool isAncestorOf(const TreeNode* node) const; // strict: a node is not its own ancestor
    NodeStore* store() const { return m_store; }

    // --- states (changed through the store, which tells its model) ---
    std::uint32_t states() const { return m_states; }
    bool hasState(std::uint32_t bits) const { return (m_states & bits) == bits; }
    bool isInitialized() const { return hasState(NodeState::Initialized); }
    bool isExpanded() const { return hasState(NodeState::Expanded); }
    bool isSelected() const { return hasState(NodeState::Selected); }
    bool isVisible() const { return hasState(NodeState::Visible); }
    bool hasChildren() const { return hasState(NodeState::HasChildren); }

    // --- per-node values a tree file keeps ---
    std::uint16_t height = 18;
    std::uint8_t align = 50;
    std::uint8_t checkState = 0;
    std::uint8_t checkType = 0;

    // --- the user's record ---
    std::any payload;
    template <class T> T* payloadAs() { return std::any_cast<T>(&payload); }
    template <class T> const T* payloadAs() const { return std::any_cast<T>(&payload); }

private:
    friend class NodeStore;
    explicit TreeNode(NodeStore* store) : m_store(store) {}

    NodeStore* m_store;
    TreeNode* m_parent = nullptr;
    int m_row = -1;
    std::uint32_t m_states = 0;
    std::vector<std::unique_ptr<TreeNode>> m_children;
    // Kept by the store so that adding a child needs no walk over its siblings.
    int m_visibleChildren = 0;
    int m_uninitializedChildren = 0;
};

} // namespace platform
