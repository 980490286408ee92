// The update-check form, run in this process against the HTTP server and the fake note-book.
#include "UpdaterFixture.h"
#include "platform/ipc/WindowRegistry.h"
#include "updater_support/FakeNoteBookLog.h"
#include "updater/UpdaterController.h"
#include "updater_support/PackageFixture.h"

#include <QDir>
#include <QFile>

using qytest::HttpRoute;
using qytest::packageFile;

namespace updatertest {
namespace {

// Each test writes a version file, serves packages from the fixture's HTTP server, runs the check,
// and then reads what the RecordingView recorded, the program folder, the server's hit counts and
// the fake note-book's log.
class UpdateCheckTest : public UpdaterFixture {
protected:
    // The fourth argument is the installed version that the announced version is compared against.
    // Its default, 1.2.9, is below the 1.3.0 that most tests announce.
    QStringList args(const QString& installed = "1.2.9") const
    {
        return {kLanguageArg, server.url("/UPVer.ini"), noteBook(), installed, "TZI2020Main"};
    }
    // Builds the INI text with CRLF line ends. "VerMsg" is written only when page is not null, so
    // an empty but non-null page still writes an empty line. "VerPHn" is numbered from 1 by
    // position. For example, {"", url} gives an empty VerPH1 and VerPH2=url.
    QByteArray versionFile(const QString& ver, const QStringList& packages, const QString& page = "http://127.0.0.1:1/news")
    {
        QByteArray ini = "[Ver]\r\nVer=" + ver.toUtf8() + "\r\n";
        if (!page.isNull())
            ini += "VerMsg=" + page.toUtf8() + "\r\n";
        for (int i = 0; i < packages.size(); ++i)
            ini += "VerPH" + QByteArray::number(i + 1) + "=" + packages[i].toUtf8() + "\r\n";
        return ini;
    }
    // The work folder inside the program folder. The version file, the package (ZVUP.PKQ) and its
    // signature are downloaded here.
    QString work(const QString& name) const { return inProg("Upgrade/" + name); }
    // One member replaces an existing data file and the other is a new file under QYSystem;
    // installed() checks the first.
    QList<platform::PackageSource> members() const
    {
        return {packageFile("quillory.data", "version 1.3.0"), packageFile("QYSystem/new.txt", "new file")};
    }
    // True only once the data file holds the package's content, so any earlier version of it
    // counts as not installed.
    bool installed() const { return qytest::readAll(inProg("quillory.data")) == "version 1.3.0"; }
};

TEST_F(UpdateCheckTest, NotNewerEndsWithoutAWordToAnyone)
{
    // Each pair is the announced version, then the installed one. Equal versions, and zero against
    // zero, must both end quietly. "2.0" against "1.10" must also end quietly, so the comparison
    // does not treat the dots as separators of numeric parts; compare the tool's "1.3.0 (130)".
    const QList<QPair<QString, QString>> cases = {{"1.3.0", "1.3.0"}, {"2.0", "1.10"}, {"0", "0"}};
    for (const auto& [newest, installed] : cases) {
        // State is fresh for each case: a new view, a new note-book, and at the end the note-book
        // is killed and its log removed, so the "copydata" check starts from an empty log.
        view = RecordingView();
        startNoteBook();
        serveVersionFile("/UPVer.ini", versionFile(newest, {server.url("/p1")}));
        run(args(installed));
        EXPECT_TRUE(view.endedFlag);
        EXPECT_FALSE(view.shown);
        // When nothing is newer, the downloaded version file is not kept in the work folder.
        EXPECT_FALSE(QFile::exists(work("UPVer.ini")));
        EXPECT_EQ(server.hits("/p1"), 0);
        EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "copydata").isEmpty());
        // The note-book is neither notified nor closed.
        EXPECT_EQ(noteBooks.last()->state(), QProcess::Running);
        noteBooks.last()->kill();
        noteBooks.last()->waitForFinished();
        QFile::remove(fakeLog());
    }
}

