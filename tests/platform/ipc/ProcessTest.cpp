// Starting programs without a shell, finding the user's processes by program file name, ending them.
#include "IpcFixture.h"

#include "platform/ipc/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    // The trailing "x" makes name.chopped(1) a real prefix of the file name, which the prefix
    // check later uses.
    void SetUp() override
    {
        // A program file name of this test alone, so that no other test's process can match it.
        name = QStringLiteral("QyPeer") + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper() + "x";
        program = bin.filePath(name);
        ASSERT_TRUE(QFile::copy(ipctest::peerProgram(), program));
        // Owner-only rights including execute, so that the copy can be started.
        ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    ipctest::RuntimeFolder runtime;
    QTemporaryDir bin;
    QString name;
    QString program;
};

// A missing or unreadable file gives an empty list. The empty piece after a final newline is
// dropped, so "a\nb\n" gives two lines.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST_F(ProcessTest, FindsProcessByFileNameInAnyLetterCaseAndEndsIt)
{
    auto peer = ipctest::startPeer({"idle"}, runtime.path(), "ready", program);
    ASSERT_TRUE(peer->output().contains("ready")) << peer->output().toStdString();
    const qint64 pid = peer->process().processId();

    // Lower and upper case both find exactly the one peer.
    EXPECT_EQ(processesByFileName(name.toLower()), QList<qint64>{pid});
    EXPECT_EQ(processesByFileName(name.toUpper()), QList<qint64>{pid});
    EXPECT_TRUE(processesByFileName(program).isEmpty()); // a name, not a path
    // A prefix of the name must not match, so only the whole file name counts.
    EXPECT_TRUE(processesByFileName(name.chopped(1)).isEmpty());
    EXPECT_TRUE(processesByFileName(QString()).isEmpty());

    EXPECT_TRUE(terminateProcess(pid));
    EXPECT_TRUE(processesByFileName(name).isEmpty()); // ended, even before its parent has collected it
    ASSERT_TRUE(peer->waitForExit(10000));
    // A process ended by a signal is reported by QProcess as a crash exit.
    EXPECT_EQ(peer->process().exitStatus(), QProcess::CrashExit); // by SIGTERM
}

TEST_F(ProcessTest, OwnProcessIsNeverListedNorEnded)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_FALSE(processesByFileName(self).contains(qint64(::getpid())));
    // Both its own pid and 0 are refused and report false.
    EXPECT_FALSE(terminateProcess(::getpid()));
    EXPECT_FALSE(terminateProcess(0)); // would be the whole process group
}

TEST_F(ProcessTest, ProcessIgnoringTerminationIsKilled)
{
    auto peer = ipctest::startPeer({"stubborn"}, runtime.path(), "ready", program);
    ASSERT_TRUE(peer->output().contains("ready")) << peer->output().toStdString();
    // The peer is started in "stubborn" mode and given 300 ms. It must still end, so
    // terminateProcess returns true and the exit is again a crash.
    EXPECT_TRUE(terminateProcess(peer->process().processId(), 300));
    ASSERT_TRUE(peer->waitForExit(10000));
    EXPECT_EQ(peer->process().exitStatus(), QProcess::CrashExit);
}

TEST_F(ProcessTest, StartedProgramGetsItsArgumentsVerbatimWithoutShell)
{
    QTemporaryDir work;
    const QString out = work.filePath("args.txt");
    // Spaces, shell substitution, a command separator, a wildcard, an empty string and non-ASCII
    // text must each arrive as one unchanged argument.
    const QStringList args = {"a b", "$(touch pwned)", "; touch pwned2", "*", "", QString::fromUtf8("笔记")};
    qint64 pid = 0;
    ASSERT_TRUE(startProgram(program, QStringList{"args", out} + args, work.path(), &pid));
    EXPECT_GT(pid, 0);
    // The program runs detached, so the file is polled. It must reach the working folder's path
    // plus the six arguments, which is seven lines.
    ASSERT_TRUE(ipctest::spinUntil([&] { return readLines(out).size() == args.size() + 1; }));
    EXPECT_EQ(readLines(out), QStringList{work.path()} + args);
    // Only args.txt exists, so neither "pwned" file was created, and no shell interpreted the
    // arguments.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{"args.txt"});
}

TEST_F(ProcessTest, DetachedProgramIsListedAndEnded)
{
    qint64 pid = 0;
    ASSERT_TRUE(startProgram(program, {"idle"}, QString(), &pid));
    // Polled, because the detached process may not be listed right after startProgram returns.
    ASSERT_TRUE(ipctest::spinUntil([&] { return processesByFileName(name).contains(pid); }));
    EXPECT_TRUE(terminateProcess(pid));
    EXPECT_FALSE(processesByFileName(name).contains(pid));
}

TEST_F(ProcessTest, MissingProgramDoesNotStart)
{
    // Starting at -1 shows that a failed start writes 0 to the pid.
    qint64 pid = -1;
    EXPECT_FALSE(startProgram(bin.filePath("no-such-program"), {}, QString(), &pid));
    EXPECT_EQ(pid, 0);
    // An empty program path is refused as well, with the pid pointer left out.
    EXPECT_FALSE(startProgram(QString(), {}));
}
