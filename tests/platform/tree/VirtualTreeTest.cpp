// The store's model (checked by Qt's model tester) and the tree view offscreen.
#include "platform/tree/VirtualTree.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using platform::AttachMode;
using platform::DropMode;
using platform::NodeStore;
using platform::NodeStoreModel;
using platform::TreeNode;
using platform::VirtualTree;

namespace {

// Gives the node's string payload, or "-" when the node is null or payloadAs yields no string, so
// the logs built from it stay printable.
std::string name(const TreeNode* n)
{
    const std::string* text = n ? n->payloadAs<std::string>() : nullptr;
    return text ? *text : "-";
}

// Appends a child under the parent (null puts it at the top level) and stores the text as its
// payload, which is what name and the text providers show.
TreeNode* add(NodeStore& s, TreeNode* parent, const std::string& text)
{
    TreeNode* n = s.addChild(parent);
    n->payload = text;
    return n;
}

// The tree is built as top-level A (children B, C, where C holds D) and E. So the top level has 2
// rows, A has 2, and row 1 under A reads "C".
TEST(NodeStoreModel, FollowsEveryChangeOfTheStore)
{
    NodeStore s;
    NodeStoreModel m(&s);
    m.textProvider = [](TreeNode* n, int column) { return column == 0 ? QString::fromStdString(name(n)) : QString(); };
    // Fatal mode stops the test at the first inconsistent model signal, so every store call below
    // also checks the model's signals.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    TreeNode* a = add(s, nullptr, "A");
    TreeNode* b = add(s, a, "B");
    TreeNode* c = add(s, a, "C");
    add(s, c, "D");
    TreeNode* e = add(s, nullptr, "E");
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.rowCount(m.indexOf(a)), 2);
    EXPECT_EQ(m.data(m.index(1, 0, m.indexOf(a)), Qt::DisplayRole).toString(), QStringLiteral("C"));
    // Trace: C becomes E's last child, B goes after E at the top level, then E moves before A.
    // That leaves top level E, A, B, with C under E.
    ASSERT_TRUE(s.moveNode(c, e, AttachMode::AsLastChild));
    ASSERT_TRUE(s.moveNode(b, e, AttachMode::After));
    ASSERT_TRUE(s.moveNode(e, a, AttachMode::Before));
    EXPECT_EQ(m.parent(m.indexOf(c)), m.indexOf(e));
    s.setSelected(b, true);
    s.setVisible(b, false);
    s.notifyChanged(a);
    // Deleting E also removes C and D, leaving A and B at the top, hence 2 rows.
    s.deleteNode(e);
    EXPECT_EQ(m.rowCount(), 2);
    // The insert and delete inside one update bracket must still reach the model in a form the
    // tester accepts; afterwards only A remains at the top.
    s.beginUpdate();
    add(s, a, "X");
    s.deleteNode(b);
    s.endUpdate();
    m.setColumnCount(3);
    EXPECT_EQ(m.columnCount(), 3);
    s.clear();
    EXPECT_EQ(m.rowCount(), 0);
}

// The node is only marked Visible, so it starts uninitialized; a display request alone must
// initialize it.
TEST(NodeStoreModel, AskingForTextInitializesTheNode)
{
    NodeStore s;
    NodeStoreModel m(&s);
    TreeNode* n = s.appendLoadedChild(nullptr);
    s.setStates(n, platform::NodeState::Visible);
    m.data(m.indexOf(n), Qt::DisplayRole);
    EXPECT_TRUE(n->isInitialized());
}

TEST(NodeStoreModel, ImagesOutsideTheListShowNothing)
{
    NodeStore s;
    NodeStoreModel m(&s);
    QPixmap px(16, 16);
    px.fill(Qt::red);
    // Two icons make 0 and 1 the only valid image indices. Index 1 shows an icon, while 2,
    // negative and huge values must give an invalid decoration.
    m.setImageList({QIcon(px), QIcon(px)});
    int image = 1;
    // Captures image by reference so the loop below can change what the provider returns.
    m.imageProvider = [&](TreeNode*, int, platform::ImageKind) { return image; };
    TreeNode* n = s.addChild(nullptr);
    EXPECT_TRUE(m.data(m.indexOf(n), Qt::DecorationRole).isValid());
    for (int bad : {2, 79, -1, 1000000}) {
        image = bad;
        EXPECT_FALSE(m.data(m.indexOf(n), Qt::DecorationRole).isValid()) << bad;
    }
}