TEST_F(UpdateCheckTest, VersionThatIsNoNumberShowsTheBoxAndEnds)
{
    // "2147483648" is one past the largest 32-bit signed int, so it fails as an integer just like
    // the text and the empty string.
    for (const char* ver : {"abc", "", "2147483648"}) {
        SCOPED_TRACE(ver);
        view = RecordingView();
        serveVersionFile("/UPVer.ini", versionFile(ver, {server.url("/p1")}));
        run(args());
        ASSERT_EQ(view.errors.size(), 1);
        // The message quotes the value exactly as given, so the empty case reads "''".
        EXPECT_EQ(view.errors[0], QStringLiteral("'%1' is not a valid integer value.").arg(ver));
        EXPECT_TRUE(view.events.contains(QStringLiteral("error:升级程序|") + view.errors[0])); // titled with the caption
        EXPECT_TRUE(view.endedFlag); // no hidden updater is left holding its lock
        // Unlike the not-newer case, a version file that cannot be read stays in the work folder.
        EXPECT_TRUE(QFile::exists(work("UPVer.ini")));
    }
}

TEST_F(UpdateCheckTest, VersionFileThatDoesNotArriveEndsQuietly)
{
    // A 404, a 500, and a body cut off partway. The cut body names version 99, yet it must be
    // treated as not arrived, not read.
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
    // VerPH1 is empty, so the first address actually requested is VerPH2.
    serveVersionFile("/UPVer.ini", versionFile("1.3.0", {"", server.url("/p2")}, server.url("/news")));
    run(args());
    EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join("\n").toStdString();
    EXPECT_TRUE(view.shown);
    EXPECT_TRUE(view.events.contains("page:" + server.url("/news")));
    EXPECT_TRUE(installed());
    // A file the package does not name keeps the content the fixture gave it.
    EXPECT_EQ(qytest::readAll(inProg("QYSystem/keep.txt")), "installed data");
    EXPECT_TRUE(view.endedFlag);
    // After a successful install, none of the three downloads is left in the work folder.
    for (const char* name : {"UPVer.ini", "ZVUP.PKQ", "ZVUP.PKQ.sig"})
        EXPECT_FALSE(QFile::exists(work(name))) << name;
    // The note-book got the notice, then the close request, and closed by itself.
    const QStringList kinds = qytest::fakeKinds(fakeLog());
    ASSERT_GE(kinds.indexOf("close"), 0) << kinds.join(",").toStdString();
    EXPECT_LT(kinds.indexOf("copydata"), kinds.indexOf("close"));
    // The payload of the first "copydata" record is kept as hex in its third field, and must be
    // "close" with a terminating NUL. value() returns an empty default when the record is missing,
    // so a missing notice fails the comparison instead of crashing.
    EXPECT_EQ(QByteArray::fromHex(qytest::fakeRecords(fakeLog(), "copydata").value(0).value(2).toLatin1()),
              QByteArray("close") + '\0');
    ASSERT_TRUE(finished(noteBookProcess));
    EXPECT_EQ(noteBookProcess->exitStatus(), QProcess::NormalExit);
    // The first package request went to VerPH2, its signature fetched first.
    EXPECT_EQ(server.hits("/p2"), 1);
    EXPECT_EQ(server.hits("/p2.sig"), 1);
    QStringList paths;
    for (const auto& r : server.requests())
        paths << r.path;
    // The signature is requested before the package, so an address with no signature never costs a
    // package download.
    EXPECT_LT(paths.indexOf("/p2.sig"), paths.indexOf("/p2"));
    EXPECT_TRUE(view.errors.isEmpty());
}

