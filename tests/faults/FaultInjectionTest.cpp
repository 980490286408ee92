// Every kind of save, run once for each file-system call it makes with that one call failing: the save
// reports the failure, no file is left torn, no temporary file stays behind, and the old file stays byte
// for byte, also when only the folder sync after the rename failed. A save of two files that reports
// failure leaves both as they were. A full disk (ENOSPC, or a short write and
// then ENOSPC) fails every kind of save with the system's reason and keeps the old files. So does a disk
// that stays full for a save of two files and for an import, which must put back what they replaced
// without room for it; a disk that turns read-only leaves every note an import's tree file names with its page,
// and a deletion that fails on it names every file it could not put back and keeps its checks, by which
// the next start leaves each of its notes whole or gone. A start that makes the catalogue anew, with any one
// call failing, leaves a library whose deletion was under way to the next start whole.
#include "platform/core/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <map>

namespace {

using Files = std::map<QString, QByteArray>;

struct SaveRun {
    int exitCode = -1;
    QString errors;
    std::map<QString, long> counts; // calls seen per kind, and "fired"
};

// The calls the shim fails; the last three sync the folder after the rename.
const QStringList kCalls = {"open", "write", "fdatasync", "close", "rename", "opendir", "fsync", "closedir"};
bool afterRename(const QString& call) { return call == "opendir" || call == "fsync" || call == "closedir"; }

class Folder {
public:
    Folder()
    {
        QDir().mkpath(m_dir.filePath("QYSystem/KuData/BuData"));
        QDir().mkpath(m_dir.filePath("QYSystem/Language"));
    }
    QString path() const { return m_dir.path(); }

    Files files() const
    {
        Files out;
        QDirIterator it(path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            out[QDir(path()).relativeFilePath(p)] = f.open(QIODevice::ReadOnly) ? f.readAll() : "<unreadable>";
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
};

// How the failing call fails: with EIO, with ENOSPC, or (writes) short and then ENOSPC; StaysFull: with
// ENOSPC, as every later write does; TurnsReadOnly: with EROFS, as every later write and rename does.
enum class Fault { Io, NoSpace, ShortWrite, StaysFull, TurnsReadOnly };

SaveRun runSaver(const QString& kind, const Folder& folder, const QString& phase, const QString& call = {}, long nth = 0,
                 Fault fault = Fault::Io, const QString& heal = {})
{
    QTemporaryDir logDir;
    const QString log = logDir.filePath("calls");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (phase == "new") {
        env.insert("LD_PRELOAD", QY_FAULT_SHIM);
        env.insert("QY_FAULT_DIR", folder.path());
        env.insert("QY_FAULT_CALL", call);
        env.insert("QY_FAULT_NTH", QString::number(nth));
        env.insert("QY_FAULT_LOG", log);
        if (fault == Fault::NoSpace || fault == Fault::StaysFull)
            env.insert("QY_FAULT_ERRNO", QString::number(ENOSPC));
        if (fault == Fault::ShortWrite)
            env.insert("QY_FAULT_SHORT", "1");
        if (fault == Fault::StaysFull)
            env.insert("QY_FAULT_THEN", "write");
        if (fault == Fault::TurnsReadOnly) {
            env.insert("QY_FAULT_ERRNO", QString::number(EROFS));
            env.insert("QY_FAULT_THEN", "write,rename");
        }
        if (!heal.isEmpty())
            env.insert("QY_FAULT_HEAL", heal);
    }
    p.setProcessEnvironment(env);
    p.start(QY_FAULT_SAVER, {kind, folder.path(), phase});
    SaveRun run;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = p.exitCode();
    run.errors = QString::fromUtf8(p.readAllStandardError()) + QString::fromUtf8(p.readAllStandardOutput());
    QFile f(log);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                run.counts[QString::fromLatin1(parts[0])] = parts[1].toLong();
        }
    }
    return run;
}

// "<file> old|new|damaged|missing" of each file of the kind, by the program's own readers.
std::map<QString, QString> states(const QString& kind, const Folder& folder)
{
    QProcess p;
    p.start(QY_FAULT_SAVER, {kind, folder.path(), "check"});
    p.waitForFinished(60000);
    std::map<QString, QString> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            out[QString::fromLatin1(parts[0])] = QString::fromLatin1(parts[1]);
    }
    return out;
}

