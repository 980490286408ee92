// The note-book closed while its merge pass is held up by a disk that does not answer (the shim stalls
// the data sync of the text archive's new file): the close ends a few seconds after it was asked, while
// the disk is still stalled, and frees the per-user lock. The old archive stays whole and every pending
// text stays as it was; the next start shows its window and merges them.
#include "support/ProgramFolder.h"
#include "support/ProgramRun.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/LaunchTimeCode.h"
#include "platform/ipc/WindowRegistry.h"
#include "search/MergePass.h"
#include "search/TextArchive.h"
#include "storage/CatalogueFile.h"
#include "storage/PendingTextFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using qytest::waitFor;

namespace {

constexpr char kWindowClass[] = "TZI2020Main";
constexpr int kStartMs = 60000;
// The close's own waits (a note window being opened, the saves) end within this; the stall lasts longer.
constexpr int kCloseMs = 90000;
constexpr int kStallSeconds = 600;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using Files = std::map<QString, QByteArray>;

Files pendingTexts(const QString& folder)
{
    Files files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.BUN")}, QDir::Files))
        files[name] = readAll(folder + name);
    return files;
}

QStringList temporaries(const QString& folder)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (platform::isAtomicTempName(name) || name.endsWith(QStringLiteral(".tmp")))
            names << name;
    return names;
}

QString noteId(int n) { return QStringLiteral("2026040400000000%1").arg(n, 2, 10, QLatin1Char('0')); }

class CloseStall : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(marks.isValid());
        qputenv("QUILLORY_RUNTIME_DIR", runtime.path().toLocal8Bit());
        env = qytest::testEnvironment(runtime.path());
        // The note-book alone: the updater plays no part here.
        ASSERT_TRUE(folder.installPrograms(false));
    }
    void TearDown() override { qunsetenv("QUILLORY_RUNTIME_DIR"); }

    std::unique_ptr<qytest::ProgramRun> start(const QProcessEnvironment& with)
    {
        return std::make_unique<qytest::ProgramRun>(folder.file("quillory"), QStringList{platform::LaunchTimeCode()},
                                                     folder.path(), with);
    }

    QTemporaryDir runtime;
    QTemporaryDir marks;
    QProcessEnvironment env;
    qytest::ProgramFolder folder;
};

TEST_F(CloseStall, TheCloseEndsWithoutAStalledMergePassAndTheNextStartMergesItsTexts)
{
    const QString backup = folder.file("QYSystem/KuData/BuData/");
    const QString catalogue = folder.file("QYSystem/KuData/206914691112923006.KUU");
    {
        // The first start makes a library.
        auto first = start(env);
        ASSERT_TRUE(waitFor([&] { return platform::findWindow(kWindowClass); }, kStartMs)) << first->output().toStdString();
        ASSERT_TRUE(waitFor([&] { return QFileInfo(catalogue).size() > 0; }, kStartMs));
        first->process().terminate();
        ASSERT_TRUE(first->waitForExit(kCloseMs)) << first->output().toStdString();
    }
    const std::optional<storage::Catalogue> libraries = storage::CatalogueFile::load(catalogue);
    ASSERT_TRUE(libraries && libraries->libraryCount() > 0);
    const QString library = libraries->libraryId(0);

    // An archive from an earlier pass, and texts saved since then.
    for (int n = 0; n < 3; ++n)
        storage::PendingTextFile::write(backup + library + u'-' + noteId(n) + ".BUN", "old text " + QByteArray::number(n));
    ASSERT_TRUE(search::MergePass(backup, [] { return false; }).run().problems.isEmpty());
    const QString archive = search::TextArchive::path(backup, library);
    const QByteArray oldArchive = readAll(archive);
    ASSERT_FALSE(oldArchive.isEmpty());
    for (int n = 0; n < 3; ++n)
        storage::PendingTextFile::write(backup + library + u'-' + noteId(n) + ".BUN", "new text " + QByteArray::number(n));
    const Files pending = pendingTexts(backup);
    ASSERT_EQ(pending.size(), 3u);

    // The start's first pass writes the archive anew; its data sync does not return for ten minutes.
    const QString mark = marks.filePath("stall");
    QProcessEnvironment stalled = env;
    stalled.insert("LD_PRELOAD", QStringLiteral(QY_FAULT_SHIM));
    stalled.insert("QY_FAULT_DIR", backup);
    stalled.insert("QY_FAULT_NAME", ".BUU");
    stalled.insert("QY_FAULT_CALL", "fdatasync");
    stalled.insert("QY_FAULT_NTH", "1");
    stalled.insert("QY_FAULT_STALL", QString::number(kStallSeconds));
    stalled.insert("QY_FAULT_MARK", mark);
    {
        auto run = start(stalled);
        ASSERT_TRUE(waitFor([&] { return platform::findWindow(kWindowClass); }, kStartMs)) << run->output().toStdString();
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(mark + ".begun"); }, kStartMs)) << run->output().toStdString();
        run->process().terminate(); // SIGTERM: the normal close
        ASSERT_TRUE(run->waitForExit(kCloseMs)) << run->output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(mark + ".over")); // it did not wait for the disk
        EXPECT_EQ(run->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->exitCode(), 0);
        EXPECT_TRUE(run->output().contains(QStringLiteral("未能停止"))) << run->output().toStdString();
    }
    // The old archive reads whole, and the texts wait for the next pass as they were.
    EXPECT_EQ(readAll(archive), oldArchive);
    const search::TextArchiveLoad load = search::TextArchive::load(archive);
    ASSERT_EQ(load.status, search::TextArchive::Status::Loaded) << load.message.toStdString();
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(load.archive.bundle.contains("old text " + QByteArray::number(n))) << load.archive.bundle.toStdString();
    EXPECT_EQ(pendingTexts(backup), pending);

    // The lock is free: the next start shows its window, merges the texts and removes the temporary file.
    auto next = start(env);
    ASSERT_TRUE(waitFor([&] { return platform::findWindow(kWindowClass); }, kStartMs)) << next->output().toStdString();
    ASSERT_TRUE(waitFor([&] { return pendingTexts(backup).empty(); }, kStartMs)) << next->output().toStdString();
    const search::TextArchiveLoad merged = search::TextArchive::load(archive);
    ASSERT_EQ(merged.status, search::TextArchive::Status::Loaded) << merged.message.toStdString();
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(merged.archive.bundle.contains("new text " + QByteArray::number(n))) << merged.archive.bundle.toStdString();
    EXPECT_FALSE(merged.archive.bundle.contains("old text"));
    EXPECT_EQ(temporaries(backup), QStringList());
    next->process().terminate();
    ASSERT_TRUE(next->waitForExit(kCloseMs)) << next->output().toStdString();
    EXPECT_EQ(next->exitCode(), 0);
}

} // namespace
