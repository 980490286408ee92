// Whole-program runs of the built note-book: its launch code, its single instance, its first start and
// its end through the normal close path.
#include "support/ProcessStat.h"
#include "support/ProgramFolder.h"
#include "support/ProgramRun.h"

#include "platform/core/IniFile.h"
#include "platform/core/LaunchTimeCode.h"
#include "platform/ipc/WindowRegistry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

using qytest::waitFor;

namespace {

constexpr char kWindowClass[] = "TZI2020Main";
// How long a program may take to end after a close request: the close's own waits end within a minute
// (a note window being opened, then the engine calls of the saves); the rest is the machine's.
constexpr int kCloseMs = 90000;

// Every file under a folder, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// CPU time a process has used so far, in clock ticks (-1 when it cannot be read).
qint64 cpuTicksOf(qint64 pid)
{
    const std::optional<qytest::ProcessStat> stat = qytest::processStat(pid);
    return stat && stat->fields.size() > 12 ? stat->fields.at(11).toLongLong() + stat->fields.at(12).toLongLong()
                                            : -1;
}

// Waits until a process has used (almost) no CPU for a second: on a busy machine the work that follows
// the first idle moment, such as opening a note window, can take much longer than on a quiet one.
bool waitUntilQuiet(qint64 pid, int timeoutMs)
{
    qint64 last = cpuTicksOf(pid);
    int quietSamples = 0;
    return waitFor(
        [&] {
            QThread::msleep(200);
            const qint64 now = cpuTicksOf(pid);
            quietSamples = now >= 0 && now - last <= 1 ? quietSamples + 1 : 0;
            last = now;
            return quietSamples >= 5;
        },
        timeoutMs);
}

QString settingOf(const QString& programDir, const char* key)
{
    platform::IniFile ini;
    platform::IniFile::load(programDir + "/QYSystem/Language/SetWindows.SEK", ini);
    return ini.readString("SET", QLatin1String(key), "<missing>");
}

// Whether a process still runs (a zombie left for a reaper counts as ended).
bool processRuns(qint64 pid)
{
    const std::optional<qytest::ProcessStat> stat = qytest::processStat(pid);
    return stat && !stat->fields.isEmpty() && stat->fields.at(0) != "Z";
}

// The environment of a start by hand: no variable that turns the engine's sandbox off.
QProcessEnvironment withoutSandboxVariables(QProcessEnvironment env)
{
    env.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    env.remove("QTWEBENGINE_DISABLE_SANDBOX");
    return env;
}

constexpr char kSandboxNote[] = "浏览器引擎的沙盒已关闭";

class NoteBookRun : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        // This process looks for the window in the same runtime folder as the programs it starts.
        qputenv("QUILLORY_RUNTIME_DIR", runtime.path().toLocal8Bit());
        env = qytest::testEnvironment(runtime.path());
    }
    void TearDown() override { qunsetenv("QUILLORY_RUNTIME_DIR"); }

    std::unique_ptr<qytest::ProgramRun> start(const qytest::ProgramFolder& folder, const QStringList& args)
    {
        return std::make_unique<qytest::ProgramRun>(folder.file("quillory"), args, folder.path(), env);
    }

    QTemporaryDir runtime;
    QProcessEnvironment env;
};