TEST_F(UpdateCheckTest, NoSoundPackageLeavesTheNoteBookRunningAndSaysWhy)
{
    QProcess* noteBookProcess = startNoteBook();
    // No signature (its package is never fetched); a broken-off body; a package whose signature is not the
    // publisher's; one with the wrong password.
    server.setRoute("/p1", HttpRoute::ok(QByteArray(100000, 'j')));
    servePackage("/p2", members());
    // servePackage also set p2's genuine signature; only the package body is then replaced by a
    // break-off.
    server.setRoute("/p2", HttpRoute::breakOff(QByteArray(50000, 0x50)));
    servePackage("/p3", members());
    // p3's signature has the right length but is not the publisher's.
    server.setRoute("/p3.sig", HttpRoute::ok(QByteArray(64, 's')));
    servePackage("/p4", members(), "wrong password");
    serveVersionFile("/UPVer.ini",
                     versionFile("1.3.0", {server.url("/p1"), server.url("/p2"), server.url("/p3"), server.url("/p4")}));
    // A package left by an earlier run without its signature stands in for p2's broken-off body, and fails
    // the check against p2's signature.
    QDir().mkpath(inProg("Upgrade"));
    // This leftover is what gets checked when p2's body breaks off. The box below reports it in
    // parentheses with the invalid-signature reason.
    ASSERT_TRUE(qytest::makePackage(work("ZVUP.PKQ"), members() << qytest::versionMember("1.3.0"), kPassword,
                                    platform::PackageCompression::Deflate, {}));
    // Snapshot of the program folder, so the check can prove afterwards that nothing was installed
    // or touched.
    const auto before = installedFiles(prog());

    run(args());
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(view.endedFlag); // the window stays open on the message page
    EXPECT_EQ(installedFiles(prog()), before);
    // Every failed package, its signature and the version file are removed from the work folder.
    EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ")));
    EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ.sig")));
    EXPECT_FALSE(QFile::exists(work("UPVer.ini")));
    EXPECT_EQ(server.hits("/p1.sig"), 1);
    EXPECT_EQ(server.hits("/p1"), 0);
    for (const char* p : {"/p2", "/p3", "/p4"})
        EXPECT_EQ(server.hits(p), 1) << p;
    // One box says why each address gave nothing to install; the last refused package is set aside with its reason.
    ASSERT_EQ(view.errors.size(), 1);
    const QString box = view.errors[0];
    EXPECT_TRUE(box.contains(server.url("/p1.sig"))) << box.toStdString();
    EXPECT_TRUE(box.contains(server.url("/p2") + "（传输中断")) << box.toStdString();
    EXPECT_TRUE(box.contains("检查的是上次留下的文件）：升级包的签名无效")) << box.toStdString();
    EXPECT_TRUE(box.contains(server.url("/p3") + "：升级包的签名无效")) << box.toStdString();
    EXPECT_TRUE(box.contains(server.url("/p4") + "：升级包的压缩包密码不对")) << box.toStdString();
    // Only one ".rejected" package remains, and its ".rejected.txt" begins with p4's
    // wrong-password reason. So the last package refused is the one kept.
    EXPECT_TRUE(QFile::exists(work("ZVUP.PKQ.rejected")));
    EXPECT_TRUE(qytest::readAll(work("ZVUP.PKQ.rejected.txt")).startsWith("升级包的压缩包密码不对"));
    // No notice and no close request: the failures are all found before the note-book is touched.
    EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "copydata").isEmpty());
    EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "close").isEmpty());
    EXPECT_EQ(noteBookProcess->state(), QProcess::Running);
}

