#pragma once
// Putting trees back as they were before a command whose save failed. GUI thread only.
#include <QByteArray>
#include <QMetaObject>
#include <QString>

#include <vector>

namespace platform {
class NodeStore;
class TreeNode;
} // namespace platform

namespace trees {

// The whole tree as a stream, taken before a command changes it; restore() reads it back (the nodes are
// made anew, with their records, shape, expansion and selection).
class TreeSnapshot {
public:
    explicit TreeSnapshot(platform::NodeStore& store);
    void restore();

private:
    platform::NodeStore& m_store;
    QByteArray m_stream;
};

// The kind, location record and visibility of nodes as they were before a command changed them. When the
// tree is cleared, reloaded or loses a node, what it remembers is forgotten: those nodes are gone.
class NodeStateJournal {
public:
    explicit NodeStateJournal(platform::NodeStore& store);
    ~NodeStateJournal();
    NodeStateJournal(const NodeStateJournal&) = delete;
    NodeStateJournal& operator=(const NodeStateJournal&) = delete;

    // Remembers the node's state unless it is remembered already.
    void remember(platform::TreeNode* node);
    // Puts every remembered node back, the last changed first, and forgets them.
    void undo();

private:
    struct State {
        platform::TreeNode* node;
        QString xid;
        int lx;
        bool visible;
    };
    platform::NodeStore& m_store;
    std::vector<State> m_states;
    QMetaObject::Connection m_reset;
    QMetaObject::Connection m_removed;
};

} // namespace trees
