// Closing the running note-book: notice, close request, bounded wait, and only then termination.
#include "UpdaterFixture.h"
#include "updater/NoteBookCloser.h"
#include "updater/UpdaterSteps.h"
#include "updater_support/FakeNoteBookLog.h"

#include <QDir>
#include <QFile>

namespace updatertest {
namespace {

class NoteBookCloserTest : public UpdaterFixture {
protected:
    // Runs one close of the TZI2020Main window's note-book with waitMs as the bounded wait before
    // termination; the callback given to NoteBookCloser does nothing.
    void close(int waitMs)
    {
        const updater::UpdaterContext ctx = context(QStringList());
        updater::UpdaterSteps steps(ctx, view);
        updater::NoteBookCloser(steps, [] {}).close("TZI2020Main", noteBook(), waitMs);
    }
};

TEST_F(NoteBookCloserTest, ANoteBookThatClosesIsNeverTerminated)
{
    QProcess* p = startNoteBook();
    close(5000);
    ASSERT_TRUE(finished(p));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    // The notice (copydata) comes before the close request, and the fake logs its own exit.
    EXPECT_EQ(qytest::fakeKinds(fakeLog()), (QStringList{"start", "argv", "ready", "copydata", "close", "exit"}));
}

TEST_F(NoteBookCloserTest, ANoteBookThatStaysIsTerminatedAfterTheCloseRequest)
{
    // With ignoreClose the fake stays after the close request, so the short wait runs out.
    QProcess* p = startNoteBook({}, /*ignoreClose=*/true);
    close(300);
    ASSERT_TRUE(finished(p));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit); // ended by a signal, not by itself
    // No exit record: the fake was killed before it could log one.
    EXPECT_EQ(qytest::fakeKinds(fakeLog()), (QStringList{"start", "argv", "ready", "copydata", "close"}));
}

TEST_F(NoteBookCloserTest, OnlyTheNoteBookOfThisFolderCounts)
{
    // Another installation's note-book, under another window class, is not this one's.
    const QString otherFolder = prog() + "/../other";
    QDir().mkpath(otherFolder);
    ASSERT_TRUE(QFile::copy(noteBook(), otherFolder + "/quillory"));
    QFile::setPermissions(otherFolder + "/quillory", QFile::permissions(noteBook()));
    // Set only around this start, so the second note-book keeps the default class.
    qputenv("FAKE_NOTEBOOK_CLASS", "OtherInstall");
    QProcess* other = startNoteBook(otherFolder + "/quillory");
    qunsetenv("FAKE_NOTEBOOK_CLASS");
    QProcess* mine = startNoteBook({}, /*ignoreClose=*/true);

    // Only the note-book started from this folder's program path is listed, not the copy in the
    // other folder.
    EXPECT_EQ(updater::NoteBookCloser::noteBookProcesses(noteBook()), QList<qint64>{mine->processId()});
    close(300);
    ASSERT_TRUE(finished(mine));
    EXPECT_EQ(other->state(), QProcess::Running);
}

TEST_F(NoteBookCloserTest, NoWindowNoAction)
{
    // Without the main window class the closer sends no notice and terminates nothing, as the 500
    // ms wait below confirms.
    qputenv("FAKE_NOTEBOOK_CLASS", "NotTheMainWindow");
    QProcess* p = startNoteBook();
    qunsetenv("FAKE_NOTEBOOK_CLASS");
    close(300);
    EXPECT_FALSE(p->waitForFinished(500));
    EXPECT_EQ(p->state(), QProcess::Running);
    EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "copydata").isEmpty());
}

} // namespace
} // namespace updatertest
