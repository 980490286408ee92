// The built OrvaneSoftUp program, run as its own process in a program folder of its own.
#include "platform/core/LaunchTimeCode.h"
#include "platform/ipc/NamedLock.h"
#include "platform/ipc/WindowRegistry.h"
#include "support/OwnDisplay.h"
#include "support/ProgramFolder.h"
#include "support/ProgramRun.h"
#include "updater_support/FakeNoteBookLog.h"
#include "updater_support/PackageFixture.h"
#include "updater_support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using qytest::HttpRoute;
using qytest::packageFile;

namespace {

const QByteArray kPassword = "Pm7Tq2Wv8Ry3Hx6Lc4Nb9Gs1F";

class UpdaterProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.valid());
        QDir().mkpath(runtime());
        for (const auto& [from, to] : {std::pair{qytest::builtProgramsDir() + "/OrvaneSoftUp", QString("OrvaneSoftUp")},
                                       std::pair{qytest::fakeNoteBookProgram(), QString("quillory")}}) {
            ASSERT_TRUE(QFile::copy(from, folder.file(to))) << from.toStdString();
            QFile::setPermissions(folder.file(to), QFile::permissions(from));
        }
        ASSERT_TRUE(QFile::exists(folder.file("QYSystem/Language/CN.LNN")));
        QFile::remove(folder.file("QYSystem/OrvaneSoftUp.pub"));
        ASSERT_TRUE(qytest::writeAll(folder.file("QYSystem/OrvaneSoftUp.pub"), qytest::testPublisherKey().publicPem));
        env = qytest::testEnvironment(runtime());
        env.insert("ORVANESOFTUP_MESSAGE_LOG", boxes());
        env.insert("FAKE_NOTEBOOK_LOG", fakeLog());
        env.insert("FAKE_NOTEBOOK_TIMEOUT_MS", "8000");
        env.insert("NO_PROXY", "127.0.0.1,localhost");
        m_oldRuntime = qgetenv("QUILLORY_RUNTIME_DIR");
        qputenv("QUILLORY_RUNTIME_DIR", QFile::encodeName(runtime()));
    }
    void TearDown() override { qputenv("QUILLORY_RUNTIME_DIR", m_oldRuntime); }

    QString runtime() const { return folder.file("rt"); }
    QString boxes() const { return folder.file("boxes.log"); }
    QString fakeLog() const { return folder.file("fake.log"); }
    QString updater() const { return folder.file("OrvaneSoftUp"); }
    QString noteBook() const { return folder.file("quillory"); }
    QString package() const { return folder.file("Upgrade/QY20.pkq"); }

    // Runs the updater to its end; false when it did not end in time.
    bool runToEnd(const QStringList& args, int timeoutMs = 30000)
    {
        qytest::ProgramRun run(updater(), args, folder.path(), env);
        if (!run.waitForExit(timeoutMs))
            return false;
        exitCode = run.exitCode();
        return true;
    }
    QStringList boxLines() const
    {
        const QString text = QString::fromUtf8(qytest::readAll(boxes()));
        return text.split('\n', Qt::SkipEmptyParts);
    }

    qytest::ProgramFolder folder;
    qytest::TestHttpServer server;
    QProcessEnvironment env;
    int exitCode = -1;
    QByteArray m_oldRuntime;
};

TEST_F(UpdaterProgramTest, SecondInstanceEndsAtOnceTouchingNothing)
{
    server.setRoute("/f", HttpRoute::ok("file"));
    const QString target = folder.file("got.txt");
    {
        platform::NamedLock first("[OrvaneSoftUp32]");
        ASSERT_TRUE(first.tryAcquire());
        ASSERT_TRUE(runToEnd({"#D2", server.url("/f"), target}, 10000));
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(server.hits("/f"), 0);
        EXPECT_FALSE(QFile::exists(target));
    }
    ASSERT_TRUE(runToEnd({"#D2", server.url("/f"), target}));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(qytest::readAll(target), "file");
}