// Fixture: a shown 300x400 tree with top-level A (children B, C) and E, all collapsed. The object
// name is checked later in the mouse-up handler.
class VirtualTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.setObjectName(QStringLiteral("TreeBJ"));
        tree.onGetText = [](VirtualTree*, TreeNode* n, int column) {
            return column == 0 ? QString::fromStdString(name(n)) : QString();
        };
        tree.resize(300, 400);
        tree.show();
        // Waiting for exposure gives the view real geometry, so nodeRect, nodeAt and synthesized
        // clicks hit laid-out rows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        a = add(s(), nullptr, "A");
        b = add(s(), a, "B");
        c = add(s(), a, "C");
        e = add(s(), nullptr, "E");
    }
    NodeStore& s() { return tree.store(); }
    QPoint centre(TreeNode* n) { return tree.nodeRect(n).center(); }

    VirtualTree tree;
    TreeNode *a = nullptr, *b = nullptr, *c = nullptr, *e = nullptr;
};

TEST_F(VirtualTreeTest, ExpansionAndVisibilityFollowTheStoreBothWays)
{
    const QModelIndex ia = tree.nodeModel()->indexOf(a);
    EXPECT_FALSE(tree.isExpanded(ia));
    s().setExpanded(a, true);
    EXPECT_TRUE(tree.isExpanded(ia));
    tree.collapse(ia);
    EXPECT_FALSE(a->isExpanded());
    tree.expand(ia);
    EXPECT_TRUE(a->isExpanded());
    s().setVisible(b, false);
    // Row 0 under A is B, so hiding B in the store must hide that row in the view.
    EXPECT_TRUE(tree.isRowHidden(0, ia));
    EXPECT_TRUE(tree.nodeRect(b).isEmpty());
    // Hiding B leaves C hit-testable at its own centre.
    EXPECT_EQ(tree.nodeAt(centre(c)), c);
    // A bulk load keeps states made inside it.
    s().beginUpdate();
    TreeNode* f = add(s(), e, "F");
    s().setVisible(f, false);
    s().setExpanded(e, true);
    s().endUpdate();
    EXPECT_TRUE(tree.isExpanded(tree.nodeModel()->indexOf(e)));
    // F is E's only child, row 0, and its hidden state set inside the bulk load survives
    // endUpdate.
    EXPECT_TRUE(tree.isRowHidden(0, tree.nodeModel()->indexOf(e)));
    // B stays hidden after the bulk load, so endUpdate does not reset states set before it.
    EXPECT_TRUE(tree.isRowHidden(0, tree.nodeModel()->indexOf(a)));
}

TEST_F(VirtualTreeTest, ClicksSelectRowsAndMoveTheFocus)
{
    std::vector<std::string> focus;
    tree.onFocusChanged = [&](VirtualTree*, TreeNode* n) { focus.push_back(name(n)); };
    int ups = 0;
    tree.onMouseUp = [&](VirtualTree* t, Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&) {
        EXPECT_EQ(t->objectName(), QStringLiteral("TreeBJ"));
        EXPECT_EQ(button, Qt::LeftButton);
        ++ups;
    };
    // Trace: a click on E selects it and focuses it; Ctrl-click adds A (2 selected); a plain click
    // on A keeps A alone. Focus changes only twice, E then A, while three mouse-ups fire.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centre(e));
    EXPECT_TRUE(e->isSelected());
    EXPECT_EQ(s().focusedNode(), e);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(a));
    EXPECT_EQ(s().selectedCount(), 2);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centre(a));
    EXPECT_EQ(s().selectedCount(), 1);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(ups, 3);
    EXPECT_EQ(focus, (std::vector<std::string>{"E", "A"}));
    // The store's selection shows in the view.
    s().selectOnly(e);
    EXPECT_EQ(tree.selectionModel()->selectedRows().size(), 1);
    // Top-level rows are A (0) and E (1), so the store's selectOnly(e) shows as row 1 selected.
    EXPECT_TRUE(tree.selectionModel()->isRowSelected(1, {}));
}