// A package and signature left in the work folder by an earlier run count as arrived when a download
// fails; the signature and version checks judge them like a download.
TEST_F(UpdateCheckTest, LeftoverPackageIsJudgedWhenTheDownloadFails)
{
    struct Case {
        const char* what;
        QString version;       // of the leftover package
        bool forgedSignature;  // the leftover signature is not the publisher's
        bool signatureServed;  // the address gives the leftover's own signature; else 404
        HttpRoute packageRoute;
        const char* reason;    // null: the leftover is installed
    };
    // The sound leftover is installed in two cases: when neither signature nor package arrives,
    // using the leftover's own .sig, and when the served signature matches it but the body breaks
    // off. A leftover signed with another key fails the signature check. A signed 1.2.0 leftover
    // fails against the announced 1.3.0.
    const QList<Case> cases = {
        {"sound leftover, nothing arrives", "1.3.0", false, false, HttpRoute::withStatus(404), nullptr},
        {"sound leftover, the package breaks off", "1.3.0", false, true, HttpRoute::breakOff(QByteArray(50000, 'x')),
         nullptr},
        {"forged leftover", "1.3.0", true, false, HttpRoute::withStatus(404), "升级包的签名无效"},
        {"older signed leftover", "1.2.0", false, false, HttpRoute::withStatus(503), "不是版本文件所宣布的"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view = RecordingView();
        QFile::remove(fakeLog());
        QDir(inProg("Upgrade")).removeRecursively();
        QFile::remove(inProg("quillory.data"));
        // The version record is removed as well. A case that installs writes 1.3.0 there, and the
        // next case's 1.3.0 would then count as not newer.
        QDir(inProg("QYSystem")).remove("PackageVersion.txt");
        QProcess* noteBookProcess = startNoteBook();
        QDir().mkpath(inProg("Upgrade"));
        const platform::Ed25519KeyPair& key = c.forgedSignature ? qytest::otherPublisherKey() : qytest::testPublisherKey();
        ASSERT_TRUE(qytest::makePackage(work("ZVUP.PKQ"), members() << qytest::versionMember(c.version), kPassword,
                                        platform::PackageCompression::Deflate, key.privatePem));
        server.setRoute("/p1.sig", c.signatureServed ? HttpRoute::ok(qytest::readAll(work("ZVUP.PKQ.sig")))
                                                     : HttpRoute::withStatus(404));
        server.setRoute("/p1", c.packageRoute);
        serveVersionFile("/UPVer.ini", versionFile("1.3.0", {server.url("/p1")}));
        const auto before = installedFiles(prog());
        // The server persists across cases, so hits are counted relative to the value before this
        // run.
        const int hits = server.hits("/p1");
        run(args());
        // The package is requested once in every case, even when its signature is a 404. A
        // leftover signature in the work folder does not stop the download.
        EXPECT_EQ(server.hits("/p1"), hits + 1);
        if (!c.reason) {
            EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join("\n").toStdString();
            EXPECT_TRUE(installed());
            EXPECT_TRUE(view.endedFlag);
            EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ")));
            EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ.sig")));
            EXPECT_TRUE(finished(noteBookProcess));
            continue;
        }
        EXPECT_EQ(installedFiles(prog()), before);
        ASSERT_EQ(view.errors.size(), 1);
        // The full-width parenthesis after the address marks the report as being about the
        // leftover, as with p2 above.
        EXPECT_TRUE(view.errors[0].contains(server.url("/p1") + "（")) << view.errors[0].toStdString();
        EXPECT_TRUE(view.errors[0].contains(QString::fromUtf8(c.reason))) << view.errors[0].toStdString();
        EXPECT_FALSE(view.endedFlag);
        EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ")));
        EXPECT_TRUE(QFile::exists(work("ZVUP.PKQ.rejected")));
        EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "close").isEmpty());
        EXPECT_EQ(noteBookProcess->state(), QProcess::Running);
        noteBookProcess->kill();
        noteBookProcess->waitForFinished();
    }
}

// A signed package replayed behind a newer version file is refused: the package names its own version.
TEST_F(UpdateCheckTest, ReplayedOlderPackageIsRefused)
{
    struct Case {
        const char* what;
        // A null QString makes servePackage add no version member at all.
        QString packageVersion; // null: the package names none
        const char* reason;
    } cases[] = {
        {"older package", "1.2.0", "不是版本文件所宣布的"},
        {"package naming no version", QString(), "没有注明版本"},
        {"version that is no number", "next", "不是版本号"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view = RecordingView();
        QFile::remove(fakeLog());
        QProcess* noteBookProcess = startNoteBook();
        servePackage("/old", members(), kPassword, c.packageVersion);
        // "999" is far above every package's version, so only the version the package names can
        // refuse it.
        serveVersionFile("/UPVer.ini", versionFile("999", {server.url("/old")}));
        const auto before = installedFiles(prog());
        run(args());
        EXPECT_EQ(installedFiles(prog()), before);
        ASSERT_EQ(view.errors.size(), 1);
        EXPECT_TRUE(view.errors[0].contains(c.reason)) << view.errors[0].toStdString();
        EXPECT_FALSE(view.endedFlag);
        EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "close").isEmpty());
        EXPECT_EQ(noteBookProcess->state(), QProcess::Running);
        noteBookProcess->kill();
        noteBookProcess->waitForFinished();
    }
}