TEST_F(UpdaterProgramTest, InstallsThePackageAndLaunchesTheNoteBookWithTheCode)
{
    ASSERT_TRUE(qytest::makePackage(package(), {packageFile("QYSystem/added.txt", "added"), packageFile("xx.txt", "notes"),
                                                qytest::versionMember("1.3.0")},
                                    kPassword, platform::PackageCompression::Bzip2));
    ASSERT_TRUE(runToEnd({"QYSystem/Language/CN.LNN", "1", noteBook(), package()}));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(boxLines().isEmpty()) << boxLines().join("\n").toStdString();
    EXPECT_EQ(qytest::readAll(folder.file("QYSystem/added.txt")), "added");
    EXPECT_FALSE(QFile::exists(folder.file("xx.txt")));
    ASSERT_TRUE(qytest::waitForFakeRecord(fakeLog(), "argv", 10000));
    const QStringList argv = qytest::fakeRecords(fakeLog(), "argv").value(0);
    ASSERT_EQ(argv.size(), 2);
    EXPECT_TRUE(argv[1] == platform::LaunchTimeCode() || argv[1] == platform::LaunchTimeCode(QDate::currentDate().addDays(-1)));
    // Installed, the package is spent: it goes with its signature.
    EXPECT_FALSE(QFile::exists(package()));
    EXPECT_FALSE(QFile::exists(package() + ".sig"));
}

