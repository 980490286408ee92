// The built note-book on an X display of its own: the windows as the display sees them.
#include "support/ProcessStat.h"
#include "support/ProgramFolder.h"
#include "support/ProgramRun.h"

#include "platform/core/LaunchTimeCode.h"
#include "platform/ipc/WindowRegistry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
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
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty())
            GTEST_SKIP() << "needs Xvfb and xwininfo";
        ASSERT_TRUE(m_folder.installPrograms());
        ASSERT_TRUE(QFileInfo::exists(m_folder.file("quillory")));
        m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        ASSERT_TRUE(m_server.waitForStarted());
        ASSERT_TRUE(m_server.waitForReadyRead(20000));
        m_display = ":" + QString::fromLatin1(m_server.readLine()).trimmed();

        qputenv("QUILLORY_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        QProcessEnvironment env = qytest::testEnvironment(m_runtime.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", m_display);
        m_run.emplace(m_folder.file("quillory"), QStringList{platform::LaunchTimeCode()}, m_folder.path(), env);
    }

    void TearDown() override
    {
        if (m_run) {
            platform::sendCloseRequest("TZI2020Main");
            EXPECT_TRUE(m_run->waitForExit(30000)) << m_run->output().toStdString();
            m_run.reset();
        }
        qunsetenv("QUILLORY_RUNTIME_DIR");
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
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

    qytest::ProgramFolder m_folder;
    QProcess m_server;
    QString m_display;
    QTemporaryDir m_runtime;
    std::optional<qytest::ProgramRun> m_run;
};

TEST_F(XDisplay, TheMainWindowsTitleIsItsOwnTitleOnly)
{
    const QList<DisplayWindow> titled = waitForTitledWindow();
    ASSERT_FALSE(titled.isEmpty()) << m_run->output().toStdString();
    for (const DisplayWindow& w : titled)
        EXPECT_TRUE(w.name.endsWith(" V21.03")) << w.name.toStdString();
}

// A click in the first moments after the start goes to the window the display shows: the window is not
// made again when the first note's browser comes into it.
TEST_F(XDisplay, TheMainWindowStaysTheSameWindowWhenTheFirstNoteOpens)
{
    const QList<DisplayWindow> first = waitForTitledWindow();
    ASSERT_EQ(first.size(), 1) << m_run->output().toStdString();

    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && !engineProcessUnder(m_run->process().processId()))
        QThread::msleep(100);
    ASSERT_TRUE(engineProcessUnder(m_run->process().processId())) << m_run->output().toStdString();
    QThread::msleep(1000);

    const QList<DisplayWindow> later = titledWindows(m_display);
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0].id.toStdString(), first[0].id.toStdString());
}

} // namespace
