// Drags over the tree view offscreen, with the drag events a drag manager sends to the viewport: which
// nodes open while the pointer rests on them, and where a drop lands against the drop mark drawn.
#include "platform/tree/VirtualTree.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using platform::DropMode;
using platform::NodeStore;
using platform::NodeStoreModel;
using platform::TreeNode;
using platform::VirtualTree;

namespace {

std::string name(const TreeNode* n)
{
    const std::string* text = n ? n->payloadAs<std::string>() : nullptr;
    return text ? *text : "-";
}

class TreeDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.onGetText = [](VirtualTree*, TreeNode* n, int column) {
            return column == 0 ? QString::fromStdString(name(n)) : QString();
        };
        QPixmap icon(16, 16);
        icon.fill(Qt::darkGreen);
        tree.setImageList({QIcon(icon)});
        tree.onGetImageIndex = [](VirtualTree*, TreeNode*, int column, platform::ImageKind) {
            return column == 0 ? 0 : -1;
        };
        tree.setDragWithinTree(true);
        tree.onDragOver = [](VirtualTree*, VirtualTree*, TreeNode*, DropMode) { return true; };
        tree.onDragDrop = [this](VirtualTree*, VirtualTree*, TreeNode* target, DropMode mode) {
            dropTarget = target;
            dropMode = mode;
            ++drops;
        };
        tree.resize(360, 300);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        folder = add(nullptr, "读书笔记 Reading notes");
        add(folder, "第一章");
        other = add(nullptr, "Other folder");
        add(other, "Inside");
        leaf = add(nullptr, "Leaf");
        s().selectOnly(leaf); // the dragged node; the rows under test stay unselected
        QApplication::processEvents();
    }
    void TearDown() override { leave(); }

    NodeStore& s() { return tree.store(); }
    TreeNode* add(TreeNode* parent, const std::string& text)
    {
        TreeNode* n = s().addChild(parent);
        n->payload = text;
        return n;
    }
    bool open(TreeNode* n) const { return tree.isExpanded(tree.nodeModel()->indexOf(n)); }

    // --- the drag events, as the drag manager sends them to the viewport ---
    QMimeData* dragData()
    {
        mime.setData(NodeStoreModel::dragMimeType(), QByteArray::number(reinterpret_cast<quintptr>(&tree)));
        return &mime;
    }
    void pointTo(const QPoint& pos) { QCursor::setPos(tree.viewport()->mapToGlobal(pos)); }
    void enter(const QPoint& pos)
    {
        pointTo(pos);
        QDragEnterEvent event(pos, Qt::MoveAction | Qt::CopyAction, dragData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
        ASSERT_TRUE(event.isAccepted());
        dragging = true;
        move(pos);
    }
    void move(const QPoint& pos)
    {
        pointTo(pos);
        QDragMoveEvent event(pos, Qt::MoveAction | Qt::CopyAction, dragData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
    }
    void leave()
    {
        if (!dragging)
            return;
        QDragLeaveEvent event;
        QApplication::sendEvent(tree.viewport(), &event);
        dragging = false;
    }
    void drop(const QPoint& pos)
    {
        QDropEvent event(QPointF(pos), Qt::MoveAction | Qt::CopyAction, dragData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
        dragging = false;
    }
    QImage shot() { return tree.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    VirtualTree tree;
    QMimeData mime;
    bool dragging = false;
    TreeNode *folder = nullptr, *other = nullptr, *leaf = nullptr;
    TreeNode* dropTarget = nullptr;
    DropMode dropMode = DropMode::Nowhere;
    int drops = 0;
};

// --- resting on a node during a drag ---

TEST_F(TreeDragTest, RestingOnANodeOpensItOnlyWhenClosed)
{
    struct Case {
        const char* what;
        bool openBefore;
        int restMs;
        bool openAfter;
    };
    for (const Case c : {Case{"closed, rested", false, 1400, true}, Case{"open, rested", true, 1400, true},
                         Case{"closed, short rest", false, 500, false}, Case{"open, short rest", true, 500, true},
                         Case{"open, rested twice as long", true, 2500, true}}) {
        SCOPED_TRACE(c.what);
        s().setExpanded(folder, c.openBefore);
        s().setExpanded(other, false);
        const QPoint on = tree.nodeRect(folder).center();
        enter(tree.nodeRect(leaf).center());
        move(on);
        QTest::qWait(c.restMs);
        EXPECT_EQ(open(folder), c.openAfter);
        EXPECT_EQ(folder->isExpanded(), c.openAfter); // what the drop's save writes
        leave();
    }
}

TEST_F(TreeDragTest, ThePauseRunsPerNodeAndEndsWithTheDrag)
{
    // Small moves within the same node keep the pause running: it opens 1,000 ms after the pointer came.
    const QRect row = tree.nodeRect(folder);
    enter(tree.nodeRect(leaf).center());
    for (int i = 0; i < 4; ++i) {
        move(QPoint(row.left() + 30 + 10 * i, row.center().y()));
        QTest::qWait(350);
    }
    EXPECT_TRUE(open(folder));
    leave();
    s().setExpanded(folder, false);

    // Moving to another node starts the pause again: neither opens after 600 + 600 ms.
    enter(tree.nodeRect(leaf).center());
    move(tree.nodeRect(folder).center());
    QTest::qWait(600);
    move(tree.nodeRect(other).center());
    QTest::qWait(600);
    EXPECT_FALSE(open(folder));
    EXPECT_FALSE(open(other));
    QTest::qWait(700);
    EXPECT_TRUE(open(other));
    EXPECT_FALSE(open(folder));
    leave();

    // A drag that leaves the tree, or ends in a drop, opens nothing afterwards.
    s().setExpanded(other, false);
    enter(tree.nodeRect(leaf).center());
    move(tree.nodeRect(folder).center());
    QTest::qWait(300);
    leave();
    enter(tree.nodeRect(leaf).center());
    move(tree.nodeRect(other).center());
    QTest::qWait(300);
    drop(tree.nodeRect(other).center());
    QTest::qWait(1200);
    EXPECT_FALSE(open(folder));
    EXPECT_FALSE(open(other));
}

// --- where a drop lands ---

enum class Mark { None, Line, Frame };

// The drop mark the view draws at `p`: a frame round p (its top and bottom edges cross p's column within
// the row), a line, or nothing; `before` is the viewport without a drag.
Mark markAt(const QImage& before, const QImage& during, const QPoint& p, const QRect& row)
{
    const auto changed = [&](int x, int y) { return before.pixel(x, y) != during.pixel(x, y); };
    const int top = std::max(0, row.top() - 1);
    const int bottom = std::min(before.height() - 1, row.bottom() + 1);
    bool any = false;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < before.width(); ++x)
            any = any || changed(x, y);
    if (!any)
        return Mark::None;
    bool up = false, down = false;
    for (int y = top; y < p.y(); ++y)
        up = up || changed(p.x(), y);
    for (int y = p.y() + 1; y <= bottom; ++y)
        down = down || changed(p.x(), y);
    return up && down ? Mark::Frame : Mark::Line;
}

// The right edge of the title as painted: the last column of the cell that differs from the background.
int paintedTitleRight(const QImage& image, const QRect& cell)
{
    const QRgb background = image.pixel(cell.right() - 1, cell.top() + 1);
    int right = cell.left();
    for (int y = cell.top() + 1; y < cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.right(); ++x)
            if (image.pixel(x, y) != background)
                right = std::max(right, x);
    return right;
}

TEST_F(TreeDragTest, ADropGoesIntoTheNodeWhereverTheViewDrawsInto)
{
    const QRect cell = tree.nodeRect(folder);
    const QImage before = shot();
    const int titleRight = paintedTitleRight(before, cell);
    ASSERT_GT(titleRight, cell.left() + 100) << "the title is painted";
    const int mid = cell.center().y();
    struct Case {
        const char* where;
        QPoint at;
        bool onTitle; // over the painted icon or text
    };
    const QList<Case> cases = {
        {"icon", {cell.left() + 8, mid}, true},
        {"first character", {cell.left() + 30, mid}, true},
        {"middle of the text", {(cell.left() + titleRight) / 2, mid}, true},
        {"three quarters of the text", {cell.left() + (titleRight - cell.left()) * 3 / 4, mid}, true},
        {"last characters", {titleRight - 6, mid}, true},
        {"last painted column", {titleRight, mid}, true},
        {"last character, upper edge", {titleRight - 3, cell.top() + 2}, true},
        {"last character, lower edge", {titleRight - 3, cell.bottom() - 2}, true},
        {"right of the title, upper half", {titleRight + 30, cell.top() + 3}, false},
        {"right of the title, middle", {titleRight + 30, mid}, false},
        {"row end, lower half", {cell.right() - 4, cell.bottom() - 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        enter(tree.nodeRect(leaf).center());
        move(c.at);
        const Mark mark = markAt(before, shot(), c.at, cell);
        drops = 0;
        drop(c.at);
        ASSERT_EQ(drops, 1);
        EXPECT_EQ(dropTarget, folder);
        // Where the view draws "into", the drop goes in, and only there.
        EXPECT_EQ(mark == Mark::Frame, dropMode == DropMode::On) << "x " << c.at.x() << " of " << titleRight;
        if (c.onTitle) {
            EXPECT_EQ(dropMode, DropMode::On) << "x " << c.at.x() << " of " << titleRight;
        } else {
            EXPECT_EQ(dropMode, c.at.y() < mid ? DropMode::Above : DropMode::Below);
            EXPECT_EQ(mark, Mark::Line);
        }
        EXPECT_EQ(tree.dropModeAt(c.at, nullptr), dropMode);
        QApplication::processEvents();
    }
}

} // namespace
