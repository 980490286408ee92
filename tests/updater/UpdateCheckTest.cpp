// The update-check form, run in this process against the HTTP server and the fake note-book.
#include "UpdaterFixture.h"
#include "platform/ipc/WindowRegistry.h"
#include "updater_support/FakeNoteBookLog.h"
#include "updater_support/PackageFixture.h"

#include <QDir>
#include <QFile>

using qytest::HttpRoute;
using qytest::packageFile;

namespace updatertest {
namespace {

class UpdateCheckTest : public UpdaterFixture {
protected:
    QStringList args(const QString& installed = "1.2.9") const
    {
        return {kLanguageArg, server.url("/UPVer.ini"), noteBook(), installed, "TZI2020Main"};
    }
    QByteArray versionFile(const QString& ver, const QStringList& packages, const QString& page = "http://127.0.0.1:1/news")
    {
        QByteArray ini = "[Ver]\r\nVer=" + ver.toUtf8() + "\r\n";
        if (!page.isNull())
            ini += "VerMsg=" + page.toUtf8() + "\r\n";
        for (int i = 0; i < packages.size(); ++i)
            ini += "VerPH" + QByteArray::number(i + 1) + "=" + packages[i].toUtf8() + "\r\n";
        return ini;
    }
    QString work(const QString& name) const { return inProg("Upgrade/" + name); }
    QList<platform::PackageSource> members() const
    {
        return {packageFile("quillory.data", "version 1.3.0"), packageFile("QYSystem/new.txt", "new file")};
    }
    bool installed() const { return qytest::readAll(inProg("quillory.data")) == "version 1.3.0"; }
};

TEST_F(UpdateCheckTest, NotNewerEndsWithoutAWordToAnyone)
{
    const QList<QPair<QString, QString>> cases = {{"1.3.0", "1.3.0"}, {"2.0", "1.10"}, {"0", "0"}};
    for (const auto& [newest, installed] : cases) {
        view = RecordingView();
        startNoteBook();
        serveVersionFile("/UPVer.ini", versionFile(newest, {server.url("/p1")}));
        run(args(installed));
        EXPECT_TRUE(view.endedFlag);
        EXPECT_FALSE(view.shown);
        EXPECT_FALSE(QFile::exists(work("UPVer.ini")));
        EXPECT_EQ(server.hits("/p1"), 0);
        EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "copydata").isEmpty());
        EXPECT_EQ(noteBooks.last()->state(), QProcess::Running);
        noteBooks.last()->kill();
        noteBooks.last()->waitForFinished();
        QFile::remove(fakeLog());
    }
}

TEST_F(UpdateCheckTest, VersionThatIsNoNumberShowsTheBoxAndEnds)
{
    for (const char* ver : {"abc", "", "2147483648"}) {
        SCOPED_TRACE(ver);
        view = RecordingView();
        serveVersionFile("/UPVer.ini", versionFile(ver, {server.url("/p1")}));
        run(args());
        ASSERT_EQ(view.errors.size(), 1);
        EXPECT_EQ(view.errors[0], QStringLiteral("'%1' is not a valid integer value.").arg(ver));
        EXPECT_TRUE(view.events.contains(QStringLiteral("error:升级程序|") + view.errors[0])); // titled with the caption
        EXPECT_TRUE(view.endedFlag); // no hidden updater is left holding its lock
        EXPECT_TRUE(QFile::exists(work("UPVer.ini")));
    }
}

TEST_F(UpdateCheckTest, VersionFileThatDoesNotArriveEndsQuietly)
{
    for (const auto& route : {HttpRoute::withStatus(404), HttpRoute::withStatus(500), HttpRoute::breakOff("[Ver]\r\nVer=99\r\n")}) {
        view = RecordingView();
        server.setRoute("/UPVer.ini", route);
        run(args());
        EXPECT_TRUE(view.endedFlag);
        EXPECT_FALSE(view.shown);
        EXPECT_TRUE(view.errors.isEmpty());
        EXPECT_FALSE(QFile::exists(work("UPVer.ini")));
    }
}

TEST_F(UpdateCheckTest, NewerPackageIsFetchedCheckedThenTheNoteBookClosedAndItInstalled)
{
    QProcess* noteBookProcess = startNoteBook();
    servePackage("/p2", members());
    serveVersionFile("/UPVer.ini", versionFile("1.3.0", {"", server.url("/p2")}, server.url("/news")));
    run(args());
    EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join("\n").toStdString();
    EXPECT_TRUE(view.shown);
    EXPECT_TRUE(view.events.contains("page:" + server.url("/news")));
    EXPECT_TRUE(installed());
    EXPECT_EQ(qytest::readAll(inProg("QYSystem/keep.txt")), "installed data");
    EXPECT_TRUE(view.endedFlag);
    for (const char* name : {"UPVer.ini", "ZVUP.PKQ", "ZVUP.PKQ.sig"})
        EXPECT_FALSE(QFile::exists(work(name))) << name;
    // The note-book got the notice, then the close request, and closed by itself.
    const QStringList kinds = qytest::fakeKinds(fakeLog());
    ASSERT_GE(kinds.indexOf("close"), 0) << kinds.join(",").toStdString();
    EXPECT_LT(kinds.indexOf("copydata"), kinds.indexOf("close"));
    EXPECT_EQ(QByteArray::fromHex(qytest::fakeRecords(fakeLog(), "copydata").value(0).value(2).toLatin1()),
              QByteArray("close") + '\0');
    ASSERT_TRUE(finished(noteBookProcess));
    EXPECT_EQ(noteBookProcess->exitStatus(), QProcess::NormalExit);
    // The first package request went to VerPH2, and its signature was fetched beside it.
    EXPECT_EQ(server.hits("/p2"), 1);
    EXPECT_EQ(server.hits("/p2.sig"), 1);
}

