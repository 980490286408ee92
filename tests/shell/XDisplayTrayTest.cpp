// The tray on a real X display, under a window manager with a system tray beside it, the pointer driven
// as a user drives it (xdotool): whichever way the main window left the screen, one click on the tray
// icon brings it back, shown and active, in the size it had. The test runs itself on a display of its own.
#include "ShellFixture.h"
#include "support/OwnDisplay.h"

#include "shell/MainWindowFrame.h"
#include "shell/MainWindowUi.h"

#include "platform/core/Component.h"

#include <QDeadlineTimer>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using shtest::ShellFixture;

class XDisplayTray : public ShellFixture {
protected:
    void SetUp() override
    {
        if (qytest::onOwnDisplay())
            ShellFixture::SetUp();
        else
            qytest::runOnOwnDisplay(qytest::OwnDisplay::Manager::OpenboxAndTray);
    }

    static QByteArray tool(const QString& program, const QStringList& args) { return qytest::runTool(program, args); }
    static void clickAt(const QPoint& global)
    {
        tool("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y())});
        QTest::qWait(50);
        tool("xdotool", {"click", "1"});
    }

    // The main window shown under the window manager, its icon in the tray, and another window on the
    // desktop beside it, clear of it, where the user works while the main window is away.
    bool showWithTrayIcon()
    {
        neighbour = std::make_unique<QWidget>();
        neighbour->setWindowTitle(QStringLiteral("neighbour"));
        neighbour->setGeometry(10, 620, 80, 60);
        neighbour->show();
        if (!QTest::qWaitForWindowActive(neighbour.get()))
            return false;
        TZI2020Main& w = open();
        w.resize(800, 560);
        w.showCentred();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            return false;
        shell::MainWindowFrame::trayAvailable() = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
        if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
            return false;
        w.frame().watchTray();
        if (!QTest::qWaitFor([&] { return w.frame().trayIconShown() && !w.TrayIcon1->geometry().isEmpty(); }, 10000))
            return false;
        QTest::qWait(1000); // the tray has taken the icon in
        return true;
    }
    void TearDown() override
    {
        neighbour.reset();
        ShellFixture::TearDown();
    }
    std::unique_ptr<QWidget> neighbour;

    QString windowId() const { return QStringLiteral("0x%1").arg(window->winId(), 0, 16); }

    // Where the display has the window (Qt's own idea of its place can lag behind the window manager's).
    QPoint displayed(QWidget* part)
    {
        QPoint at;
        for (const QByteArray& line : tool("xdotool", {"getwindowgeometry", "--shell", windowId()}).split('\n')) {
            if (line.startsWith("X="))
                at.setX(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                at.setY(line.mid(2).toInt());
        }
        return at + part->mapTo(window.get(), part->rect().center());
    }

    void clickTrayIcon() { clickAt(window->TrayIcon1->geometry().center()); }

    // The window as the display and the window manager have it.
    struct Seen {
        bool viewable = false;
        bool hiddenState = false; // _NET_WM_STATE_HIDDEN: the window manager keeps it iconified
        bool active = false;      // the window manager's active window
        QSize size;
        QString text;
    };
    Seen seen()
    {
        Seen s;
        const QByteArray info = tool("xwininfo", {"-id", windowId()});
        s.viewable = info.contains("Map State: IsViewable");
        const QByteArray state = tool("xprop", {"-id", windowId(), "_NET_WM_STATE", "WM_STATE"});
        s.hiddenState = state.contains("_NET_WM_STATE_HIDDEN");
        const QByteArray active = tool("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
        s.active = active.trimmed().endsWith(windowId().toLatin1());
        for (const QByteArray& line : info.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.startsWith("Width:"))
                s.size.setWidth(l.mid(6).trimmed().toInt());
            else if (l.startsWith("Height:"))
                s.size.setHeight(l.mid(7).trimmed().toInt());
        }
        s.text = QString::fromLatin1(state + active).simplified();
        return s;
    }

    bool waitGone()
    {
        return QTest::qWaitFor([&] { return !window->isActiveWindow() && !seen().viewable; }, 5000);
    }
    // Whether the window, were it mapped now, would ask the window manager to map it iconified.
    bool hintedIconic() { return tool("xprop", {"-id", windowId(), "WM_HINTS"}).contains("Iconic"); }

    // Rounds of: leave the screen one way, then, after a pause of a user's pace (within a double click's
    // time of the click that left, or longer, or spent working in the other window), one click on the
    // tray icon. Returns the rounds after which the window came back shown and active in its size, and
    // says how the others ended.
    int roundsBack(const std::function<void()>& leave, bool toTray, int rounds)
    {
        TZI2020Main& w = *window;
        const QSize size = w.size();
        const struct {
            int ms;
            bool elsewhere;
        } pauses[] = {{150, false}, {700, false}, {1000, true}};
        int back = 0;
        for (int round = 0; round < rounds; ++round) {
            const auto pause = pauses[round % 3];
            leave();
            const QDeadlineTimer until(pause.ms);
            if (!waitGone()) {
                ADD_FAILURE() << "round " << round << ": the window did not leave the screen: "
                              << seen().text.toStdString();
                return back;
            }
            // Withdrawn to the tray, it is not a minimised window (which comes back iconified).
            if (toTray) {
                EXPECT_FALSE(hintedIconic()) << "round " << round;
            }
            if (pause.elsewhere) {
                clickAt(neighbour->geometry().center());
                if (!QTest::qWaitForWindowActive(neighbour.get()))
                    ADD_FAILURE() << "round " << round << ": the other window took no focus";
            }
            QTest::qWait(std::max<int>(0, until.remainingTime()));
            clickTrayIcon();
            const bool ok = QTest::qWaitFor(
                [&] {
                    const Seen s = seen();
                    return s.viewable && !s.hiddenState && s.active && s.size == size && w.isActiveWindow()
                        && !w.isMinimized() && w.size() == size;
                },
                4000);
            if (ok) {
                ++back;
            } else {
                const Seen s = seen();
                ADD_FAILURE() << "round " << round << ": viewable " << s.viewable << ", active " << s.active
                              << ", size " << s.size.width() << "x" << s.size.height() << ", "
                              << s.text.toStdString();
                // A second click, as the user would give, so that the next round starts from a shown window.
                QTest::qWait(600);
                clickTrayIcon();
                if (!QTest::qWaitFor([&] { return w.isActiveWindow(); }, 4000))
                    return back;
            }
            EXPECT_EQ(platform::tag(w.ui().SpeedButtonMin), 0);
            QTest::qWait(600);
        }
        return back;
    }
};

TEST_F(XDisplayTray, OneTrayClickBringsBackTheWindowATrayClickHid)
{
    if (!qytest::onOwnDisplay())
        return;
    ASSERT_TRUE(showWithTrayIcon());
    EXPECT_EQ(roundsBack([this] { clickTrayIcon(); }, true, 20), 20);
}

TEST_F(XDisplayTray, OneTrayClickBringsBackTheWindowTheCloseButtonHid)
{
    if (!qytest::onOwnDisplay())
        return;
    ASSERT_TRUE(showWithTrayIcon());
    EXPECT_EQ(roundsBack([this] { clickAt(displayed(window->ui().SpeedButtonClose)); }, true, 20), 20);
}

TEST_F(XDisplayTray, OneTrayClickBringsBackTheWindowTheMinimiseButtonMinimised)
{
    if (!qytest::onOwnDisplay())
        return;
    ASSERT_TRUE(showWithTrayIcon());
    EXPECT_EQ(roundsBack([this] { clickAt(displayed(window->ui().SpeedButtonMin)); }, false, 20), 20);
}

// Maximised when it left, it comes back maximised.
TEST_F(XDisplayTray, OneTrayClickBringsBackAMaximisedWindowMaximised)
{
    if (!qytest::onOwnDisplay())
        return;
    ASSERT_TRUE(showWithTrayIcon());
    window->frame().SpeedButtonMaxClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && seen().size == window->size(); }, 5000));
    ASSERT_GT(window->width(), 1000);
    EXPECT_EQ(roundsBack([this] { clickAt(displayed(window->ui().SpeedButtonClose)); }, true, 6), 6);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(platform::tag(window->ui().SpeedButtonMax), 1);
}

} // namespace