TEST_F(VirtualTreeTest, RightClickSelectsToo)
{
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, centre(e));
    EXPECT_TRUE(e->isSelected());
    // With right-click selection off, a right click leaves the row unselected.
    tree.setRightClickSelect(false);
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, centre(a));
    EXPECT_FALSE(a->isSelected());
}

TEST_F(VirtualTreeTest, SelectAllTakesOnlyWhatTheUserSees)
{
    // D is not hidden itself, but its parent C is, so Ctrl+A must still skip it.
    TreeNode* d = add(s(), c, "D"); // under a hidden parent
    s().setVisible(b, false);
    s().setVisible(c, false);
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(s().selectedCount(), 2);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(e->isSelected());
    for (TreeNode* hidden : {b, c, d})
        EXPECT_FALSE(hidden->isSelected()) << name(hidden);
}

TEST_F(VirtualTreeTest, HiddenNodesLeaveTheSelection)
{
    TreeNode* d = add(s(), c, "D");
    // D is not hidden itself but sits under hidden C, and it must leave the selection along with B
    // and C.
    for (TreeNode* n : {a, b, c, d, e})
        s().setSelected(n, true);
    s().setVisible(b, false);
    s().setVisible(c, false);
    tree.deselectHiddenNodes();
    std::vector<std::string> selected;
    for (TreeNode* n : s().selectedNodes())
        selected.push_back(name(n));
    // The remaining selection comes back in order A, E.
    EXPECT_EQ(selected, (std::vector<std::string>{"A", "E"}));
}

TEST_F(VirtualTreeTest, AClickOnEmptySpaceKeepsTheSelection)
{
    // A point 5 pixels above the viewport bottom, below the four rows, where nodeAt finds nothing.
    const QPoint empty(tree.viewport()->width() / 2, tree.viewport()->height() - 5);
    ASSERT_EQ(tree.nodeAt(empty), nullptr);
    struct Click {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool twice;
    };
    for (const Click& click : {Click{Qt::LeftButton, {}, false}, Click{Qt::RightButton, {}, false},
                               Click{Qt::MiddleButton, {}, false}, Click{Qt::LeftButton, {}, true},
                               Click{Qt::LeftButton, Qt::ControlModifier, false}}) {
        // Each case first restores E and A as selected with A focused, then clicks empty space and
        // checks that selection, view rows and focus are unchanged.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centre(e));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(a));
        ASSERT_EQ(s().selectedCount(), 2);
        if (click.twice)
            QTest::mouseDClick(tree.viewport(), click.button, click.modifiers, empty);
        else
            QTest::mouseClick(tree.viewport(), click.button, click.modifiers, empty);
        EXPECT_EQ(s().selectedCount(), 2) << int(click.button) << click.twice;
        EXPECT_TRUE(a->isSelected() && e->isSelected()) << int(click.button);
        EXPECT_EQ(tree.selectionModel()->selectedRows().size(), 2) << int(click.button);
        EXPECT_EQ(s().focusedNode(), a);
    }
    // A click on a row still selects it alone.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centre(e));
    EXPECT_EQ(s().selectedCount(), 1);
}

