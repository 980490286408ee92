// The node store without a display: shape, states, moves, selection, walks and bulk updates.
#include "platform/tree/NodeStore.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using platform::AttachMode;
using platform::NodeStore;
using platform::TreeNode;
namespace NodeState = platform::NodeState;

namespace {

// A node named by its payload.
TreeNode* add(NodeStore& s, TreeNode* parent, const std::string& name)
{
    // addChild appends after any existing children, so nodes added one after another under the
    // same parent keep their call order, which every expected shape string relies on.
    TreeNode* n = s.addChild(parent);
    n->payload = name;
    return n;
}

// Yields "-" both for a null node and for a node whose payload is not a std::string, so expected
// strings can show an empty slot.
std::string name(const TreeNode* n)
{
    const std::string* text = n ? n->payloadAs<std::string>() : nullptr;
    return text ? *text : "-";
}

// The tree as text: "A(B C(D)) E".
std::string shape(const NodeStore& s, const TreeNode* parent = nullptr)
{
    // Recurses once per level; a null parent makes childCount and child address the top-level
    // nodes, so the default call prints the whole forest.
    std::string out;
    for (int i = 0; i < s.childCount(parent); ++i) {
        const TreeNode* c = s.child(parent, i);
        if (!out.empty())
            out += ' ';
        out += name(c);
        if (c->childCount() > 0)
            out += "(" + shape(s, c) + ")";
    }
    return out;
}

// Joins names with single spaces, so a node order such as a walk or a selection can be compared as
// one string.
std::string names(const std::vector<TreeNode*>& nodes)
{
    std::string out;
    for (const TreeNode* n : nodes)
        out += (out.empty() ? "" : " ") + name(n);
    return out;
}

// Each test builds its own tree A(B C(D)) E through addChild, so every node starts initialized and
// visible and no state carries over between tests.
struct Sample {
    NodeStore s;
    TreeNode *a, *b, *c, *d, *e;
    Sample()
    {
        a = add(s, nullptr, "A");
        b = add(s, a, "B");
        c = add(s, a, "C");
        d = add(s, c, "D");
        e = add(s, nullptr, "E");
    }
};

TEST(NodeStore, BuildsAndWalksTheTree)
{
    Sample t;
    EXPECT_EQ(shape(t.s), "A(B C(D)) E");
    EXPECT_EQ(t.s.totalCount(), 5);
    EXPECT_EQ(t.s.topLevelCount(), 2);
    EXPECT_EQ(t.b->parent(), t.a);
    EXPECT_EQ(t.a->parent(), nullptr);
    EXPECT_EQ(t.b->nextSibling(), t.c);
    EXPECT_EQ(t.c->prevSibling(), t.b);
    EXPECT_EQ(t.a->nextSibling(), t.e);
    EXPECT_EQ(t.e->prevSibling(), t.a);
    EXPECT_EQ(t.e->nextSibling(), nullptr);
    EXPECT_EQ(t.a->firstChild(), t.b);
    EXPECT_EQ(t.a->lastChild(), t.c);
    EXPECT_EQ(t.d->level(), 2);
    EXPECT_TRUE(t.a->isAncestorOf(t.d));
    EXPECT_FALSE(t.d->isAncestorOf(t.a));
    // isAncestorOf is strict: a node is not its own ancestor.
    EXPECT_FALSE(t.a->isAncestorOf(t.a));
    EXPECT_EQ(names(t.s.nodes()), "A B C D E");
    // Post-order lists children before their parent, so D comes before C and C before A.
    EXPECT_EQ(names(t.s.nodesPostOrder()), "B D C A E");
    EXPECT_EQ(names(t.s.nodes(t.c)), "D");
    EXPECT_EQ(names(t.s.nodesPostOrder(t.a)), "B D C");
    // next walks pre-order across levels: after D, the last node in A's subtree, the walk goes on
    // to E.
    EXPECT_EQ(t.s.next(t.d), t.e);
    // The second argument bounds the walk to that node's subtree, so stepping past D inside C
    // gives null rather than E.
    EXPECT_EQ(t.s.next(t.b, t.a), t.c);
    EXPECT_EQ(t.s.next(t.d, t.c), nullptr);
    // absoluteIndex is the pre-order position (A 0, B 1, C 2, D 3, E 4); index 5 is past the end
    // and gives null.
    EXPECT_EQ(t.s.absoluteIndex(t.a), 0);
    EXPECT_EQ(t.s.absoluteIndex(t.d), 3);
    EXPECT_EQ(t.s.absoluteIndex(t.e), 4);
    EXPECT_EQ(t.s.nodeAtAbsoluteIndex(3), t.d);
    EXPECT_EQ(t.s.nodeAtAbsoluteIndex(5), nullptr);
}

TEST(NodeStore, NewNodesAreInitializedVisibleAndTheirParentHasChildren)
{
    Sample t;
    for (TreeNode* n : t.s.nodes())
        EXPECT_TRUE(n->hasState(NodeState::Initialized | NodeState::Visible)) << name(n);
    EXPECT_TRUE(t.a->hasChildren());
    EXPECT_TRUE(t.c->hasChildren());
    EXPECT_FALSE(t.b->hasChildren());
    // A node made by addChild gets a height of 18 and an align of 50.
    EXPECT_EQ(t.d->height, 18);
    EXPECT_EQ(t.d->align, 50);
}

TEST(NodeStore, AddingAChildInitializesTheParentAndItsChildren)
{
    NodeStore s;
    // Loaded nodes start with no state bits, and setStates stores bits exactly, so p and x stay
    // uninitialized until the store adds a child under p.
    TreeNode* p = s.appendLoadedChild(nullptr);
    TreeNode* x = s.appendLoadedChild(p);
    s.setStates(p, NodeState::Visible | NodeState::HasChildren);
    s.setStates(x, NodeState::Visible);
    EXPECT_FALSE(p->isInitialized());
    EXPECT_FALSE(x->isInitialized());
    // Adding under p initializes p and each child it already has, x included, not only the new
    // node.
    s.addChild(p);
    EXPECT_TRUE(p->isInitialized());
    EXPECT_TRUE(x->isInitialized());
}

TEST(NodeStore, LoadedNodesKeepTheirStatesExactly)
{
    NodeStore s;
    TreeNode* n = s.appendLoadedChild(nullptr);
    EXPECT_EQ(n->states(), 0u);
    // setStates keeps every bit as given, flags the store would normally manage included.
    const std::uint32_t bits = NodeState::Expanded | NodeState::HasChildren | NodeState::Selected
                               | NodeState::Toggling | NodeState::Initializing | (1u << 11);
    s.setStates(n, bits);
    EXPECT_EQ(n->states(), bits);
    // The Selected bit set this way still counts toward selectedCount.
    EXPECT_EQ(s.selectedCount(), 1);
    // Visible is absent from the bits, so the loaded node stays hidden.
    EXPECT_FALSE(n->isVisible());
}

TEST(NodeStore, InsertsRelativeToATarget)
{
    Sample t;
    // Before and After make the new node a sibling of the target, and AsFirstChild puts it ahead
    // of the target's existing children, giving x C(z D) y.
    t.s.insertNode(t.c, AttachMode::Before)->payload = std::string("x");
    t.s.insertNode(t.c, AttachMode::After)->payload = std::string("y");
    t.s.insertNode(t.c, AttachMode::AsFirstChild)->payload = std::string("z");
    // A null target with AsFirstChild makes the node the first top-level node.
    t.s.insertNode(nullptr, AttachMode::AsFirstChild)->payload = std::string("top");
    EXPECT_EQ(shape(t.s), "top A(B x C(z D) y) E");
    // A null target with Before has nothing to stand before, so no node is made.
    EXPECT_EQ(t.s.insertNode(nullptr, AttachMode::Before), nullptr);
}

TEST(NodeStore, MovesNodesWithTheirSubtrees)
{
    struct Case {
        const char* node;
        const char* target;
        AttachMode mode;
        bool ok;
        const char* after;
    };
    // Each case runs on a fresh Sample; ok is what moveNode returns and after is the expected
    // shape, subtree carried along with the moved node.
    const Case cases[] = {
        {"C", "E", AttachMode::AsLastChild, true, "A(B) E(C(D))"},
        {"C", "A", AttachMode::Before, true, "C(D) A(B) E"},
        {"B", "C", AttachMode::After, true, "A(C(D) B) E"},
        {"B", "D", AttachMode::AsFirstChild, true, "A(C(D(B))) E"},
        {"E", "B", AttachMode::Before, true, "A(E B C(D))"},
        {"A", "D", AttachMode::AsLastChild, false, "A(B C(D)) E"}, // into its own subtree
        {"C", "C", AttachMode::AsLastChild, true, "A(B C(D)) E"},  // onto itself: stays
        {"B", "C", AttachMode::Before, true, "A(B C(D)) E"},       // already there
        {"E", nullptr, AttachMode::AsFirstChild, true, "E A(B C(D))"},
    };
    for (const Case& c : cases) {
        Sample t;
        // Finds a node by its payload through a pre-order walk; a null name gives a null target,
        // which with AsFirstChild means the front of the top level.
        auto byName = [&](const char* n) -> TreeNode* {
            if (!n)
                return nullptr;
            for (TreeNode* x : t.s.nodes())
                if (name(x) == n)
                    return x;
            return nullptr;
        };
        EXPECT_EQ(t.s.moveNode(byName(c.node), byName(c.target), c.mode), c.ok) << c.node << " " << c.after;
        EXPECT_EQ(shape(t.s), c.after) << c.node;
        // A move never adds or drops nodes, whether it succeeds or not.
        EXPECT_EQ(t.s.totalCount(), 5);
    }
}

TEST(NodeStore, MovingKeepsStatesAndUpdatesChildBits)
{
    Sample t;
    t.s.setExpanded(t.c, true);
    t.s.setSelected(t.c, true);
    // Moving C's only child away clears C's HasChildren bit and sets E's.
    ASSERT_TRUE(t.s.moveNode(t.d, t.e, AttachMode::AsLastChild));
    EXPECT_FALSE(t.c->hasChildren());
    EXPECT_TRUE(t.e->hasChildren());
    ASSERT_TRUE(t.s.moveNode(t.c, t.e, AttachMode::Before));
    // Moving C keeps the Expanded and Selected bits it had.
    EXPECT_TRUE(t.c->isExpanded());
    EXPECT_TRUE(t.c->isSelected());
}

TEST(NodeStore, DeletesNodesWithTheirSubtreesAndFreesEachOnce)
{
    Sample t;
    std::vector<std::string> freed;
    t.s.onFreeNode = [&](TreeNode* n) { freed.push_back(name(n)); };
    t.s.setSelected(t.d, true);
    t.s.setFocusedNode(t.d);
    // Deleting C also deletes D; D was both selected and focused, so the selection count drops and
    // the focus is cleared.
    t.s.deleteNode(t.c);
    EXPECT_EQ(shape(t.s), "A(B) E");
    // onFreeNode runs children first, so D is freed before C.
    EXPECT_EQ(freed, (std::vector<std::string>{"D", "C"}));
    EXPECT_EQ(t.s.totalCount(), 3);
    EXPECT_EQ(t.s.selectedCount(), 0);
    EXPECT_EQ(t.s.focusedNode(), nullptr);
    freed.clear();
    t.s.clear();
    EXPECT_EQ(t.s.totalCount(), 0);
    // clear frees the three remaining nodes A, B and E.
    EXPECT_EQ(freed.size(), 3u);
}

TEST(NodeStore, DeletesTheSelectedNodes)
{
    Sample t;
    t.s.setSelected(t.c, true);
    t.s.setSelected(t.d, true);
    t.s.setSelected(t.e, true);
    // D lies inside the selected C, so it goes with C; E goes as a top-level node.
    t.s.deleteSelectedNodes();
    EXPECT_EQ(shape(t.s), "A(B)");
    EXPECT_EQ(t.s.selectedCount(), 0);
}

TEST(NodeStore, SelectionInTreeOrder)
{
    Sample t;
    t.s.setSelected(t.e, true);
    t.s.setSelected(t.d, true);
    t.s.setSelected(t.a, true);
    // selectedNodes lists in tree order, not in the order nodes were selected.
    EXPECT_EQ(names(t.s.selectedNodes()), "A D E");
    // With true, a node is left out when an ancestor is also selected: D sits under A.
    EXPECT_EQ(names(t.s.selectedNodes(true)), "A E");
    EXPECT_EQ(t.s.firstSelected(), t.a);
    t.s.selectOnly(t.b);
    EXPECT_EQ(names(t.s.selectedNodes()), "B");
    t.s.setVisible(t.c, false);
    // With false, selectAll skips C, which is hidden, and D, whose parent is hidden.
    t.s.selectAll(false);
    EXPECT_EQ(names(t.s.selectedNodes()), "A B E");
    t.s.selectAll();
    // The default selectAll takes every node, hidden ones too.
    EXPECT_EQ(t.s.selectedCount(), 5);
    t.s.clearSelection();
    EXPECT_EQ(t.s.selectedCount(), 0);
    EXPECT_EQ(t.s.firstSelected(), nullptr);
}

TEST(NodeStore, HiddenNodesAndTheAllChildrenHiddenMark)
{
    Sample t;
    t.s.setVisible(t.d, false);
    EXPECT_FALSE(t.d->isVisible());
    // C's only child is hidden, so C is marked as having all children hidden.
    EXPECT_TRUE(t.c->hasState(NodeState::AllChildrenHidden));
    // A node counts as effectively visible only when it and every ancestor are visible.
    EXPECT_FALSE(t.s.isEffectivelyVisible(t.d));
    t.s.setVisible(t.c, false);
    EXPECT_FALSE(t.a->hasState(NodeState::AllChildrenHidden)); // B is still shown
    t.s.setVisible(t.d, true);
    EXPECT_FALSE(t.c->hasState(NodeState::AllChildrenHidden));
    EXPECT_FALSE(t.s.isEffectivelyVisible(t.d)); // its parent is hidden
}

TEST(NodeStore, FocusingANodeExpandsItsAncestors)
{
    Sample t;
    // Each focus change emits focusChanged once: one signal per setFocusedNode call here.
    QSignalSpy spy(&t.s, &NodeStore::focusChanged);
    // Focusing D expands each of its ancestors, A and C, so D can be reached.
    t.s.setFocusedNode(t.d);
    EXPECT_TRUE(t.a->isExpanded());
    EXPECT_TRUE(t.c->isExpanded());
    EXPECT_EQ(t.s.focusedNode(), t.d);
    EXPECT_EQ(spy.size(), 1);
    t.s.setFocusedNode(t.e, false);
    EXPECT_EQ(spy.size(), 2);
}

TEST(NodeStore, ABulkUpdateSendsOneResetAndFreesDeletedNodesAtItsEnd)
{
    Sample t;
    QSignalSpy inserted(&t.s, &NodeStore::nodeInserted);
    QSignalSpy removed(&t.s, &NodeStore::nodeRemoved);
    QSignalSpy reset(&t.s, &NodeStore::wasReset);
    int freed = 0;
    t.s.onFreeNode = [&](TreeNode*) { ++freed; };
    // Updates nest: only the outermost endUpdate sends wasReset and frees the nodes deleted
    // inside.
    t.s.beginUpdate();
    t.s.beginUpdate();
    add(t.s, t.e, "F");
    t.s.deleteNode(t.b);
    t.s.endUpdate();
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(freed, 0);
    t.s.endUpdate();
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(freed, 1);
    // During an update no per-node insert or remove signals are sent; the single reset covers
    // them.
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(shape(t.s), "A(C(D)) E(F)");
    // An endUpdate with no matching beginUpdate leaves the store out of update mode.
    t.s.endUpdate(); // unbalanced: ignored
    EXPECT_FALSE(t.s.isUpdating());
}

TEST(NodeStore, DestroyingTheStoreFreesEveryNode)
{
    int freed = 0;
    {
        Sample t;
        t.s.onFreeNode = [&](TreeNode*) { ++freed; };
    }
    // The store's destructor frees all five nodes through onFreeNode.
    EXPECT_EQ(freed, 5);
}

TEST(NodeStore, DeepChainIsFreedWithoutRecursion)
{
    // Each node is the only child of the previous one, so the chain is 175000 levels deep, and
    // each of the four ways of freeing it must call onFreeNode once per node.
    constexpr int depth = 175000;
    struct Case {
        const char* how;
        std::function<void(std::unique_ptr<NodeStore>&)> free;
    } cases[] = {
        {"clear (library switch)", [](std::unique_ptr<NodeStore>& s) { s->clear(); }},
        {"delete outside an update", [](std::unique_ptr<NodeStore>& s) { s->deleteNode(s->firstNode()); }},
        {"delete inside an update",
         [](std::unique_ptr<NodeStore>& s) {
             s->beginUpdate();
             s->deleteNode(s->firstNode());
             s->endUpdate();
         }},
        {"store destroyed (exit)", [](std::unique_ptr<NodeStore>& s) { s.reset(); }},
    };
    for (const Case& c : cases) {
        auto store = std::make_unique<NodeStore>();
        int freed = 0;
        store->onFreeNode = [&](TreeNode*) { ++freed; };
        TreeNode* last = nullptr;
        for (int i = 0; i < depth; ++i)
            last = store->addChild(last);
        // Levels count from zero, so the deepest of depth nodes sits at depth - 1.
        ASSERT_EQ(last->level(), depth - 1);
        c.free(store);
        EXPECT_EQ(freed, depth) << c.how;
        // The destroying case leaves the pointer null, so emptiness is checked only on a live
        // store.
        if (store) {
            EXPECT_TRUE(store->isEmpty()) << c.how;
        }
    }
}

// The child bits follow every change of a child that the store makes (adding, hiding, moving, deleting),
// also after children were loaded or had their states set exactly, which leave the bits as given.
TEST(NodeStore, ChildBitsAndTheInitializedRuleHoldThroughRandomChanges)
{
    // A fixed seed makes every run take the same 4000 steps, so a failing step number can be
    // reproduced.
    QRandomGenerator random(2026);
    NodeStore s;
    std::vector<TreeNode*> live;
    // A null entry stands for the top level; it is never checked, since the check loop visits live
    // nodes only.
    std::set<const TreeNode*> kept; // parents whose bits the store has computed since their last load
    auto pick = [&]() -> TreeNode* { return live.empty() ? nullptr : live[random.bounded(int(live.size()))]; };
    for (int step = 0; step < 4000; ++step) {
        TreeNode* n = pick();
        TreeNode* parent = n ? n->parent() : nullptr;
        switch (random.bounded(7)) {
        case 0: {
            // One time in four the child goes to the top level instead of under the picked node.
            TreeNode* slot = random.bounded(4) == 0 ? nullptr : n;
            TreeNode* added = s.addChild(slot);
            ASSERT_TRUE(added->isInitialized());
            for (int i = 0; i < s.childCount(slot); ++i)
                ASSERT_TRUE(s.child(slot, i)->isInitialized()) << "step " << step;
            kept.insert(slot);
            break;
        }
        case 1: {
            TreeNode* loaded = s.appendLoadedChild(n);
            s.setStates(loaded, random.bounded(2) ? NodeState::Visible : 0u);
            // Loading leaves n's child bits as they were, so they are no longer checked until the
            // store recomputes them.
            kept.erase(n);
            break;
        }
        case 2:
            if (n) {
                s.setVisible(n, !n->isVisible());
                kept.insert(parent);
            }
            break;
        case 3:
            if (n) {
                // Flips Visible or Initialized on n exactly, which leaves the parent's bits as
                // given.
                s.setStates(n, n->states() ^ (random.bounded(2) ? NodeState::Visible : NodeState::Initialized));
                kept.erase(parent);
            }
            break;
        case 4:
            if (n) {
                TreeNode* target = pick();
                // Only a move that succeeds and is not onto itself makes the store recompute both
                // the old parent and the target.
                if (s.moveNode(n, target, AttachMode::AsLastChild) && target != n) {
                    kept.insert(parent);
                    kept.insert(target);
                }
            }
            break;
        case 5:
            // Deletes in one step out of three, so the tree keeps growing over the run.
            if (n && random.bounded(3) == 0) {
                s.deleteNode(n);
                kept.insert(parent);
            }
            break;
        case 6:
            // n may be null here, and kept is unchanged.
            s.markInitialized(n);
            break;
        }
        // Moves and deletes change the node set, so the pick list is rebuilt after every step.
        live = s.nodes();
        for (TreeNode* p : live) {
            // Only parents with at least one child and bits computed by the store are checked.
            if (!kept.count(p) || p->childCount() == 0)
                continue;
            bool anyVisible = false;
            for (int i = 0; i < p->childCount(); ++i)
                anyVisible = anyVisible || p->child(i)->isVisible();
            ASSERT_TRUE(p->hasChildren()) << "step " << step;
            ASSERT_EQ(p->hasState(NodeState::AllChildrenHidden), !anyVisible) << "step " << step;
        }
    }
}

} // namespace

