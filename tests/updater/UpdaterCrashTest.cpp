// The built OrvaneSoftUp program installing a package at the note-book's launch, killed at each step by
// which it changes files (every rename, link, removal, folder, open, sync and close) or made to fail at one.
// After a kill the program is started again, as the next launch of the note-book with no package waiting:
// the folder must then be wholly the old version or wholly the new one, with nothing left beside it, and
// the note-book must start. A file the user made after the kill where a new file was still to come stays. A step that fails must be reported with the system's reason and leave the
// folder as it was.
#include "support/ProgramFolder.h"
#include "support/ProgramRun.h"
#include "updater_support/FakeNoteBookLog.h"
#include "updater_support/PackageFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <vector>

using qytest::packageFile;

namespace {

const QByteArray kPassword = "Pm7Tq2Wv8Ry3Hx6Lc4Nb9Gs1F";
const QString kLanguage = QStringLiteral("QYSystem/Language/CN.LNN");
// Every kind of step but the writes of file contents, which come in their hundreds.
const QString kSteps = QStringLiteral("open,fsync,fdatasync,close,rename,link,unlink,mkdir,rmdir");
// The package's one file that has no predecessor, and what a user may put there after a crash.
const QString kNewFile = QStringLiteral("newdir/sub/c.txt");
const QByteArray kUsersFile = "the user's own c";

using Files = QMap<QString, QByteArray>;

// Everything below root but the work folder "Upgrade", hidden files and folders included.
Files folderFiles(const QString& root)
{
    Files out;
    QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = base.relativeFilePath(it.next());
        if (rel == u"Upgrade" || rel.startsWith(u"Upgrade/"))
            continue;
        out.insert(rel, it.fileInfo().isDir() ? QByteArray("<dir>") : qytest::readAll(it.filePath()));
    }
    return out;
}

QStringList differences(const Files& got, const Files& want)
{
    QStringList out;
    for (auto it = got.cbegin(); it != got.cend(); ++it) {
        if (!want.contains(it.key()))
            out << "extra " + it.key();
        else if (want[it.key()] != it.value())
            out << "changed " + it.key();
    }
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        if (!got.contains(it.key()))
            out << "missing " + it.key();
    }
    return out;
}

// One program folder holding version 1.2.0, with the package of version 1.3.0 waiting in "Upgrade".
class Slot {
public:
    Slot()
    {
        QDir().mkpath(prog() + "/QYSystem/Language");
        QDir().mkpath(prog() + "/data");
        QDir().mkpath(outside("rt"));
        for (const auto& [from, to] : {std::pair{qytest::builtProgramsDir() + "/OrvaneSoftUp", QString("OrvaneSoftUp")},
                                       std::pair{qytest::fakeNoteBookProgram(), QString("quillory")}}) {
            QFile::copy(from, prog() + "/" + to);
            QFile::setPermissions(prog() + "/" + to, QFile::permissions(from));
        }
        qytest::writeAll(prog() + "/QYSystem/OrvaneSoftUp.pub", qytest::testPublisherKey().publicPem);
        qytest::writeAll(prog() + "/" + kLanguage, "[UP]\r\nCap=升级程序\r\nUpDon=升级完成\r\n");
        qytest::writeAll(prog() + "/QYSystem/PackageVersion.txt", "1.2.0\n");
        qytest::writeAll(prog() + "/QYSystem/a.txt", "old a");
        qytest::writeAll(prog() + "/data/b.txt", "old b");
        qytest::writeAll(prog() + "/keep.txt", "kept");
    }

    QString prog() const { return m_dir.filePath("prog"); }
    QString outside(const QString& name) const { return m_dir.filePath(name); }
    QString package() const { return prog() + "/Upgrade/QY20.pkq"; }
    QStringList args(bool withPackage = true) const
    {
        return {kLanguage, "1", prog() + "/quillory", withPackage ? package() : prog() + "/Upgrade/none.pkq"};
    }
    bool valid() const { return m_dir.isValid() && QFile::exists(prog() + "/OrvaneSoftUp"); }