// Trace: E renamed to "E2" reports "E=E2"; an untouched edit of A and a cancelled one report
// nothing; typing "E2" over "E2" still reports "E2=E2".
TEST_F(VirtualTreeTest, InPlaceEditingReportsAChangedText)
{
    std::vector<std::string> texts;
    tree.onNewText = [&](VirtualTree*, TreeNode* n, int column, const QString& text) {
        EXPECT_EQ(column, 0);
        texts.push_back(name(n) + "=" + text.toStdString());
        n->payload = text.toStdString();
    };
    // editNode refuses until setEditable(true).
    EXPECT_FALSE(tree.editNode(e)); // not editable
    tree.setEditable(true);
    ASSERT_TRUE(tree.editNode(e));
    EXPECT_TRUE(tree.isEditing());
    EXPECT_EQ(tree.editedNode(), e);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("E2"));
    EXPECT_TRUE(tree.endEditNode());
    EXPECT_FALSE(tree.isEditing());
    EXPECT_EQ(name(e), "E2");
    // An untouched text and a cancelled edit report nothing; the same text typed again is reported.
    ASSERT_TRUE(tree.editNode(a));
    EXPECT_TRUE(tree.endEditNode());
    ASSERT_TRUE(tree.editNode(a));
    qobject_cast<QLineEdit*>(QApplication::focusWidget())->setText(QStringLiteral("gone"));
    EXPECT_TRUE(tree.cancelEditNode());
    ASSERT_TRUE(tree.editNode(e));
    auto* retyped = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(retyped, nullptr);
    retyped->selectAll();
    QTest::keyClicks(retyped, QStringLiteral("E2"));
    EXPECT_TRUE(tree.endEditNode());
    EXPECT_EQ(texts, (std::vector<std::string>{"E=E2", "E2=E2"}));
    // With no edit open, endEditNode returns false.
    EXPECT_FALSE(tree.endEditNode());
    EXPECT_EQ(VirtualTree::fromWidget(edit), &tree);
}

// Near the left edge at mid-height a drop lands On the row, and near the right edge close to the
// top or bottom it lands Above or Below. Below the last row it is Nowhere, with the target reset
// to null.
TEST_F(VirtualTreeTest, DropModesAndDropsWithinTheTree)
{
    tree.setDragWithinTree(true);
    const QRect r = tree.nodeRect(e);
    TreeNode* target = nullptr;
    EXPECT_EQ(tree.dropModeAt(QPoint(r.left() + 3, r.center().y()), &target), DropMode::On);
    EXPECT_EQ(target, e);
    EXPECT_EQ(tree.dropModeAt(QPoint(r.right() - 3, r.top() + 2), &target), DropMode::Above);
    EXPECT_EQ(tree.dropModeAt(QPoint(r.right() - 3, r.bottom() - 2), &target), DropMode::Below);
    EXPECT_EQ(tree.dropModeAt(QPoint(r.right() - 3, 390), &target), DropMode::Nowhere);
    EXPECT_EQ(target, nullptr);

    // Without a handler every drop is refused.
    EXPECT_FALSE(tree.performDrop(&tree, centre(e)));
    VirtualTree other;
    tree.onDragOver = [](VirtualTree* t, VirtualTree* source, TreeNode*, DropMode) { return source == t; };
    std::vector<std::string> drops;
    tree.onDragDrop = [&](VirtualTree* t, VirtualTree*, TreeNode* to, DropMode mode) {
        // Each entry is the target's name followed by the mode's number, so "E2" records a drop On
        // E.
        drops.push_back(name(to) + std::to_string(int(mode)));
        t->store().moveNode(t->store().firstSelected(), to, AttachMode::AsLastChild);
    };
    s().selectOnly(b);
    // onDragOver accepts only drops whose source is the tree itself, so a drop from another tree
    // is refused and the drop handler never runs.
    EXPECT_FALSE(tree.performDrop(&other, QPoint(r.left() + 3, r.center().y())));
    EXPECT_TRUE(tree.performDrop(&tree, QPoint(r.left() + 3, r.center().y())));
    EXPECT_EQ(drops, (std::vector<std::string>{"E2"}));
    EXPECT_EQ(b->parent(), e);
    // Moving B out of A must leave the view's expansion of A matching the store's.
    EXPECT_TRUE(tree.isExpanded(tree.nodeModel()->indexOf(a)) == a->isExpanded());
}