// The signature's address is the package's address as given, ".sig" added to its path.
TEST_F(UpdateCheckTest, PercentEncodedPackageAddressIsAccepted)
{
    // The signature's address is the package address as given with ".sig" appended, so the server
    // sees "/my%20pkg.pkq.sig".
    servePackage("/my%20pkg.pkq", members());
    serveVersionFile("/UPVer.ini", versionFile("1.3.0", {server.url("/my%20pkg.pkq")}));
    run(args());
    EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join("\n").toStdString();
    EXPECT_TRUE(installed());
    EXPECT_EQ(server.hits("/my%20pkg.pkq.sig"), 1);
}

// A trickling server is ended by each transfer's deadline: the check ends or goes on as if nothing had arrived.
TEST_F(UpdateCheckTest, TricklingServerIsEndedByTheDeadline)
{
    QProcess* noteBookProcess = startNoteBook();
    server.setRoute("/UPVer.ini", HttpRoute::slow("[Ver]\r\nVer=9\r\n" + QByteArray(5000, ';'), 3, 100));
    // The controller is built directly, not through run(), so the deadlines can be changed.
    // FormCreate and then Timer1Timer drive the check.
    updater::UpdaterContext c = context(args());
    c.timings.textDeadlineMs = 500;
    updater::UpdaterController controller(c, view);
    controller.FormCreate();
    controller.Timer1Timer();
    // The slow body names version 9, but a deadline-cut version file is treated as not arrived:
    // the check ends without showing the window.
    EXPECT_TRUE(view.endedFlag);
    EXPECT_FALSE(view.shown);
    // Hidden files count too: not even a partial download may be left behind.
    EXPECT_TRUE(QDir(inProg("Upgrade")).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The package trickles: its deadline ends it, nothing is installed and the note-book keeps running.
    view = RecordingView();
    servePackage("/p1", members());
    // servePackage left the package's bytes at this path, so the same bytes can be served slowly.
    QByteArray body = qytest::readAll(inProg("../served_p1"));
    server.setRoute("/p1", HttpRoute::slow(body, 3, 100));
    serveVersionFile("/UPVer.ini", versionFile("1.3.0", {server.url("/p1")}));
    c.timings.textDeadlineMs = 60000;
    // The text deadline is raised so the version file arrives. Meanwhile the package must beat a
    // 500 ms deadline and a floor of 1 << 20 = 1,048,576 bytes per second.
    c.timings.fileDeadlineMs = 500;
    c.timings.fileMinBytesPerSecond = 1 << 20;
    updater::UpdaterController second(c, view);
    second.FormCreate();
    second.Timer1Timer();
    EXPECT_FALSE(installed());
    // The window opens because a newer version was announced, but the cut package is dropped and
    // nothing is installed.
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ")));
    EXPECT_EQ(noteBookProcess->state(), QProcess::Running);
    EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "close").isEmpty());
}

TEST_F(UpdateCheckTest, NoPackageAddressKeepsTheVersionFileAndTheWindowOpen)
{
    // Four empty addresses and a null page, so no "VerMsg" line is written.
    serveVersionFile("/UPVer.ini", versionFile("9.9.9", {"", "", "", ""}, QString()));
    run(args());
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(view.endedFlag);
    // With no address to try, the version file stays in the work folder.
    EXPECT_TRUE(QFile::exists(work("UPVer.ini")));
    // Without "VerMsg" the page is the updater's home page setting.
    EXPECT_TRUE(view.events.contains("page:" + updater::kDefaultHomePage));
}

TEST_F(UpdateCheckTest, MissingWindowMeansNoNoticeAndNoTermination)
{
    // A note-book runs, but under another window class than the one named on the command line.
    qputenv("FAKE_NOTEBOOK_CLASS", "SomeOtherWindow");
    // The variable is set only around this start, so the note-book inherits it while the updater
    // run below does not.
    QProcess* other = startNoteBook();
    qunsetenv("FAKE_NOTEBOOK_CLASS");
    servePackage("/p1", members());
    serveVersionFile("/UPVer.ini", versionFile("1.3.0", {server.url("/p1")}));
    run(args());
    // The install goes ahead without the notice, and the note-book it could not find is left
    // running.
    EXPECT_TRUE(installed());
    EXPECT_TRUE(view.endedFlag);
    EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "copydata").isEmpty());
    EXPECT_EQ(other->state(), QProcess::Running);
}

