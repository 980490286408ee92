// The about box on a real X display under a window manager, with the pointer driven as a user drives it
// (xdotool): a double click on its title strip closes it, a drag there moves it. The test runs itself on a
// display of its own.
#include "ShellFixture.h"
#include "support/OwnDisplay.h"

#include "shell/TZVAbout.h"

#include <QFrame>
#include <QTest>

namespace {

using shtest::ShellFixture;

class AboutBoxOnDisplay : public ShellFixture {
protected:
    void SetUp() override
    {
        if (qytest::onOwnDisplay())
            ShellFixture::SetUp();
        else
            qytest::runOnOwnDisplay(qytest::OwnDisplay::Manager::Openbox);
    }

    static void xdotool(const QStringList& args)
    {
        qytest::runTool("xdotool", args);
        QTest::qWait(30);
    }
    static void pointTo(const QPoint& global)
    {
        xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    }
};

// Shows the box and waits until the window manager has placed it and its place holds.
void showPlaced(TZVAbout& box)
{
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QPoint last(-1, -1);
    for (int i = 0; i < 50 && box.frameGeometry().topLeft() != last; ++i) {
        last = box.frameGeometry().topLeft();
        QTest::qWait(200);
    }
}

// A point of the title strip, placed by where the display has the box (Qt's own idea of a dialog's place
// can lag behind the window manager's).
QPoint onTitle(TZVAbout& box)
{
    const QByteArray geometry =
        qytest::runTool("xdotool", {"getwindowgeometry", "--shell", QString::number(box.winId())});
    QPoint at;
    for (const QByteArray& line : geometry.split('\n')) {
        if (line.startsWith("X="))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            at.setY(line.mid(2).toInt());
    }
    return at + box.Panel1->pos() + QPoint(200, 12);
}

TEST_F(AboutBoxOnDisplay, ADoubleClickOnTheTitleStripClosesTheBoxAndADragMovesIt)
{
    if (!qytest::onOwnDisplay())
        return;
    open();
    window->show(); // the box opens over the main window, as in the program
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // A drag past the drag distance: the box follows the pointer.
    {
        TZVAbout box(window.get());
        showPlaced(box);
        const QPoint before = onTitle(box);
        const QPoint grip = onTitle(box);
        pointTo(grip);
        xdotool({"mousedown", "1"});
        for (int step = 1; step <= 10; ++step)
            pointTo(grip + QPoint(5 * step, 3 * step));
        QTest::qWait(200);
        xdotool({"mouseup", "1"});
        QTest::qWait(500);
        const QPoint moved = onTitle(box) - before;
        EXPECT_NEAR(moved.x(), 50, 12);
        EXPECT_NEAR(moved.y(), 30, 12);
        EXPECT_TRUE(box.isVisible());
    }

    // Double clicks at a user's pace (100 ms between the clicks), each on a box opened anew.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TZVAbout box(window.get());
        showPlaced(box);
        pointTo(onTitle(box));
        QTest::qWait(600);
        xdotool({"click", "--repeat", "2", "--delay", "100", "1"});
        for (int i = 0; i < 40 && box.isVisible(); ++i)
            QTest::qWait(50);
        EXPECT_FALSE(box.isVisible());
    }
}

} // namespace