TEST_F(UpdateCheckTest, NoSoundPackageLeavesTheNoteBookRunning)
{
    QProcess* noteBookProcess = startNoteBook();
    // 404; a broken-off body; a package whose signature is not the publisher's; one with the wrong password.
    server.setRoute("/p1", HttpRoute::withStatus(404));
    servePackage("/p2", members());
    server.setRoute("/p2", HttpRoute::breakOff(QByteArray(50000, 0x50)));
    servePackage("/p3", members());
    server.setRoute("/p3.sig", HttpRoute::ok(QByteArray(64, 's')));
    servePackage("/p4", members(), "wrong password");
    serveVersionFile("/UPVer.ini",
                     versionFile("1.3.0", {server.url("/p1"), server.url("/p2"), server.url("/p3"), server.url("/p4")}));
    // A sound package left by an earlier run must not count as this run's download.
    QDir().mkpath(inProg("Upgrade"));
    ASSERT_TRUE(qytest::makePackage(work("ZVUP.PKQ"), members(), kPassword));
    const auto before = installedFiles(prog());

    run(args());
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(view.endedFlag); // the window stays open on the message page
    EXPECT_TRUE(view.errors.isEmpty());
    EXPECT_EQ(installedFiles(prog()), before);
    EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ")));
    EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ.sig")));
    EXPECT_FALSE(QFile::exists(work("UPVer.ini")));
    for (const char* p : {"/p1", "/p2", "/p3", "/p4"})
        EXPECT_EQ(server.hits(p), 1) << p;
    EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "copydata").isEmpty());
    EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "close").isEmpty());
    EXPECT_EQ(noteBookProcess->state(), QProcess::Running);
}

TEST_F(UpdateCheckTest, NoPackageAddressKeepsTheVersionFileAndTheWindowOpen)
{
    serveVersionFile("/UPVer.ini", versionFile("9.9.9", {"", "", "", ""}, QString()));
    run(args());
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(view.endedFlag);
    EXPECT_TRUE(QFile::exists(work("UPVer.ini")));
    // Without "VerMsg" the page is the updater's home page setting.
    EXPECT_TRUE(view.events.contains("page:" + updater::kDefaultHomePage));
}

TEST_F(UpdateCheckTest, MissingWindowMeansNoNoticeAndNoTermination)
{
    // A note-book runs, but under another window class than the one named on the command line.
    qputenv("FAKE_NOTEBOOK_CLASS", "SomeOtherWindow");
    QProcess* other = startNoteBook();
    qunsetenv("FAKE_NOTEBOOK_CLASS");
    servePackage("/p1", members());
    serveVersionFile("/UPVer.ini", versionFile("1.3.0", {server.url("/p1")}));
    run(args());
    EXPECT_TRUE(installed());
    EXPECT_TRUE(view.endedFlag);
    EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "copydata").isEmpty());
    EXPECT_EQ(other->state(), QProcess::Running);
}

TEST_F(UpdateCheckTest, PackageThatFailsWhileExtractingIsSetAsideAndReported)
{
    // Signed as it is, password good, but a member's encrypted bytes were changed before signing.
    const QString file = inProg("../damaged.pkq");
    ASSERT_TRUE(qytest::makePackage(file, {packageFile("quillory.data", "version 1.3.0"), packageFile("b.bin", QByteArray(20000, 'z'))},
                                    kPassword, platform::PackageCompression::Store, {}));
    QByteArray b = qytest::readAll(file);
    const qsizetype at = b.indexOf("b.bin") + 300;
    b[at] = char(b[at] ^ 0x55);
    qytest::writeAll(file, b);
    qytest::resign(file);
    server.setRoute("/p1", HttpRoute::ok(qytest::readAll(file)));
    server.setRoute("/p1.sig", HttpRoute::ok(qytest::readAll(file + ".sig")));
    serveVersionFile("/UPVer.ini", versionFile("1.3.0", {server.url("/p1")}));
    const auto before = installedFiles(prog());
    run(args());
    ASSERT_EQ(view.errors.size(), 1);
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(view.endedFlag);
    EXPECT_EQ(installedFiles(prog()), before);
    EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ")));
    EXPECT_TRUE(QFile::exists(work("ZVUP.PKQ.rejected")));
}

} // namespace
} // namespace updatertest