// A signed package that fails while it is written, or does not fit the installed folder, is found before the
// note-book is closed: it keeps running, nothing is installed, and the package is set aside with its reason.
TEST_F(UpdateCheckTest, DamagedSignedPackageLeavesTheNoteBookRunning)
{
    struct Case {
        const char* what;
        const char* reason;
        std::function<void(const QString& file)> make;
    };
    // Twenty thousand bytes stored uncompressed, so the package holds them as written and a byte
    // at a fixed offset can be changed.
    const QByteArray big(20000, 'z');
    const QList<Case> cases = {
        {"member bytes changed before signing", "已损坏",
         [&](const QString& file) {
             ASSERT_TRUE(qytest::makePackage(file, members() << packageFile("b.bin", big) << qytest::versionMember("1.3.0"),
                                             kPassword, platform::PackageCompression::Store, {}));
             QByteArray b = qytest::readAll(file);
             // The byte 300 past the first occurrence of the member's name is flipped with XOR
             // 0x55. After that, the content no longer matches what the package records for it.
             const qsizetype at = b.indexOf("b.bin") + 300;
             b[at] = char(b[at] ^ 0x55);
             qytest::writeAll(file, b);
         }},
        {"member larger than it says", "已损坏",
         [&](const QString& file) {
             ASSERT_TRUE(qytest::makePackage(file, members() << packageFile("b.bin", big) << qytest::versionMember("1.3.0"),
                                             kPassword, platform::PackageCompression::Store, {}));
             // 20000 in the local and the central header becomes 10000.
             ASSERT_TRUE(qytest::patchBytes(file, QByteArray("\x20\x4e\x00\x00", 4), QByteArray("\x10\x27\x00\x00", 4)));
         }},
        {"file over an installed folder", "是文件夹，不是文件",
         [&](const QString& file) {
             // The fixture's program folder already has QYSystem/Language as a folder. The package
             // puts a plain file at that path.
             ASSERT_TRUE(qytest::makePackage(file, members() << packageFile("QYSystem/Language", "a file")
                                                             << qytest::versionMember("1.3.0"),
                                             kPassword, platform::PackageCompression::Deflate, {}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view = RecordingView();
        QFile::remove(fakeLog());
        QDir(inProg("Upgrade")).removeRecursively();
        QProcess* noteBookProcess = startNoteBook();
        // Built outside the program folder, so the work folder holds only what the updater
        // downloads.
        const QString file = inProg("../damaged.pkq");
        c.make(file);
        // Re-signed after the damage, so the signature is valid and only the content or fit checks
        // can refuse the package.
        qytest::resign(file);
        server.setRoute("/p1", HttpRoute::ok(qytest::readAll(file)));
        server.setRoute("/p1.sig", HttpRoute::ok(qytest::readAll(file + ".sig")));
        serveVersionFile("/UPVer.ini", versionFile("1.3.0", {server.url("/p1")}));
        const auto before = installedFiles(prog());
        run(args());
        ASSERT_EQ(view.errors.size(), 1);
        EXPECT_TRUE(view.errors[0].contains(c.reason)) << view.errors[0].toStdString();
        EXPECT_TRUE(view.shown);
        EXPECT_FALSE(view.endedFlag);
        EXPECT_EQ(installedFiles(prog()), before);
        EXPECT_FALSE(QFile::exists(work("ZVUP.PKQ")));
        EXPECT_TRUE(QFile::exists(work("ZVUP.PKQ.rejected")));
        // No notice either: the damage is found before the note-book is told anything.
        EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "copydata").isEmpty());
        EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "close").isEmpty());
        EXPECT_EQ(noteBookProcess->state(), QProcess::Running);
        noteBookProcess->kill();
        noteBookProcess->waitForFinished();
    }
}

