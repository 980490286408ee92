// A window moved by a grip of its own (offscreen there is no window manager, so the window follows the
// pointer itself): a press alone moves nothing, a double click arrives as one, and a drag moves the
// window only once the pointer has gone past the drag distance.
#include "platform/desktop/WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A grip that arms the window's drag on a press, as the title rows and panels do, and counts double clicks.
class Grip : public QWidget {
public:
    using QWidget::QWidget;
    int doubleClicks = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override { platform::WindowDrag::of(window())->press(e); }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

class WindowDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setGeometry(200, 150, 300, 200);
        grip = new Grip(&window);
        grip->setGeometry(0, 0, 300, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        start = window.pos();
    }

    void send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(at), QPointF(grip->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(grip, &e);
    }
    void press(const QPoint& at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void moveTo(const QPoint& at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(const QPoint& at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

    QWidget window;
    Grip* grip = nullptr;
    QPoint start;
};

TEST_F(WindowDrag, APressAndADoubleClickMoveNothingAndTheDoubleClickArrives)
{
    const QPoint at(100, 15);
    press(at);
    release(at);
    send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    release(at);
    EXPECT_EQ(grip->doubleClicks, 1);
    EXPECT_EQ(grip->releases, 2);
    EXPECT_EQ(window.pos(), start);
}

TEST_F(WindowDrag, TheWindowFollowsOnlyPastTheDragDistance)
{
    const int distance = QApplication::startDragDistance();
    const QPoint at(100, 15);
    press(at);
    moveTo(at + QPoint(distance - 1, 0));
    EXPECT_EQ(window.pos(), start);
    EXPECT_FALSE(platform::WindowDrag::of(&window)->moving());

    // Past it, the window keeps the pointer where it was pressed.
    moveTo(at + QPoint(distance + 20, 7));
    EXPECT_TRUE(platform::WindowDrag::of(&window)->moving());
    EXPECT_EQ(window.pos(), start + QPoint(distance + 20, 7));
    // The grip's coordinates move with the window; the global point is what counts.
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(grip->mapToGlobal(at) + QPoint(-30, 40)), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &e);
    const QPoint last = window.pos();
    release(grip->mapFromGlobal(grip->mapToGlobal(at)));
    EXPECT_EQ(grip->releases, 0); // the release that ends a move is no click
    EXPECT_FALSE(platform::WindowDrag::of(&window)->armed());

    // After the release, moves move nothing.
    moveTo(at + QPoint(60, 60));
    EXPECT_EQ(window.pos(), last);
}

TEST_F(WindowDrag, AMoveWithoutTheButtonEndsTheDrag)
{
    const QPoint at(100, 15);
    press(at);
    // The release went to another window (a popup took it): the next move has no button held.
    send(QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), start);
    EXPECT_FALSE(platform::WindowDrag::of(&window)->armed());
}

TEST_F(WindowDrag, OtherButtonsArmNothing)
{
    const QPoint at(100, 15);
    send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(platform::WindowDrag::of(&window)->armed());
    send(QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(window.pos(), start);
}

} // namespace