    void placePackage(bool withNotes = true) const
    {
        // The note-book's program is replaced too: it must start whatever step the install was killed at.
        QList<platform::PackageSource> members = {
            packageFile("quillory", qytest::readAll(qytest::fakeNoteBookProgram()), 0100755),
            packageFile("QYSystem/a.txt", "new a"),
            packageFile("data/b.txt", "new b"),
            packageFile("newdir/sub/c.txt", "new c"),
            packageFile("emptydir/", {}, 040755),
        };
        if (withNotes)
            members.append(packageFile("xx.txt", "说明"));
        members.append(qytest::versionMember("1.3.0"));
        qytest::makePackage(package(), members, kPassword);
    }
    // The folder as version 1.3.0 leaves it.
    Files newVersion(const Files& old) const
    {
        Files out = old;
        out["QYSystem/a.txt"] = "new a";
        out["data/b.txt"] = "new b";
        out["newdir"] = "<dir>";
        out["newdir/sub"] = "<dir>";
        out["newdir/sub/c.txt"] = "new c";
        out["emptydir"] = "<dir>";
        out["QYSystem/PackageVersion.txt"] = "1.3.0\n";
        return out;
    }

    // The environment of a run; with a step, the shim acts on it ("kill" or an errno number).
    QProcessEnvironment environment(long step = 0, const QString& act = {}, const QString& kinds = kSteps) const
    {
        QProcessEnvironment env = qytest::testEnvironment(outside("rt"));
        env.insert("ORVANESOFTUP_MESSAGE_LOG", outside("boxes.log"));
        env.insert("FAKE_NOTEBOOK_LOG", outside("fake.log"));
        env.insert("FAKE_NOTEBOOK_TIMEOUT_MS", "3000");
        env.insert("QY_STEP_DIR", prog());
        env.insert("QY_STEP_KINDS", kinds);
        env.insert("QY_STEP_LOG", outside("steps.log"));
        env.insert("LD_PRELOAD", QStringLiteral(QY_STEP_SHIM));
        if (step > 0) {
            env.insert("QY_STEP_NTH", QString::number(step));
            env.insert("QY_STEP_ACT", act);
        }
        return env;
    }
    std::unique_ptr<qytest::ProgramRun> start(const QStringList& args, const QProcessEnvironment& env) const
    {
        return std::make_unique<qytest::ProgramRun>(prog() + "/OrvaneSoftUp", args, prog(), env);
    }
    QStringList boxes() const { return QString::fromUtf8(qytest::readAll(outside("boxes.log"))).split('\n', Qt::SkipEmptyParts); }
    int launches() const { return int(qytest::fakeRecords(outside("fake.log"), "argv").size()); }
    QStringList steps() const { return QString::fromUtf8(qytest::readAll(outside("steps.log"))).split('\n', Qt::SkipEmptyParts); }

private:
    QTemporaryDir m_dir;
};

// Runs the program in several folders at once; each ends within timeoutMs.
bool runAll(const std::vector<std::unique_ptr<qytest::ProgramRun>>& runs, int timeoutMs = 60000)
{
    bool ok = true;
    for (const auto& run : runs)
        ok = run->waitForExit(timeoutMs) && ok;
    return ok;
}

// A step's number, kind and path as the shim logged them.
struct Step {
    long n = 0;
    QString kind;
    QString path;
};

QList<Step> parseSteps(const QStringList& lines)
{
    QList<Step> out;
    for (const QString& line : lines) {
        const QStringList f = line.split(' ');
        if (f.size() >= 3)
            out.append({f[0].toLong(), f[1], f.mid(2).join(' ')});
    }
    return out;
}

// The kill points are shared out among a few shards, which run as tests of their own.
constexpr int kShards = 3;

class UpdaterCrashTest : public ::testing::TestWithParam<int> {};