TEST_F(NoteBookRun, WithoutOrWithAWrongCodeItEndsAtOnceTouchingNothing)
{
    qytest::ProgramFolder folder;
    folder.installPrograms();
    ASSERT_TRUE(QFileInfo::exists(folder.file("quillory")));
    const QStringList before = filesUnder(folder.path());
    const QString wrong = platform::LaunchTimeCode(QDate::currentDate().addDays(1));
    for (const QStringList& args : {QStringList{}, QStringList{wrong}, QStringList{"x" + platform::LaunchTimeCode()}}) {
        auto run = start(folder, args);
        ASSERT_TRUE(run->waitForExit(20000)) << run->output().toStdString();
        EXPECT_EQ(run->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->exitCode(), 0);
        EXPECT_FALSE(platform::findWindow(kWindowClass));
    }
    EXPECT_EQ(filesUnder(folder.path()), before);
    EXPECT_TRUE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(NoteBookRun, FirstStartMakesALibraryAndASecondInstanceEndsSilently)
{
    qytest::ProgramFolder folder;
    folder.installPrograms();
    auto first = start(folder, {platform::LaunchTimeCode()});
    ASSERT_TRUE(waitFor([] { return platform::findWindow(kWindowClass); }, 60000)) << first->output().toStdString();
    // The first start made a library with one note and remembers that note.
    ASSERT_TRUE(waitFor([&] { return settingOf(folder.path(), "L1") != "<missing>"; }, 60000));
    EXPECT_TRUE(QFileInfo::exists(folder.file("QYSystem/KuData/206914691112923006.KUU")));
    EXPECT_EQ(settingOf(folder.path(), "VeskVer"), "V21.03");

    auto second = start(folder, {platform::LaunchTimeCode()});
    ASSERT_TRUE(second->waitForExit(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(first->running());
    // Copy data is answered 0 and changes nothing.
    EXPECT_EQ(platform::sendCopyData(kWindowClass, 12345, QByteArray("close\0", 6)), std::optional<qint64>(0));
    EXPECT_TRUE(first->running());

    // A close request runs the normal close path.
    EXPECT_TRUE(platform::sendCloseRequest(kWindowClass));
    ASSERT_TRUE(first->waitForExit(kCloseMs)) << first->output().toStdString();
    EXPECT_EQ(first->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(platform::findWindow(kWindowClass));
}

TEST_F(NoteBookRun, SigTermRunsTheNormalClosePath)
{
    qytest::ProgramFolder folder;
    folder.installPrograms();
    auto run = start(folder, {platform::LaunchTimeCode()});
    ASSERT_TRUE(waitFor([] { return platform::findWindow(kWindowClass); }, 60000)) << run->output().toStdString();
    ASSERT_TRUE(waitFor([&] { return settingOf(folder.path(), "L1") != "<missing>"; }, 60000));
    const QString remembered = settingOf(folder.path(), "L1");
    // The first note opens at the first idle moment. Then the remembered note is taken out of the
    // settings: only the close path (save-all at exit) writes it again.
    QThread::msleep(4000);
    ASSERT_TRUE(waitUntilQuiet(run->process().processId(), 60000));
    const QString settings = folder.file("QYSystem/Language/SetWindows.SEK");
    platform::IniFile ini;
    ASSERT_TRUE(platform::IniFile::load(settings, ini));
    ini.deleteKey("SET", "L1");
    ASSERT_TRUE(ini.save(settings));
    ASSERT_EQ(settingOf(folder.path(), "L1"), "<missing>");

    run->process().terminate(); // SIGTERM
    ASSERT_TRUE(run->waitForExit(kCloseMs)) << run->output().toStdString();
    EXPECT_EQ(run->process().exitStatus(), QProcess::NormalExit); // not killed by the signal
    EXPECT_EQ(run->exitCode(), 0);
    EXPECT_EQ(settingOf(folder.path(), "L1"), remembered);
}

TEST_F(NoteBookRun, FirstStartInAnEmptyProgramFolder)
{
    qytest::ProgramFolder folder(false);
    folder.installPrograms();
    auto run = start(folder, {platform::LaunchTimeCode()});
    ASSERT_TRUE(waitFor([] { return platform::findWindow(kWindowClass); }, 60000)) << run->output().toStdString();
    ASSERT_TRUE(waitFor([&] { return settingOf(folder.path(), "L1") != "<missing>"; }, 60000))
        << run->output().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.file("QYSystem/KuData/206914691112923006.KUU")));
    EXPECT_TRUE(platform::sendCloseRequest(kWindowClass));
    ASSERT_TRUE(run->waitForExit(kCloseMs));
    EXPECT_EQ(run->exitCode(), 0);
}

// As root the engine refuses to run with its sandbox on. Started as scripts/run does it (through the
// updater) and directly, with no sandbox variable set, the note-book runs without the sandbox, says so once
// on stderr, answers and ends on a close request.
TEST_F(NoteBookRun, AsRootItRunsWithoutTheEnginesSandbox)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as root only";
    struct Start {
        const char* how;
        bool throughUpdater;
    };
    for (const Start& how : {Start{"through the updater", true}, Start{"directly", false}}) {
        SCOPED_TRACE(how.how);
        qytest::ProgramFolder folder;
        ASSERT_TRUE(folder.installPrograms());
        const QString errors = folder.file("stderr.txt");
        QProcess launcher;
        launcher.setProcessEnvironment(withoutSandboxVariables(env));
        launcher.setWorkingDirectory(folder.path());
        // Files, not pipes: the note-book outlives the updater and writes on.
        launcher.setStandardOutputFile(errors);
        launcher.setStandardErrorFile(errors, QIODevice::Append);
        if (how.throughUpdater)
            launcher.start(folder.file("OrvaneSoftUp"), {"QYSystem/Language/CN.LNN", "1", folder.file("quillory"),
                                                         folder.file("Upgrade/QY20.pkq")});
        else
            launcher.start(folder.file("quillory"), {platform::LaunchTimeCode()});
        ASSERT_TRUE(launcher.waitForStarted(10000));
        auto output = [&] {
            QFile file(errors);
            return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
        };
        ASSERT_TRUE(waitFor([] { return platform::findWindow(kWindowClass); }, 60000)) << output().toStdString();
        const std::optional<qint64> pid = platform::windowProcessId(kWindowClass);
        ASSERT_TRUE(pid);
        EXPECT_EQ(platform::sendCopyData(kWindowClass, 1, QByteArray("x")), std::optional<qint64>(0));
        ASSERT_TRUE(waitFor([&] { return settingOf(folder.path(), "L1") != "<missing>"; }, 60000));
        EXPECT_TRUE(platform::sendCloseRequest(kWindowClass));
        EXPECT_TRUE(waitFor([&] { return !processRuns(*pid); }, kCloseMs)) << output().toStdString();
        if (processRuns(*pid))
            ::kill(pid_t(*pid), SIGKILL);
        ASSERT_TRUE(launcher.waitForFinished(20000));
        EXPECT_EQ(launcher.exitCode(), 0);
        EXPECT_EQ(output().count(QString::fromUtf8(kSandboxNote)), 1) << output().toStdString();
    }
}

// Where the engine cannot start at all (its helper program is missing), the note-book says why, on
// stderr and in a box that waits for the user, instead of ending without a word.
TEST_F(NoteBookRun, WhereTheEngineCannotStartABoxSaysWhy)
{
    qytest::ProgramFolder folder;
    ASSERT_TRUE(folder.installPrograms());
    QProcessEnvironment broken = env;
    broken.insert("QTWEBENGINEPROCESS_PATH", folder.file("missing/QtWebEngineProcess"));
    qytest::ProgramRun run(folder.file("quillory"), {platform::LaunchTimeCode()}, folder.path(), broken);
    const bool said = waitFor(
        [&] {
            run.process().waitForReadyRead(200);
            return run.output().contains(QStringLiteral("浏览器引擎无法启动"));
        },
        30000);
    EXPECT_TRUE(said) << run.output().toStdString();
    EXPECT_TRUE(run.running()); // the box is up
    EXPECT_FALSE(platform::findWindow(kWindowClass));
}

} // namespace