TEST(NodeStore, ClearIsDeletingEveryTopLevelNodeInOneUpdate)
{
    struct Run {
        std::vector<std::string> freed;
        std::vector<std::string> signalsSeen;
    };
    // Runs the same tree and callbacks through clear, or through deleting the top-level nodes from
    // the last one back inside one update, and records what each path frees and signals.
    auto run = [](bool byClear) {
        Run out;
        Sample t;
        t.s.setSelected(t.b, true);
        t.s.setSelected(t.e, true);
        t.s.setFocusedNode(t.d);
        t.s.onFreeNode = [&](TreeNode* n) {
            // Every node is already marked Deleting when it is freed.
            EXPECT_TRUE(n->hasState(NodeState::Deleting));
            out.freed.push_back(name(n));
        };
        QObject::connect(&t.s, &NodeStore::aboutToBeReset, [&] { out.signalsSeen.push_back("aboutToBeReset"); });
        QObject::connect(&t.s, &NodeStore::wasReset, [&] { out.signalsSeen.push_back("wasReset"); });
        QObject::connect(&t.s, &NodeStore::selectionChanged, [&] { out.signalsSeen.push_back("selection"); });
        QObject::connect(&t.s, &NodeStore::focusChanged,
                         [&](TreeNode* n) { out.signalsSeen.push_back("focus " + name(n)); });
        if (byClear) {
            t.s.clear();
        } else {
            t.s.beginUpdate();
            // Always deletes the current last top-level node, until topLevel yields no node.
            while (TreeNode* n = t.s.topLevel(t.s.topLevelCount() - 1))
                t.s.deleteNode(n);
            t.s.endUpdate();
        }
        EXPECT_EQ(t.s.totalCount(), 0);
        EXPECT_EQ(t.s.selectedCount(), 0);
        EXPECT_EQ(t.s.focusedNode(), nullptr);
        EXPECT_EQ(t.s.firstNode(), nullptr);
        // The callbacks capture out and the store by reference, so they are detached before the
        // store is used again.
        t.s.onFreeNode = nullptr;
        QObject::disconnect(&t.s, nullptr, nullptr, nullptr);
        // After either path the store can be reused, and the first new node gets index 0.
        TreeNode* added = t.s.addChild(nullptr);
        EXPECT_EQ(added->index(), 0);
        EXPECT_EQ(t.s.totalCount(), 1);
        return out;
    };
    const Run cleared = run(true);
    const Run deleted = run(false);
    // Both paths must free the nodes in the same order and emit the same signals in the same
    // order.
    EXPECT_EQ(cleared.freed, deleted.freed);
    EXPECT_EQ(cleared.signalsSeen, deleted.signalsSeen);
    EXPECT_EQ(cleared.freed.size(), 5u);
}