// The folder's record counts as well as the version given: a lower argument never lets an older package in.
TEST_F(UpdateCheckTest, FolderRecordNewerThanTheArgumentKeepsOlderPackagesOut)
{
    // The folder's record says 1.3.0 while the argument says 1.1.0. The announced 1.2.0 is newer
    // than the argument but older than the record.
    qytest::writeAll(inProg("QYSystem/PackageVersion.txt"), "1.3.0\n");
    QProcess* noteBookProcess = startNoteBook();
    servePackage("/old", members(), kPassword, "1.2.0");
    serveVersionFile("/UPVer.ini", versionFile("1.2.0", {server.url("/old")}));
    const auto before = installedFiles(prog());
    run(args("1.1.0"));
    EXPECT_EQ(installedFiles(prog()), before);
    EXPECT_TRUE(view.endedFlag);
    EXPECT_FALSE(view.shown);
    // The package is never requested, since the record makes the announced version not newer.
    EXPECT_EQ(server.hits("/old"), 0);
    EXPECT_TRUE(qytest::fakeRecords(fakeLog(), "close").isEmpty());
    EXPECT_EQ(noteBookProcess->state(), QProcess::Running);

    // A version newer than the record still goes in.
    view = RecordingView();
    servePackage("/new", members(), kPassword, "1.4.0");
    serveVersionFile("/UPVer.ini", versionFile("1.4.0", {server.url("/new")}));
    run(args("1.1.0"));
    EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join("\n").toStdString();
    EXPECT_TRUE(installed());
    // After the install, the record is rewritten with the newly installed version.
    EXPECT_EQ(qytest::readAll(inProg("QYSystem/PackageVersion.txt")), "1.4.0\n");
}

// Whatever keeps an address from giving a package, the box names the address and the reason.
TEST_F(UpdateCheckTest, EveryAddressThatGivesNothingIsNamedWithItsReason)
{
    servePackage("/p1", members());
    // Served once first, so the package's bytes can be read back for the slow and break-off
    // routes.
    const QByteArray body = qytest::readAll(inProg("../served_p1"));
    struct Case {
        const char* what;
        QString path;
        HttpRoute route;
        const char* reason;
        // 20000 ms for every case except the deadline case, which sets 800.
        int deadlineMs = 20000;
    };
    const QList<Case> cases = {
        {"missing package", "/p1", HttpRoute::withStatus(404), "服务器回答状态 404"},
        {"missing signature", "/p1.sig", HttpRoute::withStatus(404), "没有在"},
        {"cut transfer", "/p1", HttpRoute::breakOff(body), "传输中断"},
        {"deadline", "/p1", HttpRoute::slow(body, 10, 100), "传输超过了限时", 800},
        {"redirect loop", "/p1", HttpRoute::redirect("/p1"), "重定向次数过多"},
        {"silent server", "/p1", HttpRoute::slow(body, 1, 5000), "传输停滞"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Serving again restores both p1 routes, because the previous case overrode one of them.
        servePackage("/p1", members());
        server.setRoute(c.path, c.route);
        serveVersionFile("/UPVer.ini", versionFile("1.3.0", {server.url("/p1")}));
        view = RecordingView();
        updater::UpdaterContext ctx = context(args());
        ctx.timings.fileDeadlineMs = c.deadlineMs;
        ctx.timings.fileMinBytesPerSecond = 0;
        // With no minimum rate and a one-second stall limit, each slow route is ended by its own
        // rule: the 800 ms deadline in one case, the stall in the other. Each gives its own
        // reason.
        ctx.timings.downloadStallSeconds = 1;
        updater::UpdaterController controller(ctx, view);
        controller.FormCreate();
        controller.Timer1Timer();
        EXPECT_FALSE(installed());
        ASSERT_EQ(view.errors.size(), 1);
        const QString box = view.errors[0];
        EXPECT_TRUE(box.startsWith(QStringLiteral("未能安装任何升级包。"))) << box.toStdString();
        // The address is followed by a full-width colon, then that address's reason.
        EXPECT_TRUE(box.contains(server.url("/p1") + QStringLiteral("："))) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.reason))) << box.toStdString();
        EXPECT_FALSE(view.endedFlag);
    }
}

} // namespace
} // namespace updatertest