bool isTemporary(const QString& relativePath)
{
    const QString name = QFileInfo(relativePath).fileName();
    return platform::isAtomicTempName(name) || name.endsWith(".tmp") || name.endsWith(".merged");
}

bool isTwoFileSave(const QString& kind) { return kind == "note" || kind == "tree"; }

long g_faults = 0;
long g_reported = 0;

class FaultInjection : public ::testing::TestWithParam<const char*> {
protected:
    // A folder holding the old content of the kind.
    std::unique_ptr<Folder> prepared()
    {
        auto folder = std::make_unique<Folder>();
        const SaveRun old = runSaver(kind(), *folder, "old");
        EXPECT_EQ(old.exitCode, 0) << old.errors.toStdString();
        return folder;
    }
    QString kind() const { return QString::fromLatin1(GetParam()); }
};

TEST_P(FaultInjection, EveryFailedCallIsAFailedSaveThatKeepsTheOldFile)
{
    // A clean save: it writes, syncs the data, closes, renames and syncs the folder.
    const auto clean = prepared();
    const SaveRun counted = runSaver(kind(), *clean, "new");
    ASSERT_EQ(counted.exitCode, 0) << counted.errors.toStdString();
    for (const QString& call : kCalls)
        EXPECT_GT(counted.counts.at(call), 0) << call.toStdString();
    for (const auto& [file, state] : states(kind(), *clean)) {
        if (kind() == "merge" && file == "pending")
            EXPECT_EQ(state, "missing"); // merged, then removed
        else
            EXPECT_EQ(state, "new") << file.toStdString();
    }

    for (const QString& call : kCalls) {
        for (long nth = 1; nth <= counted.counts.at(call); ++nth) {
            SCOPED_TRACE(QStringLiteral("%1 #%2").arg(call).arg(nth).toStdString());
            const auto folder = prepared();
            const Files before = folder->files();
            const SaveRun run = runSaver(kind(), *folder, "new", call, nth);
            ASSERT_EQ(run.counts.at("fired"), 1);
            ++g_faults;

            const auto now = states(kind(), *folder);
            const Files after = folder->files();
            for (const auto& [file, bytes] : after)
                EXPECT_FALSE(isTemporary(file)) << "left behind: " << file.toStdString();
            for (const auto& [file, state] : now) {
                const bool merged = kind() == "merge" && file == "pending" && state == "missing";
                EXPECT_TRUE(state == "old" || state == "new" || merged) << file.toStdString() << " is " << state.toStdString();
            }
            for (const auto& [file, bytes] : before)
                EXPECT_TRUE(after.count(file)) << file.toStdString() << " is gone";
            // A failed save of one file leaves the folder byte for byte as it was, also when only the
            // folder sync after its rename failed.
            if (now.size() == 1) {
                EXPECT_TRUE(after == before) << "the folder changed";
            }

            if (kind() == "merge") {
                // A pending text goes only once its archive holds it; success means the archive holds it.
                if (now.at("pending") == "missing" || run.exitCode == 0) {
                    EXPECT_EQ(now.at("textarchive"), "new");
                }
                EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.errors.toStdString();
                if (run.exitCode != 0)
                    ++g_reported;
                continue;
            }
            // Saves that put back what they replaced: a reported failure leaves every file as it was,
            // also when only a folder sync after a rename failed.
            if (run.exitCode == 1 && (kind() == "binmove" || kind() == "binrestore")) {
                for (const auto& [file, state] : now)
                    EXPECT_EQ(state, "old") << file.toStdString() << " replaced although the save failed";
            }
            EXPECT_EQ(run.exitCode, 1) << "reported as saved";
            if (run.exitCode == 1)
                ++g_reported;
            // A two-file save that reports failure has put back what it replaced, whatever call failed.
            if (isTwoFileSave(kind()) && run.exitCode == 1) {
                for (const auto& [file, state] : now)
                    EXPECT_EQ(state, "old") << file.toStdString() << " changed by a failed save";
                EXPECT_TRUE(after == before) << "the folder changed";
            }
            if (!afterRename(call)) {
                bool anyOld = false;
                for (const auto& [file, state] : now)
                    anyOld = anyOld || state == "old";
                EXPECT_TRUE(anyOld) << "every file replaced although the save failed";
            }
        }
    }
}

