// The built note-book on an X display: its window titles read as the program sets them, with nothing
// that the desktop adds from the application's name.
#include "support/ProgramFolder.h"
#include "support/ProgramRun.h"

#include "platform/core/LaunchTimeCode.h"
#include "platform/ipc/WindowRegistry.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The names of every window on the display, as the window manager reads them.
QStringList windowNames(const QString& display)
{
    QProcess tree;
    tree.start("xwininfo", {"-display", display, "-root", "-tree"});
    if (!tree.waitForFinished(10000))
        return {};
    QStringList names;
    static const QRegularExpression named(QStringLiteral("^\\s*0x[0-9a-f]+ \"(.*)\": "));
    for (const QString& line : QString::fromUtf8(tree.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch m = named.match(line);
        if (m.hasMatch())
            names << m.captured(1);
    }
    return names;
}

TEST(WindowTitles, TheMainWindowsTitleOnAnXDisplayIsItsOwnTitleOnly)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xwininfo";
    qytest::ProgramFolder folder;
    ASSERT_TRUE(folder.installPrograms());
    ASSERT_TRUE(QFileInfo::exists(folder.file("quillory")));

    // A display of its own: Xvfb picks a free number and writes it on its output.
    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(server.waitForReadyRead(20000));
    const QString display = ":" + QString::fromLatin1(server.readLine()).trimmed();

    QTemporaryDir runtime;
    qputenv("QUILLORY_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QProcessEnvironment env = qytest::testEnvironment(runtime.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    {
        qytest::ProgramRun run(folder.file("quillory"), {platform::LaunchTimeCode()}, folder.path(), env);
        QStringList titled;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && titled.isEmpty()) {
            QThread::msleep(200);
            titled = windowNames(display).filter(" V21.03");
        }
        ASSERT_FALSE(titled.isEmpty()) << run.output().toStdString();
        for (const QString& title : titled)
            EXPECT_TRUE(title.endsWith(" V21.03")) << title.toStdString();
        platform::sendCloseRequest("TZI2020Main");
        EXPECT_TRUE(run.waitForExit(30000)) << run.output().toStdString();
    }
    qunsetenv("QUILLORY_RUNTIME_DIR");
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
