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
