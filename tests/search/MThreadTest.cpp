// The worker: passes on their own thread, one at a time; a start during a pass becomes one more pass.
#include "SearchFixtures.h"

#include "platform/core/Component.h"
#include "search/MThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace searchtest;

namespace {

struct HookReset {
    ~HookReset() { search::setMThreadListedHook({}); }
};

} // namespace

TEST(MThread, AStartDuringAPassFoldsIntoARerunAndEveryFileIsMerged)
{
    HookReset reset;
    BackupFolder folder;
    folder.writePending(kLibA, kNote1, "first");

    QSemaphore listed;
    QSemaphore goOn;
    std::atomic<int> calls{0};
    std::atomic<bool> onWorker{true};
    QStringList firstListing;
    search::setMThreadListedHook([&](const QStringList& files) {
        if (QThread::currentThread()->objectName() != "Thread1" || QThread::currentThread() == QCoreApplication::instance()->thread())
            onWorker = false;
        if (++calls == 1) {
            firstListing = files;
            listed.release();
            goOn.acquire();
        }
    });

    const int before = search::MThreadPassCount();
    search::StartMThread(folder.dir());
    listed.acquire(); // the first pass has listed its files and waits
    folder.writePending(kLibA, kNote2, "second");
    search::StartMThread(folder.dir());
    search::StartMThread(folder.dir()); // several starts fold into one rerun
    EXPECT_TRUE(search::MThreadBusy());
    goOn.release();
    search::JoinMThread();

    EXPECT_FALSE(search::MThreadBusy());
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(firstListing, QStringList({folder.pendingPath(kLibA, kNote1)}));
    EXPECT_EQ(search::MThreadPassCount() - before, 2);
    EXPECT_EQ(folder.readArchive(kLibA).bundle, "first\r\nsecond\r\n");
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU"}));

    // The worker runs again for a later start.
    folder.writePending(kLibA, kNote1, "");
    search::StartMThread(folder.dir());
    search::JoinMThread();
    EXPECT_EQ(folder.readArchive(kLibA).bundle, "second\r\n");
}

TEST(MThread, NoPassRunsWhileClosingAndThePendingFilesStay)
{
    BackupFolder folder;
    folder.writePending(kLibA, kNote1, "kept");
    search::SetClosing(true);
    search::StartMThread(folder.dir());
    search::JoinMThread();
    search::SetClosing(false);
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + "-" + kNote1 + ".BUN"}));

    search::StartMThread(folder.dir()); // the next run merges them
    search::JoinMThread();
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU"}));
}

TEST(MThread, TheClosingFlagFollowsTheTagOfEXEClose)
{
    QObject exeClose;
    exeClose.setObjectName("EXEClose");
    search::watchClosingFlag(&exeClose);
    search::watchClosingFlag(&exeClose); // once is enough
    EXPECT_FALSE(search::IsClosing());
    platform::setTag(&exeClose, 100);
    EXPECT_TRUE(search::IsClosing());
    platform::setTag(&exeClose, 0);
    EXPECT_FALSE(search::IsClosing());
    platform::setTag(&exeClose, 100);
    EXPECT_TRUE(search::IsClosing());
    platform::setTag(&exeClose, 0);
}

// A close asks the pass to stop and waits a bounded time: a pass held up inside a file is left running,
// and what it had not written stays pending; a pass that can go on stops before its next file.
TEST(MThread, AStopWaitsAtMostItsLimitAndThePendingFilesStay)
{
    struct Reset {
        ~Reset() { search::setMThreadMergedHook({}); }
    } reset;
    BackupFolder folder;
    folder.writePending(kLibA, kNote1, "old");
    search::StartMThread(folder.dir());
    search::JoinMThread();
    const QByteArray oldArchive = fileBytes(folder.archivePath(kLibA));
    folder.writePending(kLibA, kNote1, "first");
    folder.writePending(kLibA, kNote2, "second");
    const QStringList pending = folder.fileNames();

    QSemaphore held;
    QSemaphore release;
    search::setMThreadMergedHook([&](const QString&) {
        held.release();
        release.acquire(); // a file operation that does not return
    });
    search::StartMThread(folder.dir());
    held.acquire();
    EXPECT_FALSE(search::StopMThread(std::chrono::milliseconds(300)));
    EXPECT_TRUE(search::MThreadBusy());
    search::StartMThread(folder.dir()); // asked while stopping: no rerun
    EXPECT_EQ(fileBytes(folder.archivePath(kLibA)), oldArchive);
    EXPECT_EQ(folder.fileNames(), pending);

    release.release(10);
    EXPECT_TRUE(search::StopMThread(std::chrono::seconds(60)));
    EXPECT_FALSE(search::MThreadBusy());
    // It stopped before its next file: the archive is the old one or holds the first text, and every text
    // it does not hold is still pending.
    const QByteArray bundle = folder.readArchive(kLibA).bundle;
    EXPECT_TRUE(bundle == "old\r\n" || bundle == "first\r\n") << bundle.toStdString();
    EXPECT_TRUE(folder.fileNames().contains(kLibA + "-" + kNote2 + ".BUN"));

    // The next start merges them.
    search::setMThreadMergedHook({});
    search::StartMThread(folder.dir());
    search::JoinMThread();
    EXPECT_EQ(folder.readArchive(kLibA).bundle, "first\r\nsecond\r\n");
    EXPECT_EQ(folder.fileNames(), sorted({kLibA + ".BUU"}));
}
