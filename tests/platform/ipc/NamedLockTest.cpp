// Named locks: exclusive within a process and across processes, freed by a dying holder.
#include "IpcFixture.h"

#include "platform/ipc/NamedLock.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::NamedLock;

namespace {

// Each test gets its own runtime folder, so its lock files never meet those of another test.
class NamedLockTest : public ::testing::Test {
protected:
    ipctest::RuntimeFolder runtime;
};

} // namespace

TEST_F(NamedLockTest, ExcludesAnotherObjectOfTheSameNameUntilReleased)
{
    NamedLock first("QuilloryAMAM2020E");
    NamedLock second("QuilloryAMAM2020E");
    NamedLock other("[OrvaneSoftUp32]");
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(first.tryAcquire()); // taking it again is a no-op
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_FALSE(second.held());
    // Refused because the lock is busy, which failed() keeps apart from an error.
    EXPECT_FALSE(second.failed());
    // A lock of a different name is independent of the held one.
    EXPECT_TRUE(other.tryAcquire());

    first.release();
    EXPECT_FALSE(first.held());
    // After release, the lock can be taken under the same name by another object.
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(NamedLockTest, DestroyedHolderFreesTheLock)
{
    {
        NamedLock holder("QuilloryAMAM2020E");
        ASSERT_TRUE(holder.tryAcquire());
    }
    NamedLock next("QuilloryAMAM2020E");
    EXPECT_TRUE(next.tryAcquire());
}

TEST_F(NamedLockTest, AnyNameStaysInsideTheRuntimeFolder)
{
    // Relative climbs, an absolute path, a bare ".." and a non-ASCII name must all turn into lock
    // files inside the folder.
    const QString names[] = {"../escape", "/abs/path", "..", "a/../../b", QString::fromUtf8("笔记 lock")};
    for (const QString& name : names) {
        NamedLock lock(name);
        EXPECT_TRUE(lock.tryAcquire()) << name.toStdString();
    }
    const QStringList entries = QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // One entry per name: five names give five distinct files, none shared.
    EXPECT_EQ(entries.size(), std::size(names));
    for (const QString& e : entries)
        EXPECT_TRUE(e.startsWith("mutex-") && e.endsWith(".lock")) << e.toStdString();
    QDir up(runtime.path());
    up.cdUp();
    EXPECT_FALSE(QFile::exists(up.filePath("escape")));
}

TEST_F(NamedLockTest, WithoutRuntimeFolderTheLockFailsAsAnError)
{
    QTemporaryDir base;
    // The runtime variable is pointed at a symbolic link to a usable folder. A link is refused, so
    // tryAcquire fails and failed() is set. RuntimeFolder's destructor restores the variable
    // afterwards.
    ASSERT_TRUE(QFile::link(runtime.path(), base.filePath("link")));
    qputenv("QUILLORY_RUNTIME_DIR", QFile::encodeName(base.filePath("link")));
    NamedLock lock("QuilloryAMAM2020E");
    EXPECT_FALSE(lock.tryAcquire());
    EXPECT_TRUE(lock.failed());
}

TEST_F(NamedLockTest, HeldByAnotherProcessUntilItIsKilled)
{
    auto peer = ipctest::startPeer({"lock", "QuilloryAMAM2020E"}, runtime.path(), "locked");
    ASSERT_TRUE(peer->output().contains("locked")) << peer->output().toStdString();

    NamedLock lock("QuilloryAMAM2020E");
    EXPECT_FALSE(lock.tryAcquire());
    EXPECT_FALSE(lock.failed());

    // QProcess::kill sends SIGKILL on Unix, so the peer cannot release anything itself. The lock
    // must be freed by its death alone.
    peer->process().kill(); // no chance to clean up
    ASSERT_TRUE(peer->waitForExit(10000));
    EXPECT_TRUE(lock.tryAcquire());
}

TEST_F(NamedLockTest, AnotherProcessSeesOurLock)
{
    NamedLock lock("[OrvaneSoftUp32]");
    ASSERT_TRUE(lock.tryAcquire());
    // An empty expected text means startPeer does not wait. The test instead waits for the peer to
    // exit, which is expected to print "busy" and exit with code 1.
    auto peer = ipctest::startPeer({"lock", "[OrvaneSoftUp32]"}, runtime.path(), QString());
    ASSERT_TRUE(peer->waitForExit(10000));
    EXPECT_TRUE(peer->output().contains("busy")) << peer->output().toStdString();
    EXPECT_EQ(peer->exitCode(), 1);
}
