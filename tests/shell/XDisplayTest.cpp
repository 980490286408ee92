// The built note-book on an X display of its own: the windows as the display sees them.
#include "support/OwnDisplay.h"
#include "support/ProcessStat.h"
#include "support/ProgramFolder.h"
#include "support/ProgramRun.h"

#include "platform/core/LaunchTimeCode.h"
#include "platform/ipc/WindowRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct DisplayWindow {
    QString id;
    QString name;
};

// Every named window on the display, as the window manager reads them.
QList<DisplayWindow> displayWindows(const QString& display)
{
    QProcess tree;
    tree.start("xwininfo", {"-display", display, "-root", "-tree"});
    if (!tree.waitForFinished(10000))
        return {};
    QList<DisplayWindow> windows;
    static const QRegularExpression named(QStringLiteral("^\\s*(0x[0-9a-f]+) \"(.*)\": "));
    for (const QString& line : QString::fromUtf8(tree.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch m = named.match(line);
        if (m.hasMatch())
            windows.append({m.captured(1), m.captured(2)});
    }
    return windows;
}

QList<DisplayWindow> titledWindows(const QString& display)
{
    QList<DisplayWindow> titled;
    for (const DisplayWindow& w : displayWindows(display))
        if (w.name.contains(" V21.03"))
            titled.append(w);
    return titled;
}

// Whether the browser engine has started a helper process under the program.
bool engineProcessUnder(qint64 pid)
{
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<qytest::ProcessStat> stat = entry.toLongLong() ? qytest::processStat(entry.toLongLong())
                                                                           : std::nullopt;
        if (stat && stat->name.startsWith("QtWebEngineProc") && stat->fields.size() > 1
            && stat->fields.at(1).toLongLong() == pid)
            return true;
    }
    return false;
}

// The note-book started on a display of its own (Xvfb picks a free number and writes it on its output).
class XDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        const qytest::OwnDisplay::Manager manager =
            withWindowManager() ? qytest::OwnDisplay::Manager::Openbox : qytest::OwnDisplay::Manager::None;
        QStringList missing = qytest::OwnDisplay::missingPrograms(manager);
        if (QStandardPaths::findExecutable("xwininfo").isEmpty())
            missing.append("xwininfo");
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.join(", ").toStdString();
        ASSERT_TRUE(m_folder.installPrograms());
        ASSERT_TRUE(QFileInfo::exists(m_folder.file("quillory")));
        m_xserver.emplace(manager);
        ASSERT_TRUE(m_xserver->started());
        m_display = m_xserver->name();

        qputenv("QUILLORY_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        m_run.emplace(m_folder.file("quillory"), QStringList{platform::LaunchTimeCode()}, m_folder.path(),
                      m_xserver->environment(qytest::testEnvironment(m_runtime.path())));
    }

    void TearDown() override
    {
        if (m_run) {
            platform::sendCloseRequest("TZI2020Main");
            EXPECT_TRUE(m_run->waitForExit(30000)) << m_run->output().toStdString();
            m_run.reset();
        }
        qunsetenv("QUILLORY_RUNTIME_DIR");
        m_xserver.reset();
    }

    // The main window as soon as the display has it, looked for often enough to see its first window.
    QList<DisplayWindow> waitForTitledWindow()
    {
        QList<DisplayWindow> titled;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && titled.isEmpty()) {
            QThread::msleep(20);
            titled = titledWindows(m_display);
        }
        return titled;
    }

    virtual bool withWindowManager() const { return false; }

    // For a start that shows no main window: what the program wrote, whether it still runs, and the named
    // windows the display has.
    std::string startReport()
    {
        QProcess& p = m_run->process();
        QString report = p.state() == QProcess::NotRunning
            ? QStringLiteral("the program ended, exit code %1\n").arg(p.exitCode())
            : QStringLiteral("the program still runs\n");
        for (const DisplayWindow& w : displayWindows(m_display))
            report += QStringLiteral("window %1 \"%2\"\n").arg(w.id, w.name);
        return (report + QStringLiteral("output:\n") + m_run->output()).toStdString();
    }

    qytest::ProgramFolder m_folder;
    std::optional<qytest::OwnDisplay> m_xserver;
    QString m_display;
    QTemporaryDir m_runtime;
    std::optional<qytest::ProgramRun> m_run;
};

TEST_F(XDisplay, TheMainWindowsTitleIsItsOwnTitleOnly)
{
    const QList<DisplayWindow> titled = waitForTitledWindow();
    ASSERT_FALSE(titled.isEmpty()) << startReport();
    for (const DisplayWindow& w : titled)
        EXPECT_TRUE(w.name.endsWith(" V21.03")) << w.name.toStdString();
}