TEST_P(UpdaterCrashTest, KilledAtAnyStepOfAnInstallTheNextStartLeavesTheOldOrTheNewVersionWhole)
{
    // A whole run first: it installs the new version, leaves nothing beside it, and tells the steps.
    Slot whole;
    ASSERT_TRUE(whole.valid());
    const Files oldVersion = folderFiles(whole.prog());
    const Files newVersion = whole.newVersion(oldVersion);
    whole.placePackage();
    {
        const auto run = whole.start(whole.args(), whole.environment());
        ASSERT_TRUE(run->waitForExit(60000));
    }
    EXPECT_TRUE(whole.boxes().isEmpty()) << whole.boxes().join("\n").toStdString();
    EXPECT_EQ(differences(folderFiles(whole.prog()), newVersion).join(", ").toStdString(), "");
    ASSERT_TRUE(qytest::waitForFakeRecord(whole.outside("fake.log"), "argv", 10000));

    // Kill points: every step from the journal on (the commit and its clean-up), and a few of the steps that
    // write the staging folder before it.
    const QList<Step> steps = parseSteps(whole.steps());
    qsizetype commitStart = -1;
    for (qsizetype i = 0; i < steps.size() && commitStart < 0; ++i) {
        if (steps[i].path.contains("journal"))
            commitStart = i;
    }
    ASSERT_GE(commitStart, 3) << whole.steps().join("\n").toStdString();
    QList<long> all = {steps[0].n, steps[commitStart / 2].n, steps[commitStart - 1].n};
    for (qsizetype i = commitStart; i < steps.size(); ++i)
        all.append(steps[i].n);
    QList<long> points;
    for (qsizetype i = GetParam(); i < all.size(); i += kShards)
        points.append(all[i]);
    int renames = 0;
    for (qsizetype i = commitStart; i < steps.size(); ++i)
        renames += steps[i].kind == u"rename" ? 1 : 0;
    EXPECT_GE(renames, 10) << "the commit moves each of the five files twice";

    int oldSeen = 0;
    int newSeen = 0;
    int usersFileKept = 0;
    constexpr int kParallel = 6;
    for (qsizetype first = 0; first < points.size(); first += kParallel) {
        std::vector<std::unique_ptr<Slot>> folders;
        std::vector<std::unique_ptr<qytest::ProgramRun>> runs;
        for (qsizetype i = first; i < qMin(first + kParallel, points.size()); ++i) {
            folders.push_back(std::make_unique<Slot>());
            folders.back()->placePackage();
            runs.push_back(folders.back()->start(folders.back()->args(), folders.back()->environment(points[i], "kill")));
        }
        ASSERT_TRUE(runAll(runs));
        for (const auto& run : runs)
            EXPECT_EQ(run->process().exitStatus(), QProcess::CrashExit) << "not killed";
        runs.clear();
        // Where the new file is neither in its place nor beside it, the user makes a file of that name.
        QList<bool> userFile;
        for (const auto& slot : folders) {
            const QString path = slot->prog() + "/" + kNewFile;
            const bool nothingThere = !QFileInfo::exists(path)
                                      && QDir(QFileInfo(path).path()).entryList({"c.txt.new-*"}, QDir::Files | QDir::Hidden).isEmpty();
            if (nothingThere) {
                QDir().mkpath(QFileInfo(path).path());
                qytest::writeAll(path, kUsersFile);
            }
            userFile.append(nothingThere);
        }
        // Started again: the next launch of the note-book, with no package waiting.
        QList<int> launchesBefore;
        for (const auto& slot : folders) {
            launchesBefore.append(slot->launches());
            QProcessEnvironment env = qytest::testEnvironment(slot->outside("rt"));
            env.insert("ORVANESOFTUP_MESSAGE_LOG", slot->outside("boxes.log"));
            env.insert("FAKE_NOTEBOOK_LOG", slot->outside("fake.log"));
            env.insert("FAKE_NOTEBOOK_TIMEOUT_MS", "3000");
            runs.push_back(slot->start(slot->args(false), env));
        }
        ASSERT_TRUE(runAll(runs));
        for (size_t s = 0; s < folders.size(); ++s) {
            const Slot& slot = *folders[s];
            const long point = points[first + qsizetype(s)];
            SCOPED_TRACE(QString("killed at step %1 (%2)").arg(point).arg(steps.value(point - 1).kind + " " + steps.value(point - 1).path).toStdString());
            const Files now = folderFiles(slot.prog());
            Files oldWithUsersFile = oldVersion;
            if (userFile[qsizetype(s)]) {
                oldWithUsersFile.insert("newdir", "<dir>");
                oldWithUsersFile.insert("newdir/sub", "<dir>");
                oldWithUsersFile.insert(kNewFile, kUsersFile);
                usersFileKept += now.value(kNewFile) == kUsersFile ? 1 : 0;
            }
            const QStringList fromOld = differences(now, oldWithUsersFile);
            const QStringList fromNew = userFile[qsizetype(s)] ? QStringList{"the user's file"} : differences(now, newVersion);
            EXPECT_TRUE(fromOld.isEmpty() || fromNew.isEmpty())
                << "old: " << fromOld.join(", ").toStdString() << "\nnew: " << fromNew.join(", ").toStdString();
            oldSeen += fromOld.isEmpty() ? 1 : 0;
            newSeen += fromNew.isEmpty() ? 1 : 0;
            EXPECT_TRUE(slot.boxes().isEmpty()) << slot.boxes().join("\n").toStdString();
            EXPECT_TRUE(qytest::waitForFakeRecord(slot.outside("fake.log"), "argv", 10000));
            EXPECT_GT(slot.launches(), launchesBefore[qsizetype(s)]) << "the note-book did not start";
        }
    }
    // Kills before the commit marker are undone, kills after it are finished.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
    EXPECT_GT(usersFileKept, 0);
}