TEST_P(FaultInjection, AFullDiskFailsTheSaveWithItsReasonAndKeepsTheOldFiles)
{
    const auto clean = prepared();
    const SaveRun counted = runSaver(kind(), *clean, "new");
    ASSERT_EQ(counted.exitCode, 0) << counted.errors.toStdString();
    for (const Fault fault : {Fault::NoSpace, Fault::ShortWrite}) {
        for (long nth = 1; nth <= counted.counts.at("write"); ++nth) {
            SCOPED_TRACE(QStringLiteral("%1 write #%2").arg(fault == Fault::NoSpace ? "ENOSPC" : "short").arg(nth).toStdString());
            const auto folder = prepared();
            const Files before = folder->files();
            const SaveRun run = runSaver(kind(), *folder, "new", "write", nth, fault);
            ASSERT_EQ(run.counts.at("fired"), 1);
            ++g_faults;
            const Files after = folder->files();
            for (const auto& [file, bytes] : after)
                EXPECT_FALSE(isTemporary(file)) << "left behind: " << file.toStdString();
            const auto now = states(kind(), *folder);
            if (kind() == "merge") {
                // The pass keeps the pending text until its archive holds it.
                EXPECT_TRUE(now.at("pending") != "missing" || now.at("textarchive") == "new");
                EXPECT_NE(now.at("textarchive"), "damaged");
                continue;
            }
            EXPECT_EQ(run.exitCode, 1) << "reported as saved";
            if (run.exitCode == 1)
                ++g_reported;
            EXPECT_TRUE(after == before) << "the folder changed";
            EXPECT_TRUE(run.errors.contains(QString::fromUtf8("磁盘空间不足"))) << run.errors.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfSave, FaultInjection,
                         ::testing::Values("note", "tree", "catalogue", "settings", "firstsettings", "textarchive",
                                           "merge", "binmove", "binrestore"));

// The saves that replace one file and then another, and the import (tree file, then catalogue).
class LastingFaultInjection : public FaultInjection {};

TEST_P(LastingFaultInjection, ADiskThatStaysFullFailsTheSaveAndPutsBackWhatItReplaced)
{
    const auto clean = prepared();
    const SaveRun counted = runSaver(kind(), *clean, "new");
    ASSERT_EQ(counted.exitCode, 0) << counted.errors.toStdString();
    for (long nth = 1; nth <= counted.counts.at("write"); ++nth) {
        SCOPED_TRACE(QStringLiteral("full from write #%1").arg(nth).toStdString());
        const auto folder = prepared();
        const Files before = folder->files();
        const SaveRun run = runSaver(kind(), *folder, "new", "write", nth, Fault::StaysFull);
        ASSERT_EQ(run.counts.at("fired"), 1);
        ++g_faults;
        EXPECT_EQ(run.exitCode, 1) << "reported as saved";
        if (run.exitCode == 1)
            ++g_reported;
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8("磁盘空间不足"))) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QString::fromUtf8("未能恢复原样"))) << run.errors.toStdString();
        for (const auto& [file, state] : states(kind(), *folder))
            EXPECT_EQ(state, "old") << file.toStdString();
        EXPECT_TRUE(folder->files() == before) << "the folder changed";
    }
}

INSTANTIATE_TEST_SUITE_P(TwoFileSaves, LastingFaultInjection,
                         ::testing::Values("note", "tree", "binmove", "binrestore", "import", "bindelete", "libdelete"));