// A click in the first moments after the start goes to the window the display shows: the window is not
// made again when the first note's browser comes into it.
TEST_F(XDisplay, TheMainWindowStaysTheSameWindowWhenTheFirstNoteOpens)
{
    const QList<DisplayWindow> first = waitForTitledWindow();
    ASSERT_EQ(first.size(), 1) << startReport();

    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && !engineProcessUnder(m_run->process().processId()))
        QThread::msleep(100);
    ASSERT_TRUE(engineProcessUnder(m_run->process().processId())) << m_run->output().toStdString();
    QThread::msleep(1000);

    const QList<DisplayWindow> later = titledWindows(m_display);
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0].id.toStdString(), first[0].id.toStdString());
}

// The same under a window manager, driven by the pointer as a user drives it (xdotool).
class XDisplayWithWindowManager : public XDisplay {
protected:
    bool withWindowManager() const override { return true; }

    QByteArray xdotool(const QStringList& args)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        tool.setProcessEnvironment(env);
        tool.start("xdotool", args);
        EXPECT_TRUE(tool.waitForFinished(10000));
        return tool.readAllStandardOutput();
    }

    // The window's place and size on the screen.
    QRect geometry(const QString& window)
    {
        QRect r;
        for (const QByteArray& line : xdotool({"getwindowgeometry", "--shell", window}).split('\n')) {
            const QList<QByteArray> kv = line.split('=');
            if (kv.size() != 2)
                continue;
            const int v = kv[1].toInt();
            if (kv[0] == "X")
                r.moveLeft(v);
            else if (kv[0] == "Y")
                r.moveTop(v);
            else if (kv[0] == "WIDTH")
                r.setWidth(v);
            else if (kv[0] == "HEIGHT")
                r.setHeight(v);
        }
        return r;
    }

    bool maximised(const QString& window)
    {
        QProcess prop;
        prop.start("xprop", {"-display", m_display, "-id", window, "_NET_WM_STATE"});
        prop.waitForFinished(5000);
        return prop.readAllStandardOutput().contains("_NET_WM_STATE_MAXIMIZED_HORZ");
    }

    // Waits until the window is (or is no longer) maximised.
    bool waitMaximised(const QString& window, bool wanted)
    {
        QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired()) {
            if (maximised(window) == wanted)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The main window, mapped, with its first page in it.
    QString mainWindow()
    {
        const QList<DisplayWindow> titled = waitForTitledWindow();
        if (titled.size() != 1)
            return {};
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && !engineProcessUnder(m_run->process().processId()))
            QThread::msleep(100);
        QThread::msleep(1500);
        return titled[0].id;
    }

    // Double clicks at a user's pace (100 ms between the clicks) at a point of the window: each one
    // toggles maximise. Returns how many of `times` did.
    int doubleClicksThatToggle(const QString& window, const QPoint& at, int times)
    {
        int toggled = 0;
        for (int i = 0; i < times; ++i) {
            const bool was = maximised(window);
            const QRect g = geometry(window);
            xdotool({"mousemove", QString::number(g.x() + at.x()), QString::number(g.y() + at.y())});
            QThread::msleep(600); // no double click with the previous round's clicks
            xdotool({"click", "--repeat", "2", "--delay", "100", "1"});
            if (waitMaximised(window, !was))
                ++toggled;
            QThread::msleep(600);
        }
        return toggled;
    }
};

TEST_F(XDisplayWithWindowManager, DoubleClicksOnTheTitleAndTheEmptyTabStripToggleMaximise)
{
    const QString window = mainWindow();
    ASSERT_FALSE(window.isEmpty()) << m_run->output().toStdString();
    ASSERT_FALSE(maximised(window));
    const QRect g = geometry(window);
    ASSERT_GT(g.width(), 600);
    // The title label sits right of the two buttons of the left part (237 px) of the top row; the tab
    // strip fills the row between that part and the right one (150 px), its tabs from the left.
    const struct {
        const char* where;
        QPoint at;
    } places[] = {
        {"title", QPoint(150, 20)},
        {"empty tab strip", QPoint(g.width() - 150 - 30, 20)},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(doubleClicksThatToggle(window, p.at, 4), 4) << m_run->output().toStdString();
    }
}

TEST_F(XDisplayWithWindowManager, DraggingTheTitleMovesTheWindow)
{
    const QString window = mainWindow();
    ASSERT_FALSE(window.isEmpty()) << m_run->output().toStdString();
    const QRect before = geometry(window);
    const QPoint grip = before.topLeft() + QPoint(150, 20);
    xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y())});
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        QThread::msleep(30);
        xdotool({"mousemove", QString::number(grip.x() - 6 * step), QString::number(grip.y() + 4 * step)});
    }
    QThread::msleep(200);
    xdotool({"mouseup", "1"});
    QThread::msleep(500);
    const QRect after = geometry(window);
    EXPECT_EQ(after.size(), before.size());
    // The window follows the pointer from where it passed the drag distance on (a few pixels short).
    EXPECT_NEAR(after.x() - before.x(), -60, 12);
    EXPECT_NEAR(after.y() - before.y(), 40, 12);
    EXPECT_FALSE(maximised(window));
}

} // namespace