// A package refused for its signature (a wrong one, or none) is reported, set aside, the note-book is
// started and the updater ends.
TEST_F(UpdaterProgramTest, PackageWithABadSignatureIsReportedSetAsideAndTheNoteBookStarted)
{
    const struct {
        const char* what;
        QByteArray signWith;
    } cases[] = {{"signed by someone else", qytest::otherPublisherKey().privatePem}, {"no signature", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(boxes());
        QFile::remove(fakeLog());
        QDir(folder.file("Upgrade")).removeRecursively();
        ASSERT_TRUE(qytest::makePackage(package(), {packageFile("QYSystem/added.txt", "added"), qytest::versionMember("1.3.0")},
                                        kPassword, platform::PackageCompression::Deflate, c.signWith));
        ASSERT_TRUE(runToEnd({"QYSystem/Language/CN.LNN", "1", noteBook(), package()}));
        EXPECT_EQ(exitCode, 0);
        ASSERT_EQ(boxLines().size(), 1);
        EXPECT_TRUE(boxLines()[0].startsWith(QStringLiteral("quillory 升级程序\t"))) << boxLines()[0].toStdString();
        EXPECT_TRUE(boxLines()[0].contains(QStringLiteral("签名"))) << boxLines()[0].toStdString();
        EXPECT_FALSE(QFile::exists(folder.file("QYSystem/added.txt")));
        EXPECT_TRUE(QFile::exists(package() + ".rejected"));
        EXPECT_TRUE(qytest::waitForFakeRecord(fakeLog(), "argv", 10000));
        // The next start is a normal one.
        QFile::remove(fakeLog());
        ASSERT_TRUE(runToEnd({"QYSystem/Language/CN.LNN", "1", noteBook(), package()}));
        EXPECT_EQ(boxLines().size(), 1);
        EXPECT_TRUE(qytest::waitForFakeRecord(fakeLog(), "argv", 10000));
    }
}

// The browser engine's helper processes end with the updater, also when it started the note-book.
TEST_F(UpdaterProgramTest, BrowserHelpersEndWithTheUpdater)
{
    const QByteArray mark = "QYTEST_RUN=" + QByteArray::number(QCoreApplication::applicationPid()) + "-" + QByteArray::number(QRandomGenerator::global()->generate64());
    env.insert("QYTEST_RUN", QString::fromLatin1(mark.mid(11)));
    env.insert("FAKE_NOTEBOOK_TIMEOUT_MS", "20000");
    ASSERT_TRUE(qytest::makePackage(package(), {packageFile("xx.txt", "notes"), qytest::versionMember("1.3.0")}, kPassword));
    ASSERT_TRUE(runToEnd({"QYSystem/Language/CN.LNN", "1", noteBook(), package()}));
    ASSERT_TRUE(qytest::waitForFakeRecord(fakeLog(), "argv", 10000));
    // Processes other than the note-book that carry this run's mark in their environment.
    const auto helpers = [&] {
        QStringList found;
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile environ("/proc/" + pid + "/environ");
            if (!pid.toLongLong() || !environ.open(QIODevice::ReadOnly))
                continue;
            if (!environ.readAll().split('\0').contains(mark))
                continue;
            const QString exe = QFileInfo("/proc/" + pid + "/exe").symLinkTarget();
            if (!exe.endsWith("/quillory"))
                found << pid + " " + exe;
        }
        return found;
    };
    QDeadlineTimer deadline(8000);
    while (!helpers().isEmpty() && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_TRUE(helpers().isEmpty()) << helpers().join("\n").toStdString();
}

TEST_F(UpdaterProgramTest, UpdateCheckClosesTheRunningNoteBookAndInstalls)
{
    // Served from a folder of its own: the program folder's parent is the shared temporary folder.
    QTemporaryDir servedDir;
    ASSERT_TRUE(servedDir.isValid());
    const QString served = servedDir.filePath("served.pkq");
    ASSERT_TRUE(qytest::makePackage(served, {packageFile("QYSystem/v2.txt", "two"), qytest::versionMember("2.0.1")}, kPassword));
    server.setRoute("/pkg", HttpRoute::ok(qytest::readAll(served)));
    server.setRoute("/pkg.sig", HttpRoute::ok(qytest::readAll(served + ".sig")));
    server.setRoute("/UPVer.ini", HttpRoute::ok("[Ver]\r\nVer=2.0.1\r\nVerMsg=" + server.url("/news").toUtf8()
                                                + "\r\nVerPH1=" + server.url("/pkg").toUtf8() + "\r\n"));
    server.setRoute("/news", HttpRoute::ok("<html><body>new</body></html>"));

    QProcess noteBookProcess;
    noteBookProcess.setProcessEnvironment(env);
    noteBookProcess.start(noteBook(), {"code"});
    ASSERT_TRUE(qytest::waitForFakeRecord(fakeLog(), "ready", 10000));

    ASSERT_TRUE(runToEnd({"QYSystem/Language/CN.LNN", server.url("/UPVer.ini"), noteBook(), "2.0.0", "TZI2020Main"}));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(boxLines().isEmpty()) << boxLines().join("\n").toStdString();
    EXPECT_EQ(qytest::readAll(folder.file("QYSystem/v2.txt")), "two");
    EXPECT_TRUE(noteBookProcess.state() == QProcess::NotRunning || noteBookProcess.waitForFinished(5000));
    EXPECT_EQ(noteBookProcess.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(qytest::fakeKinds(fakeLog()).mid(3, 2), (QStringList{"copydata", "close"}));
    EXPECT_FALSE(QFile::exists(folder.file("Upgrade/ZVUP.PKQ")));
    EXPECT_FALSE(QFile::exists(folder.file("Upgrade/UPVer.ini")));
}

TEST_F(UpdaterProgramTest, HiddenErrorBoxEndsTheRun)
{
    server.setRoute("/UPVer.ini", HttpRoute::ok("[Ver]\r\nVer=next\r\n"));
    ASSERT_TRUE(runToEnd({"QYSystem/Language/CN.LNN", server.url("/UPVer.ini"), noteBook(), "1.0", "TZI2020Main"}));
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(boxLines().size(), 1);
    EXPECT_TRUE(boxLines()[0].endsWith("\t'next' is not a valid integer value.")) << boxLines()[0].toStdString();
    EXPECT_TRUE(QFile::exists(folder.file("Upgrade/UPVer.ini")));
}

TEST_F(UpdaterProgramTest, NoticeFetchReachesTheNoteBook)
{
    QProcess noteBookProcess;
    noteBookProcess.setProcessEnvironment(env);
    noteBookProcess.start(noteBook(), {"code"});
    ASSERT_TRUE(qytest::waitForFakeRecord(fakeLog(), "ready", 10000));
    server.setRoute("/notice", HttpRoute::ok("ok"));
    ASSERT_TRUE(runToEnd({"#D1", server.url("/notice"), "TZI2020Main"}));
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(qytest::waitForFakeRecord(fakeLog(), "copydata", 5000));
    const QStringList notice = qytest::fakeRecords(fakeLog(), "copydata").value(0);
    EXPECT_EQ(notice.value(1), "12345");
    EXPECT_EQ(QByteArray::fromHex(notice.value(2).toLatin1()), QByteArray("#D1ok\r\n") + '\0');
    noteBookProcess.kill();
    noteBookProcess.waitForFinished();
}

// A close request while a download runs ends the transfer at once, leaves no partial file, and the program ends.
TEST_F(UpdaterProgramTest, CloseRequestEndsARunningDownloadAtOnce)
{
    // Newer, but trickling: the whole version file would take several minutes.
    const QByteArray ini = "[Ver]\r\nVer=9.9.9\r\nVerMsg=about:blank\r\n" + QByteArray(6000, ';') + "\r\n";
    server.setRoute("/UPVer.ini", HttpRoute::slow(ini, 3, 100));
    qytest::ProgramRun run(updater(), {"QYSystem/Language/CN.LNN", server.url("/UPVer.ini"), noteBook(), "1.0", "TZI2020Main"},
                           folder.path(), env);
    QDeadlineTimer deadline(15000);
    while (server.hits("/UPVer.ini") == 0 && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(server.hits("/UPVer.ini"), 1);
    QThread::msleep(300);
    EXPECT_TRUE(platform::sendCloseRequest("TOrvaneSoftUp"));
    // A bound far below the transfer's own length, not a measure of speed.
    ASSERT_TRUE(run.waitForExit(3000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(QDir(folder.file("Upgrade")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace

namespace {

// Runs an X tool on a display; its standard output.
QString onDisplay(const QString& display, const QString& tool, const QStringList& args)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    run.setProcessEnvironment(env);
    run.start(tool, args);
    run.waitForFinished(10000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// The ids of the mapped windows of a class on a display.
QStringList shownWindows(const QString& display, const QString& windowClass)
{
    return onDisplay(display, "xdotool", {"search", "--onlyvisible", "--class", windowClass}).split('\n', Qt::SkipEmptyParts);
}

// A property of a window as xprop prints it without its type, e.g. `_NET_WM_NAME = "text"`.
QString windowProperty(const QString& display, const QString& id, const QString& name)
{
    return onDisplay(display, "xprop", {"-id", id, "-notype", name}).trimmed();
}

} // namespace

// On an X display the window's caption is the language file's "Cap" exactly: empty where it is empty
// (not the program's name), and without the program's name added where it is not.
TEST_F(UpdaterProgramTest, CaptionOnAnXDisplayIsTheLanguageTextAlsoWhenEmpty)
{
    for (const char* tool : {"Xvfb", "xdotool", "xprop"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << "needs " << tool;
    }
    const qytest::OwnDisplay xserver;
    ASSERT_TRUE(xserver.started());
    const QString display = xserver.name();
    const QProcessEnvironment onX = xserver.environment(env);

    // A newer version without package addresses: the window stays open on the message page.
    server.setRoute("/UPVer.ini", HttpRoute::ok("[Ver]\r\nVer=99999\r\nVerMsg=" + server.url("/news").toUtf8() + "\r\n"));
    server.setRoute("/news", HttpRoute::ok("<html><body>news</body></html>"));
    const struct {
        const char* cap;
        const char* shown;
    } cases[] = {{"", ""}, {"Update", "\"Update\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        ASSERT_TRUE(qytest::writeAll(folder.file("QYSystem/Language/Caption.LNN"), QByteArray("[UP]\r\nCap=") + c.cap + "\r\n"));
        qytest::ProgramRun run(updater(), {"QYSystem/Language/Caption.LNN", server.url("/UPVer.ini"), noteBook(), "1.0", "TZI2020Main"},
                               folder.path(), onX);
        QStringList shown;
        for (QDeadlineTimer deadline(60000); shown.isEmpty() && !deadline.hasExpired() && run.running();) {
            QThread::msleep(100);
            shown = shownWindows(display, "OrvaneSoftUp");
        }
        ASSERT_EQ(shown.size(), 1) << run.output().toStdString();
        // A window is mapped before the window system has every property of it, and the toolkit may replace
        // the first native window it mapped: the name as it settles, on the window shown at that moment.
        for (const QString name : {"_NET_WM_NAME", "WM_NAME"}) {
            const QString wanted = (name + " = " + c.shown).trimmed();
            QString read;
            qytest::waitFor([&] {
                shown = shownWindows(display, "OrvaneSoftUp");
                read = shown.size() == 1 ? windowProperty(display, shown[0], name) : QString();
                return read == wanted;
            }, 20000);
            EXPECT_EQ(read.toStdString(), wanted.toStdString());
        }
        EXPECT_TRUE(platform::sendCloseRequest("TOrvaneSoftUp"));
        EXPECT_TRUE(run.waitForExit(30000));
    }
}

// A package refused for want of a signature, on an X display where the error box waits for the user: the
// box comes before the note-book starts, and once the note-book is started the updater ends by itself.
TEST_F(UpdaterProgramTest, RefusedPackageOnAnXDisplayIsToldBeforeTheLaunchAndTheUpdaterEndsWithIt)
{
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << "needs " << tool;
    }
    const qytest::OwnDisplay xserver;
    ASSERT_TRUE(xserver.started());
    const QString display = xserver.name();
    QProcessEnvironment onX = xserver.environment(env);
    onX.remove("ORVANESOFTUP_MESSAGE_LOG"); // the real box

    ASSERT_TRUE(qytest::makePackage(package(), {packageFile("QYSystem/added.txt", "added"), qytest::versionMember("1.3.0")},
                                    kPassword, platform::PackageCompression::Deflate, {}));
    qytest::ProgramRun run(updater(), {"QYSystem/Language/CN.LNN", "1", noteBook(), package()}, folder.path(), onX);
    bool boxAnswered = false;
    bool launched = false;
    for (QDeadlineTimer deadline(60000); run.running() && !launched && !deadline.hasExpired();) {
        QThread::msleep(100);
        launched = qytest::waitForFakeRecord(fakeLog(), "argv", 0);
        if (launched || boxAnswered)
            continue;
        const QStringList shown = shownWindows(display, "OrvaneSoftUp");
        if (shown.isEmpty())
            continue;
        // The box, before the note-book: answered as a user would.
        onDisplay(display, "xdotool", {"windowfocus", "--sync", shown[0]});
        onDisplay(display, "xdotool", {"key", "Return"});
        boxAnswered = true;
    }
    EXPECT_TRUE(boxAnswered) << "no box before the note-book started";
    ASSERT_TRUE(launched || qytest::waitForFakeRecord(fakeLog(), "argv", 10000)) << run.output().toStdString();
    // Nothing answers anything from here on: the updater ends by itself.
    EXPECT_TRUE(run.waitForExit(15000)) << "still running after the note-book started";
    EXPECT_TRUE(QFile::exists(package() + ".rejected"));
    EXPECT_FALSE(QFile::exists(folder.file("QYSystem/added.txt")));
}