TEST(ImportFaultInjection, ADiskTurnedReadOnlyLeavesEveryNoteTheTreeFileNamesWithItsPage)
{
    // Where the put-back cannot rename either, the tree file may stay new: the notes it names stay whole.
    Folder clean;
    ASSERT_EQ(runSaver("import", clean, "old").exitCode, 0);
    const SaveRun counted = runSaver("import", clean, "new");
    ASSERT_EQ(counted.exitCode, 0) << counted.errors.toStdString();
    for (long nth = 1; nth <= counted.counts.at("write"); ++nth) {
        SCOPED_TRACE(QStringLiteral("read-only from write #%1").arg(nth).toStdString());
        Folder folder;
        ASSERT_EQ(runSaver("import", folder, "old").exitCode, 0);
        const SaveRun run = runSaver("import", folder, "new", "write", nth, Fault::TurnsReadOnly);
        ASSERT_EQ(run.counts.at("fired"), 1);
        ++g_faults;
        EXPECT_EQ(run.exitCode, 1) << "reported as saved";
        const auto now = states("import", folder);
        EXPECT_EQ(now.at("pages").toStdString(), now.at("tree").toStdString()) << "a note the tree file names lost its page";
        for (const auto& [file, bytes] : folder.files())
            EXPECT_FALSE(isTemporary(file)) << "left behind: " << file.toStdString();
    }
}

// A retitle on a disk that turns read-only fails and says so; tried again once the disk is writable, in the
// same run or in a later one, it stores the title in the tree file and the catalogue's slice both.
TEST(RetitleFaultInjection, ARetryOnceTheDiskIsWritableAgainSavesBothFiles)
{
    Folder clean;
    ASSERT_EQ(runSaver("retitle", clean, "old").exitCode, 0);
    const SaveRun counted = runSaver("retitle", clean, "new");
    ASSERT_EQ(counted.exitCode, 0) << counted.errors.toStdString();
    for (const bool sameRun : {true, false}) {
        for (long nth = 1; nth <= counted.counts.at("write"); ++nth) {
            SCOPED_TRACE(QStringLiteral("%1, read-only from write #%2").arg(sameRun ? "same run" : "later run").arg(nth).toStdString());
            Folder folder;
            ASSERT_EQ(runSaver("retitle", folder, "old").exitCode, 0);
            QTemporaryDir healDir;
            const QString heal = sameRun ? healDir.filePath("writable") : QString();
            const SaveRun run = runSaver("retitle", folder, "new", "write", nth, Fault::TurnsReadOnly, heal);
            ASSERT_EQ(run.counts.at("fired"), 1);
            ++g_faults;
            if (!sameRun) {
                ASSERT_EQ(run.exitCode, 1) << "reported as saved";
                const SaveRun retry = runSaver("retitle", folder, "new");
                ASSERT_EQ(retry.exitCode, 0) << retry.errors.toStdString();
            } else {
                ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
            }
            const auto now = states("retitle", folder);
            EXPECT_EQ(now.at("tree").toStdString(), "new");
            EXPECT_EQ(now.at("catalogue").toStdString(), "new");
        }
    }
}

// The first library of a start that finds no catalogue, in a folder where a library deletion was killed
// before its catalogue save: with any one of its calls failing, the start either makes no catalogue or
// makes it only once the deletion is marked undecided; the next start then keeps the library whole.
TEST(CatalogueMadeAnewFaultInjection, TheNextStartKeepsTheLibraryWhoseDeletionWasUnderWay)
{
    Folder clean;
    ASSERT_EQ(runSaver("newcatalogue", clean, "old").exitCode, 0);
    const SaveRun counted = runSaver("newcatalogue", clean, "new");
    ASSERT_EQ(counted.exitCode, 0) << counted.errors.toStdString();
    auto keptWhole = [](const std::map<QString, QString>& now) {
        EXPECT_EQ(now.at("tree").toStdString(), "old");
        EXPECT_EQ(now.at("pages").toStdString(), "old") << "a note of the library lost its page";
        EXPECT_EQ(now.at("check").toStdString(), "new");
    };
    ASSERT_EQ(runSaver("newcatalogue", clean, "nextstart").exitCode, 0);
    keptWhole(states("newcatalogue", clean));
    for (const QString& call : kCalls) {
        for (long nth = 1; nth <= counted.counts.at(call); ++nth) {
            SCOPED_TRACE(QStringLiteral("%1 #%2").arg(call).arg(nth).toStdString());
            Folder folder;
            ASSERT_EQ(runSaver("newcatalogue", folder, "old").exitCode, 0);
            const SaveRun run = runSaver("newcatalogue", folder, "new", call, nth);
            ASSERT_EQ(run.counts.at("fired"), 1);
            ++g_faults;
            const auto now = states("newcatalogue", folder);
            if (now.at("catalogue") != "missing") {
                EXPECT_EQ(now.at("check").toStdString(), "new") << "a catalogue made before the deletion was marked";
            }
            const SaveRun next = runSaver("newcatalogue", folder, "nextstart");
            ASSERT_EQ(next.exitCode, 0) << next.errors.toStdString();
            keptWhole(states("newcatalogue", folder));
        }
    }
}