TEST_F(VirtualTreeTest, ColumnsAndColumnClicks)
{
    // Three columns 189, 22 and 23 wide. The clicks below must still report their columns with the
    // header hidden.
    tree.setColumns({{QStringLiteral("t"), 189}, {QStringLiteral("k"), 22}, {QStringLiteral("i"), 23}}, 0);
    EXPECT_EQ(tree.nodeModel()->columnCount(), 3);
    tree.setHeaderShown(false);
    EXPECT_TRUE(tree.isHeaderHidden());
    std::vector<int> clicks;
    tree.onColumnClick = [&](VirtualTree*, int column, Qt::MouseButton) { clicks.push_back(column); };
    const QRect col2 = tree.nodeRect(e, 2);
    const QRect col0 = tree.nodeRect(e, 0);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, col2.center());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, col0.center());
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
    // Column 0 ends up wider than column 2 even though column 2's requested width is 23.
    EXPECT_GT(col0.width(), col2.width()); // column 0 takes the room the others leave
}

TEST_F(VirtualTreeTest, FreeNodeReachesTheTreeHandler)
{
    std::vector<std::string> freed;
    tree.onFreeNode = [&](VirtualTree* t, TreeNode* n) {
        EXPECT_EQ(t, &tree);
        freed.push_back(name(n));
    };
    s().deleteNode(a);
    // Children B and C are reported before their parent A.
    EXPECT_EQ(freed, (std::vector<std::string>{"B", "C", "A"}));
    // The handler captures freed by reference, and the fixture's tree outlives this body, so the
    // handler is cleared first.
    tree.onFreeNode = nullptr;
}

} // namespace

// A chain of tens of thousands of levels, each the only child of the one before, shown open: the view
// opens it down to the deepest level it can lay out and paints, and expand-all stops at the same level.
TEST_F(VirtualTreeTest, ADeepOpenChainShowsDownToTheLevelTheViewCanLayOut)
{
    constexpr int kLevels = 30000;
    constexpr int kLimit = VirtualTree::kMaxOpenLevels;
    struct Case {
        const char* what;
        bool savedOpen; // the chain comes open from its file, or closed and "*" is pressed on its top
    };
    // One chain comes with every level but the last already expanded; the other is closed, and "*"
    // is pressed on its top to expand all.
    for (const Case c : {Case{"saved open", true}, Case{"expand-all", false}}) {
        SCOPED_TRACE(c.what);
        std::vector<TreeNode*> chain;
        // Clearing drops the fixture's nodes so the chain's top is the only top-level row.
        s().clear();
        s().beginUpdate();
        TreeNode* parent = nullptr;
        for (int i = 0; i < kLevels; ++i) {
            parent = add(s(), parent, "n" + std::to_string(i));
            chain.push_back(parent);
            // The last level has no child, so it stays collapsed.
            if (c.savedOpen && i + 1 < kLevels)
                s().setExpanded(parent, true);
        }
        s().endUpdate();
        if (!c.savedOpen) {
            tree.setFocus();
            s().setFocusedNode(chain[0]);
            QTest::keyClick(&tree, Qt::Key_Asterisk);
        }
        QApplication::processEvents();
        EXPECT_FALSE(tree.grab().isNull()); // laid out and painted
        const auto open = [&](int level) { return tree.isExpanded(tree.nodeModel()->indexOf(chain[level])); };
        EXPECT_TRUE(open(0));
        // The view opens levels 0 through kLimit-1 and no deeper, whichever way the chain was
        // opened.
        EXPECT_TRUE(open(kLimit - 1));
        EXPECT_FALSE(open(kLimit));
        EXPECT_FALSE(open(kLevels - 2));
        // What the store (and so a save) holds: an open chain stays open below the limit; expand-all opens
        // only what the view shows.
        EXPECT_EQ(chain[kLimit]->isExpanded(), c.savedOpen);
        EXPECT_EQ(chain[kLevels - 2]->isExpanded(), c.savedOpen);
        EXPECT_TRUE(chain[kLimit - 1]->isExpanded());
        // The view opens no deeper one level at a time either.
        s().setFocusedNode(chain[kLimit - 1]);
        // An explicit expand one level past the limit is also refused by the view.
        tree.expand(tree.nodeModel()->indexOf(chain[kLimit]));
        EXPECT_FALSE(open(kLimit));
        tree.scrollTo(tree.nodeModel()->indexOf(chain[kLimit - 1]));
        EXPECT_FALSE(tree.grab().isNull());
    }
    // Clears the 30000-node chain before the fixture's tree is destroyed.
    s().clear();
}
