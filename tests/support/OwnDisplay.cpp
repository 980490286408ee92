/*
 * Reruns the current test in a child process of this same program, on a private Xvfb server,
 * optionally with openbox and a trayer panel. The parent skips when a needed program is missing,
 * starts the display, and passes its environment plus QY_ON_DISPLAY to the child. onOwnDisplay
 * reports whether that variable is set. A display whose manager or tray failed to come up keeps an
 * empty name.
 */
#include "OwnDisplay.h"

#include "ProgramRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace qytest {

namespace {
constexpr char kOnDisplay[] = "QY_ON_DISPLAY";
}

QStringList OwnDisplay::missingPrograms(Manager manager)
{
    // Xvfb is always needed, the window-manager tools only with a manager, and trayer only with
    // the tray.
    QStringList needed = {"Xvfb"};
    if (manager != Manager::None)
        needed << "openbox" << "xprop" << "xdotool" << "xwininfo";
    if (manager == Manager::OpenboxAndTray)
        needed << "trayer";
    QStringList missing;
    for (const QString& program : needed)
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing.append(program);
    return missing;
}

OwnDisplay::OwnDisplay(Manager manager)
{
    // With -displayfd 1, Xvfb writes the display number it picked to its standard output, which is
    // read below to form ":N".
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    // If no number arrives within 20 s, m_name stays empty.
    if (!m_server.waitForStarted() || !m_server.waitForReadyRead(20000))
        return;
    m_name = ":" + QString::fromLatin1(m_server.readLine()).trimmed();
    // If a helper fails, the name is cleared even though Xvfb runs, and the destructor still ends
    // every process.
    if (manager != Manager::None && !startWindowManager())
        m_name.clear();
    else if (manager == Manager::OpenboxAndTray && !startTray())
        m_name.clear();
}

OwnDisplay::~OwnDisplay()
{
    // The tray and manager end before the server they draw on, each given 5 s.
    for (QProcess* p : {&m_tray, &m_manager, &m_server}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }
}

QProcessEnvironment OwnDisplay::environment(QProcessEnvironment env) const
{
    // xcb is set so the child draws on this display rather than through another platform plugin.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", m_name);
    return env;
}

// Openbox is up once it has set its check window on the root.
bool OwnDisplay::startWindowManager()
{
    m_manager.setProcessEnvironment(environment());
    m_manager.start("openbox", {"--sm-disable"});
    if (!m_manager.waitForStarted())
        return false;
    return waitFor(
        [&] {
            QProcess prop;
            prop.start("xprop", {"-display", m_name, "-root", "_NET_SUPPORTING_WM_CHECK"});
            // Each probe is a fresh xprop run. The property holds a window id only once openbox
            // has set it.
            return prop.waitForFinished(5000) && prop.readAllStandardOutput().contains("window id");
        },
        20000);
}

// The tray is up once its panel window is on the display; whoever uses it waits for the tray's selection
// (QSystemTrayIcon::isSystemTrayAvailable), which the panel takes as it starts.
bool OwnDisplay::startTray()
{
    m_tray.setProcessEnvironment(environment());
    m_tray.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "24",
                            "--SetDockType", "true", "--SetPartialStrut", "true"});
    if (!m_tray.waitForStarted())
        return false;
    return waitFor(
        [&] {
            QProcess tree;
            tree.start("xwininfo", {"-display", m_name, "-root", "-tree"});
            // The panel is found by its quoted window name in the root's window tree.
            return tree.waitForFinished(5000) && tree.readAllStandardOutput().contains("\"trayer\"");
        },
        20000);
}

bool onOwnDisplay() { return qEnvironmentVariableIsSet(kOnDisplay); }

void runOnOwnDisplay(OwnDisplay::Manager manager)
{
    const QStringList missing = OwnDisplay::missingPrograms(manager);
    if (!missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.join(", ").toStdString();
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The filter names only the current test, so the child runs just that one.
    const QString name = QString::fromUtf8(test->test_suite_name()) + "." + QString::fromUtf8(test->name());
    OwnDisplay display(manager);
    ASSERT_TRUE(display.started());
    QProcessEnvironment env = display.environment();
    env.insert(kOnDisplay, "1");
    ProgramRun run(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + name}, {}, env);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForExit(120000)) << run.output().toStdString();
    const QString output = run.output();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // A skipped test also exits 0, so the child must also report one passed test and no skip.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

QByteArray runTool(const QString& program, const QStringList& args)
{
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForStarted())
        return {};
    // The events handled meanwhile can take the tool's end, after which waitForFinished only says false.
    const QDeadlineTimer until(10000);
    // Polls in 5 ms steps while handling events, and stops once the tool has ended or 10 s have
    // passed. The output is read whatever the cause.
    while (tool.state() != QProcess::NotRunning && !tool.waitForFinished(5) && !until.hasExpired())
        QCoreApplication::processEvents();
    return tool.readAllStandardOutput();
}

} // namespace qytest