class DeletionFaultInjection : public FaultInjection {};

bool isCheck(const QString& relativePath) { return relativePath.endsWith(".check"); }

TEST_P(DeletionFaultInjection, ADiskTurnedReadOnlyIsReportedWithEveryFileThatCouldNotBePutBack)
{
    // The bin's deletion writes checks, replaces the library's tree file and the catalogue, then saves the
    // bin; the library's deletion writes checks, the catalogue, the bin, then deletes the library's files.
    // The disk turns read-only at one open, write or rename. Where the put-back cannot rename either, a file
    // may stay changed: the report then names each such file and does not say that things stayed as they
    // were, and the deletion's checks stay, so that the next start settles it by what the files hold: after
    // it, the note (or the library) is either whole in every file or gone from all of them, and no check is
    // left.
    Folder clean;
    ASSERT_EQ(runSaver(kind(), clean, "old").exitCode, 0);
    const SaveRun counted = runSaver(kind(), clean, "new");
    ASSERT_EQ(counted.exitCode, 0) << counted.errors.toStdString();
    int changedAndReported = 0;
    for (const QString call : {"open", "write", "rename"}) {
        for (long nth = 1; nth <= counted.counts.at(call); ++nth) {
            SCOPED_TRACE(QStringLiteral("read-only from %1 #%2").arg(call).arg(nth).toStdString());
            Folder folder;
            ASSERT_EQ(runSaver(kind(), folder, "old").exitCode, 0);
            const Files before = folder.files();
            const SaveRun run = runSaver(kind(), folder, "new", call, nth, Fault::TurnsReadOnly);
            ASSERT_EQ(run.counts.at("fired"), 1);
            ++g_faults;
            if (run.exitCode == 1) {
                ++g_reported;
                const Files after = folder.files();
                QStringList changed;
                for (const auto& [file, bytes] : after)
                    if (!isTemporary(file) && !isCheck(file) && (!before.count(file) || before.at(file) != bytes))
                        changed << file;
                for (const auto& [file, bytes] : before)
                    if (!after.count(file))
                        changed << file;
                if (!changed.isEmpty()) {
                    ++changedAndReported;
                    EXPECT_FALSE(run.errors.contains(QString::fromUtf8("保持原样"))) << run.errors.toStdString();
                    for (const QString& file : changed)
                        EXPECT_TRUE(run.errors.contains(QFileInfo(file).fileName()))
                            << file.toStdString() << " changed and not named: " << run.errors.toStdString();
                }
            }
            const SaveRun next = runSaver(kind(), folder, "start");
            ASSERT_EQ(next.exitCode, 0) << next.errors.toStdString();
            const auto now = states(kind(), folder);
            const QStringList agree = kind() == "bindelete" ? QStringList{"bin", "page", "text"}
                                                            : QStringList{"bin", "catalogue", "page"};
            for (const QString& file : agree)
                EXPECT_EQ(now.at(file).toStdString(), now.at("tree").toStdString())
                    << file.toStdString() << " after the next start";
            for (const auto& [file, bytes] : folder.files())
                EXPECT_FALSE(isCheck(file)) << file.toStdString() << " left after the next start";
        }
    }
    EXPECT_GT(changedAndReported, 0) << "no fault left a file changed: the case is not reached";
}

INSTANTIATE_TEST_SUITE_P(Deletions, DeletionFaultInjection, ::testing::Values("bindelete", "libdelete"));

class Figures : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::cout << "fault injection: " << g_faults << " faults injected, " << g_reported
                  << " reported as failed saves\n";
    }
};
const auto* const g_figures = ::testing::AddGlobalTestEnvironment(new Figures);

} // namespace