// Killed at each step of the commit (each rename among them), with nothing made by anyone else afterwards:
// the next start, which names the same package as the note-book's launch does, undoes or finishes the
// install as its own, also where a new folder had still to move into place, and sets nothing aside. An
// install it finished takes its package with it; one it undid goes in again. Either way the new version
// stands whole, the package is gone and nothing is reported.
TEST_P(UpdaterCrashTest, KilledAtEachStepOfTheCommitTheNextStartTakesTheInstallsNewFoldersAsItsOwn)
{
    Slot whole;
    ASSERT_TRUE(whole.valid());
    const Files oldVersion = folderFiles(whole.prog());
    const Files newVersion = whole.newVersion(oldVersion);
    whole.placePackage();
    ASSERT_TRUE(whole.start(whole.args(), whole.environment())->waitForExit(60000));
    ASSERT_EQ(differences(folderFiles(whole.prog()), newVersion).join(", ").toStdString(), "");
    EXPECT_TRUE(QDir(whole.prog() + "/Upgrade").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    const QList<Step> steps = parseSteps(whole.steps());
    QList<long> commit;
    int renames = 0;
    for (const Step& step : steps) {
        if (commit.isEmpty() && !step.path.contains("journal"))
            continue;
        commit.append(step.n);
        renames += step.kind == u"rename" ? 1 : 0;
    }
    // Among the renames the moves of the new folders "newdir" and "newdir/sub" into place.
    ASSERT_GE(renames, 10) << whole.steps().join("\n").toStdString();
    QList<long> points;
    for (qsizetype i = GetParam(); i < commit.size(); i += kShards)
        points.append(commit[i]);

    constexpr qsizetype kParallel = 6;
    for (qsizetype first = 0; first < points.size(); first += kParallel) {
        const QList<long> batch = points.mid(first, kParallel);
        std::vector<std::unique_ptr<Slot>> folders;
        std::vector<std::unique_ptr<qytest::ProgramRun>> runs;
        for (long point : batch) {
            folders.push_back(std::make_unique<Slot>());
            folders.back()->placePackage();
            runs.push_back(folders.back()->start(folders.back()->args(), folders.back()->environment(point, "kill")));
        }
        ASSERT_TRUE(runAll(runs));
        runs.clear();
        for (const auto& slot : folders) {
            QProcessEnvironment env = qytest::testEnvironment(slot->outside("rt"));
            env.insert("ORVANESOFTUP_MESSAGE_LOG", slot->outside("boxes.log"));
            env.insert("FAKE_NOTEBOOK_LOG", slot->outside("fake.log"));
            env.insert("FAKE_NOTEBOOK_TIMEOUT_MS", "3000");
            runs.push_back(slot->start(slot->args(), env));
        }
        ASSERT_TRUE(runAll(runs));
        for (qsizetype s = 0; s < batch.size(); ++s) {
            const Slot& slot = *folders[size_t(s)];
            const Step step = steps.value(batch[s] - 1);
            SCOPED_TRACE(QString("killed at step %1 (%2 %3)").arg(batch[s]).arg(step.kind, step.path).toStdString());
            EXPECT_EQ(differences(folderFiles(slot.prog()), newVersion).join(", ").toStdString(), "");
            EXPECT_EQ(QDir(slot.prog() + "/Upgrade").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(", ").toStdString(), "");
            EXPECT_TRUE(slot.boxes().isEmpty()) << slot.boxes().join("\n").toStdString();
            EXPECT_TRUE(qytest::waitForFakeRecord(slot.outside("fake.log"), "argv", 10000));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, UpdaterCrashTest, ::testing::Range(0, kShards));

// A staging folder with a journal that the install did not write, or that names files the install did not
// put there: the next start touches none of those files and folders, follows no link, makes no folder,
// sets the journal aside with its reason and says so once, and later packages go in.
TEST(UpdaterRecoveryTest, HostileJournalTouchesNothingButTheInstallsOwnFiles)
{
    const QString id = QStringLiteral("Hx1234");
    const QString stagingName = ".OrvaneSoftUp-staging-" + id;
    const auto sha = [](const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); };
    const auto identity = [](const QString& path) {
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return QByteArray("0:0:0:0");
        return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':'
               + QByteArray::number(qint64(st.st_size)) + ':'
               + QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    };
    const QByteArray note = "用户的笔记";
    struct Case {
        const char* what;
        // Plants the user's files and the staging folder; gives the journal's text.
        std::function<QByteArray(const Slot&, const QString& staging)> plant;
        bool committed = false; // with the commit marker
    };
    const QList<Case> cases = {
        {"the previous build's journal naming a note, the version record and a folder of mode 7777",
         [&](const Slot& slot, const QString&) -> QByteArray {
             qytest::writeAll(slot.prog() + "/data/note.qyn", note);
             return QByteArray("OrvaneSoftUp commit 1\nfolder 7777 made7777\nfile 0 data/note.qyn\n"
                               "file 0 QYSystem/PackageVersion.txt\n");
         }},
        {"a note and the version record as new files, no staged copies",
         [&](const Slot& slot, const QString&) -> QByteArray {
             qytest::writeAll(slot.prog() + "/data/note.qyn", note);
             return "OrvaneSoftUp commit 2\nfile - " + QByteArray::number(note.size()) + ':' + sha("another note")
                    + " data/note.qyn\nfile - 6:" + sha("1.3.0\n") + " QYSystem/PackageVersion.txt\n";
         }},
        {"a new file through a linked folder, by its true size and hash",
         [&](const Slot& slot, const QString&) -> QByteArray {
             QDir().mkpath(slot.outside("victim"));
             qytest::writeAll(slot.outside("victim/x.txt"), note);
             QFile::link(slot.outside("victim"), slot.prog() + "/linked");
             return "OrvaneSoftUp commit 2\nfile - " + QByteArray::number(note.size()) + ':' + sha(note) + " linked/x.txt\n";
         }},
        {"a planted kept file over a user's file",
         [&](const Slot& slot, const QString&) -> QByteArray {
             const QString planted = slot.prog() + "/keep.txt.old-" + id;
             qytest::writeAll(planted, "planted");
             return "OrvaneSoftUp commit 2\nfile " + identity(planted) + " 5:" + sha("other") + " keep.txt\n";
         }},
        {"a user's empty folder as one the install made",
         [&](const Slot& slot, const QString&) -> QByteArray {
             QDir().mkpath(slot.prog() + "/emptyuser");
             return QByteArray("OrvaneSoftUp commit 2\nfolder 1:1 emptyuser\n");
         }},
        {"committed, with a folder of mode 7777 still to make",
         [&](const Slot&, const QString& staging) -> QByteArray {
             QDir().mkpath(staging + "/journal.folder-0");
             ::chmod(QFile::encodeName(staging + "/journal.folder-0").constData(), 07777);
             return "OrvaneSoftUp commit 2\nfolder " + identity(staging + "/journal.folder-0").split(':').mid(0, 2).join(':')
                    + " made7777\n";
         },
         true},
        {"committed, a planted new file over a note",
         [&](const Slot& slot, const QString&) -> QByteArray {
             qytest::writeAll(slot.prog() + "/data/note.qyn", note);
             qytest::writeAll(slot.prog() + "/data/note.qyn.new-" + id, "planted");
             return "OrvaneSoftUp commit 2\nfile - 7:" + sha("planted") + " data/note.qyn\n";
         },
         true},
        {"a folder in the journal's place",
         [&](const Slot&, const QString& staging) -> QByteArray {
             QDir().mkpath(staging + "/journal");
             return {};
         }},
        {"paths outside the folder",
         [&](const Slot& slot, const QString&) -> QByteArray {
             qytest::writeAll(slot.outside("outside.txt"), note);
             return "OrvaneSoftUp commit 2\nfile - " + QByteArray::number(note.size()) + ':' + sha(note)
                    + " ../outside.txt\nfile - " + QByteArray::number(note.size()) + ':' + sha(note) + ' '
                    + QFile::encodeName(slot.outside("outside.txt")) + '\n';
         }},
    };
    const auto outsideStaging = [&](Files files) {
        files.removeIf([&](const auto& entry) { return entry.key().startsWith(stagingName); });
        return files;
    };
    // The files beside the program folder, the test's own logs and runtime folder left out.
    const auto outsideProgram = [](Files files) {
        files.removeIf([](const auto& entry) {
            return entry.key().startsWith("prog") || entry.key().startsWith("rt") || entry.key().endsWith(".log");
        });
        return files;
    };
    std::vector<std::unique_ptr<Slot>> folders;
    std::vector<std::unique_ptr<qytest::ProgramRun>> runs;
    QList<Files> before;
    QList<Files> outsideBefore;
    for (const Case& c : cases) {
        folders.push_back(std::make_unique<Slot>());
        const Slot& slot = *folders.back();
        const QString staging = slot.prog() + "/" + stagingName;
        QDir().mkpath(staging);
        const QByteArray journal = c.plant(slot, staging);
        if (!QFileInfo(staging + "/journal").isDir())
            qytest::writeAll(staging + "/journal", journal);
        if (c.committed)
            qytest::writeAll(staging + "/committed", {});
        // A planted new file that is what the journal records may go with it; nothing else may.
        Files files = outsideStaging(folderFiles(slot.prog()));
        files.removeIf([&](const auto& entry) { return entry.key().endsWith(".new-" + id); });
        before.append(files);
        outsideBefore.append(outsideProgram(folderFiles(slot.outside({}))));
        runs.push_back(slot.start(slot.args(false), slot.environment()));
    }
    ASSERT_TRUE(runAll(runs));
    runs.clear();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Slot& slot = *folders[size_t(i)];
        Files now = outsideStaging(folderFiles(slot.prog()));
        now.removeIf([&](const auto& entry) { return entry.key().endsWith(".new-" + id); });
        EXPECT_EQ(differences(now, before[i]).join(", ").toStdString(), "");
        EXPECT_EQ(differences(outsideProgram(folderFiles(slot.outside({}))), outsideBefore[i]).join(", ").toStdString(), "");
        EXPECT_FALSE(QFileInfo::exists(slot.prog() + "/made7777"));
        EXPECT_FALSE(QFileInfo::exists(slot.prog() + "/" + stagingName));
        EXPECT_TRUE(QFileInfo::exists(slot.prog() + "/" + stagingName + ".rejected/journal"));
        EXPECT_FALSE(qytest::readAll(slot.prog() + "/" + stagingName + ".rejected.txt").isEmpty());
        const QStringList boxes = slot.boxes();
        EXPECT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.value(0).startsWith(QStringLiteral("升级程序\t"))) << boxes.value(0).toStdString();
        EXPECT_TRUE(boxes.value(0).contains(stagingName + ".rejected")) << boxes.value(0).toStdString();
        EXPECT_TRUE(qytest::waitForFakeRecord(slot.outside("fake.log"), "argv", 10000));
        // A later package goes in, with no box.
        folders[size_t(i)]->placePackage();
        runs.push_back(slot.start(slot.args(), slot.environment()));
    }
    ASSERT_TRUE(runAll(runs));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Slot& slot = *folders[size_t(i)];
        EXPECT_EQ(slot.boxes().size(), 1) << slot.boxes().join("\n").toStdString();
        EXPECT_EQ(qytest::readAll(slot.prog() + "/QYSystem/PackageVersion.txt"), "1.3.0\n");
    }
}

