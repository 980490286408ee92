// The notice fetch, the plain download and how the forms are told apart, run in this process.
#include "UpdaterFixture.h"
#include "platform/ipc/WindowRegistry.h"
#include "updater/UpdaterController.h"
#include "updater/UpdaterSteps.h"
#include "updater_support/FakeNoteBookLog.h"
#include "updater_support/PackageFixture.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>

using qytest::HttpRoute;

namespace updatertest {
namespace {

// Adds nothing to UpdaterFixture; every test here relies on its server, view, run() and fake
// note-book helpers.
class FormDispatchTest : public UpdaterFixture {};

TEST_F(FormDispatchTest, NoticeFetchSendsTheNoticeAndEndsHidden)
{
    // Each body's line endings (lone CR, lone LF or CRLF) come out as CRLF after the #D1 prefix,
    // with a final CRLF and a NUL byte added; a body that is only a line break, or is empty, sends
    // nothing.
    struct Case {
        QByteArray body;
        QByteArray sent; // empty: nothing sent
    } cases[] = {
        {"ok", QByteArray("#D1ok\r\n", 7) + '\0'},
        {"a\rb\nc\r\nd", QByteArray("#D1a\r\nb\r\nc\r\nd\r\n") + '\0'},
        {"\r\n", {}},
        {"", {}},
    };
    // One note-book runs for the whole loop, so its copydata records pile up across cases and
    // expectedNotices counts them.
    startNoteBook();
    int expectedNotices = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // Reset per case so flags left by the previous run cannot pass this case's checks.
        view = RecordingView();
        server.setRoute("/notice", HttpRoute::ok(c.body));
        // The arguments are the form, the address of the notice and the window class to send it
        // to.
        run({"#D1", server.url("/notice"), "TZI2020Main"});
        EXPECT_TRUE(view.endedFlag);
        EXPECT_FALSE(view.shown);
        EXPECT_FALSE(QFile::exists(inProg("Upgrade/UPVer.pif")));
        // Field 2 of a copydata record holds the payload as hex, so it is decoded before being
        // compared with the expected bytes.
        const auto notices = qytest::fakeRecords(fakeLog(), "copydata");
        if (!c.sent.isEmpty()) {
            ++expectedNotices;
            // ASSERT rather than EXPECT, because notices.last() below needs at least one record.
            ASSERT_EQ(notices.size(), expectedNotices);
            EXPECT_EQ(notices.last().value(1), "12345");
            EXPECT_EQ(QByteArray::fromHex(notices.last().value(2).toLatin1()), c.sent);
        } else {
            // Nothing was sent, so the count stays where the previous case left it.
            EXPECT_EQ(notices.size(), expectedNotices);
        }
    }
    EXPECT_EQ(server.hits("/notice"), 4); // fetched once each: every one of them arrived
}

TEST_F(FormDispatchTest, NoticeToAMissingWindowIsDropped)
{
    server.setRoute("/notice", HttpRoute::ok("hello"));
    // No receiver has this window class, yet the notice was fetched: it is fetched once and
    // dropped, not retried as an update check.
    run({"#D1", server.url("/notice"), "NoSuchWindow"});
    EXPECT_TRUE(view.endedFlag);
    EXPECT_FALSE(QFile::exists(inProg("Upgrade/UPVer.pif")));
    EXPECT_EQ(server.hits("/notice"), 1);
}

TEST_F(FormDispatchTest, NoticeThatDoesNotArriveBecomesAnUpdateCheck)
{
    // A 404 and a body broken off midway both count as a notice that did not arrive.
    for (const auto& route : {HttpRoute::withStatus(404), HttpRoute::breakOff("a notice cut short")}) {
        view = RecordingView();
        server.setRoute("/notice-gone", route);
        // Hits add up over the passes, so each pass checks only its own difference.
        const int before = server.hits("/notice-gone");
        run({"#D1", server.url("/notice-gone"), "TZI2020Main"});
        // Fetched a second time, now as the version file; nothing arrives, so the run ends hidden.
        EXPECT_EQ(server.hits("/notice-gone") - before, 2);
        EXPECT_TRUE(view.endedFlag);
        EXPECT_FALSE(view.shown);
        EXPECT_FALSE(QFile::exists(inProg("Upgrade/UPVer.pif")));
        EXPECT_FALSE(QFile::exists(inProg("Upgrade/UPVer.ini")));
    }
}

TEST_F(FormDispatchTest, LowerCaseD1IsALanguageFileName)
{
    serveVersionFile("/ver", "[Ver]\r\nVer=0\r\n");
    // Only the upper-case #D1 selects the notice form; here the address is fetched once as the
    // version file, and Ver=0 lets the run end hidden.
    run({"#d1", server.url("/ver"), "TZI2020Main"});
    EXPECT_EQ(server.hits("/ver"), 1);
    EXPECT_TRUE(view.endedFlag);
    EXPECT_FALSE(view.shown);
    EXPECT_FALSE(QFile::exists(inProg("Upgrade/UPVer.pif")));
    EXPECT_TRUE(view.caption.isEmpty()); // no file "#d1": the captions stay as they are
}

TEST_F(FormDispatchTest, PlainDownloadWritesOnlyWholeFiles)
{
    QDir().mkpath(prog() + "/down");
    const QString target = prog() + "/down/file.bin";
    server.setRoute("/file", HttpRoute::ok("payload"));
    run({"#D2", server.url("/file"), target});
    EXPECT_TRUE(view.endedFlag);
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(qytest::readAll(target), "payload");

    // After each failure the earlier file is untouched, and the listing below shows no partial or
    // hidden temporary file was left next to it.
    for (const auto& route : {HttpRoute::withStatus(404), HttpRoute::withStatus(500), HttpRoute::breakOff("partial body")}) {
        server.setRoute("/bad", route);
        run({"#D2", server.url("/bad"), target});
        EXPECT_EQ(qytest::readAll(target), "payload");
    }
    EXPECT_EQ(QDir(prog() + "/down").entryList(QDir::Files | QDir::Hidden), QStringList{"file.bin"});

    // A folder that does not exist is not made.
    run({"#D2", server.url("/file"), prog() + "/nowhere/file.bin"});
    EXPECT_FALSE(QDir(prog() + "/nowhere").exists());
    EXPECT_FALSE(QDir(inProg("Upgrade")).exists()); // the plain download has no work folder
}

TEST_F(FormDispatchTest, NoArgumentsIsAnUpdateCheckThatEndsQuietly)
{
    // Unlike the plain download, this run makes the Upgrade work folder.
    run({});
    EXPECT_TRUE(QDir(inProg("Upgrade")).exists());
    EXPECT_TRUE(view.endedFlag);
    EXPECT_FALSE(view.shown);
    EXPECT_TRUE(view.errors.isEmpty());
}

TEST_F(FormDispatchTest, CaptionsComeFromTheLanguageFileWhenNotEmpty)
{
    // FormCreate only sets the captions and starts the timer; nothing is served at /none.
    updater::UpdaterController controller(context({kLanguageArg, server.url("/none")}), view);
    controller.FormCreate();
    EXPECT_EQ(view.caption, QStringLiteral("升级程序"));
    EXPECT_EQ(view.title, QStringLiteral("升级程序"));
    EXPECT_EQ(view.closeCaption, QStringLiteral("关闭"));
    EXPECT_TRUE(controller.timer().isActive());
    // Stopped by hand so the timer does not fire while the second controller is tested.
    controller.timer().stop();

    // A caption of only spaces counts as empty: the caption stays empty and the title falls back
    // to OrvaneSoftUp.
    writeLanguage(QStringLiteral("  "), QString(), QString());
    RecordingView blank;
    updater::UpdaterController second(context({kLanguageArg, server.url("/none")}), blank);
    second.FormCreate();
    EXPECT_EQ(blank.caption, QString());
    EXPECT_EQ(blank.title, QStringLiteral("OrvaneSoftUp"));
    EXPECT_EQ(blank.closeCaption, QString());
    second.timer().stop();
}

// A receiver that takes the connection but never answers holds the sender for at most five seconds.
TEST_F(FormDispatchTest, NoticeWaitsForAHungReceiverOnlySoLong)
{
    QLocalServer hung;
    // Removes any socket file left from an earlier run so listen() can succeed; the server then
    // never reads or answers.
    QLocalServer::removeServer(platform::windowSocketPath("HungWindow"));
    ASSERT_TRUE(hung.listen(platform::windowSocketPath("HungWindow")));
    const updater::UpdaterContext ctx = context(QStringList());
    updater::UpdaterSteps steps(ctx, view);
    steps.SendNotice("HungWindow", "close"); // returns: the run would otherwise hang here
}

} // namespace
} // namespace updatertest
