/*
 * Two ways to undo a command whose save failed. TreeSnapshot serialises the whole store before the
 * command and rebuilds it from that stream on restore. NodeStateJournal records each touched
 * node's XID, LX and visibility before the change, and undo writes them back newest first. The
 * journal forgets everything when the store resets or loses a node, because the node pointers it
 * holds could then point at freed nodes.
 */
#include "trees/gui/TreeRollback.h"

#include "platform/tree/NodeStore.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <algorithm>

namespace trees {

TreeSnapshot::TreeSnapshot(platform::NodeStore& store)
    : m_store(store)
    , m_stream(TreeStreamOfRecords(store))
{
}

void TreeSnapshot::restore() { LoadTreeStream(m_store, m_stream, false); }

NodeStateJournal::NodeStateJournal(platform::NodeStore& store)
    : m_store(store)
{
    // The lambdas capture this with no context object, so the destructor must disconnect them;
    // otherwise a later signal would call into a destroyed journal.
    m_reset = QObject::connect(&store, &platform::NodeStore::aboutToBeReset, [this] { m_states.clear(); });
    m_removed = QObject::connect(&store, &platform::NodeStore::nodeAboutToBeRemoved, [this] { m_states.clear(); });
}

NodeStateJournal::~NodeStateJournal()
{
    QObject::disconnect(m_reset);
    QObject::disconnect(m_removed);
}

void NodeStateJournal::remember(platform::TreeNode* node)
{
    // A node already remembered is ignored, so its first recorded state, the one from before any
    // change, is kept.
    if (!node || std::any_of(m_states.begin(), m_states.end(), [node](const State& s) { return s.node == node; }))
        return;
    const NoteNodeData& r = nodeRecord(node);
    m_states.push_back({node, r.XID, r.LX, node->isVisible()});
}

void NodeStateJournal::undo()
{
    // Moving the states into a local first means a store signal that clears m_states during the
    // loop cannot break the iteration.
    const std::vector<State> states = std::move(m_states);
    // A moved-from vector is valid but not guaranteed empty; clear() makes it so.
    m_states.clear();
    // Going newest first restores the oldest state last, if a node was ever listed twice.
    for (auto s = states.rbegin(); s != states.rend(); ++s) {
        NoteNodeData& r = nodeRecord(s->node);
        r.XID = s->xid;
        r.LX = s->lx;
        m_store.setVisible(s->node, s->visible);
        m_store.notifyChanged(s->node);
    }
}

} // namespace trees