// A step that fails (a close that reports an error, a full disk) is reported with the system's reason,
// leaves the folder as it was, and the note-book starts all the same.
TEST(UpdaterFaultTest, FailingStepIsReportedWithTheSystemsReasonAndChangesNothing)
{
    struct Case {
        const char* what;
        QString kind;
        int err;
        const char* reason;
    };
    const QList<Case> cases = {
        {"close of a written file", "close", EIO, "磁盘读写错误"},
        {"full disk", "write", ENOSPC, "磁盘空间不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // How many such steps a whole install takes: each of them is made to fail in turn.
        Slot count;
        ASSERT_TRUE(count.valid());
        count.placePackage(false);
        ASSERT_TRUE(count.start(count.args(), count.environment(0, {}, c.kind))->waitForExit(60000));
        QList<long> points;
        for (const Step& s : parseSteps(count.steps())) {
            if (!s.path.contains("/Upgrade/"))
                points.append(s.n);
        }
        ASSERT_FALSE(points.isEmpty()) << count.steps().join("\n").toStdString();
        if (c.kind == u"write")
            points = {points.first(), points.last()};
        // All at once, each in a folder of its own.
        std::vector<std::unique_ptr<Slot>> folders;
        std::vector<std::unique_ptr<qytest::ProgramRun>> runs;
        QList<Files> before;
        for (long point : points) {
            folders.push_back(std::make_unique<Slot>());
            before.append(folderFiles(folders.back()->prog()));
            folders.back()->placePackage(false);
            runs.push_back(folders.back()->start(folders.back()->args(),
                                                 folders.back()->environment(point, QString::number(c.err), c.kind)));
        }
        ASSERT_TRUE(runAll(runs));
        for (qsizetype i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(points[i]);
            const Slot& slot = *folders[size_t(i)];
            const QStringList boxes = slot.boxes();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.reason))) << boxes[0].toStdString();
            EXPECT_FALSE(boxes[0].contains(QStringLiteral("未知错误"))) << boxes[0].toStdString();
            EXPECT_EQ(differences(folderFiles(slot.prog()), before[i]).join(", ").toStdString(), "");
            EXPECT_TRUE(qytest::waitForFakeRecord(slot.outside("fake.log"), "argv", 10000));
        }
    }
}

} // namespace
