// The window TOrvaneSoftUp itself, on the offscreen platform.
#include "UpdaterFixture.h"
#include "support/WindowShot.h"
#include "updater/TOrvaneSoftUp.h"
#include "updater/UpdaterController.h"
#include "updater_support/FakeNoteBookLog.h"
#include "updater_support/PackageFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

namespace updatertest {
namespace {

// Window tests build a TOrvaneSoftUp from a context whose first tick is a minute away, so its own
// timer never fires during a test. Each test instead calls Timer1Timer itself, or stops the timer
// and drives the window by hand.
class UpdaterWindowTest : public UpdaterFixture {
protected:
    updater::UpdaterContext windowContext(const QStringList& args)
    {
        updater::UpdaterContext c = context(args);
        c.timings.firstTickMs = 60000; // the tests drive the tick themselves
        return c;
    }
};

TEST_F(UpdaterWindowTest, ComponentsSitWhereTheyBelong)
{
    TOrvaneSoftUp window(windowContext({kLanguageArg, "1", noteBook(), inProg("Upgrade/QY20.pkq")}));
    // The timer is stopped so that the start never runs; FormClose at the end closes the window
    // without a run.
    window.controller().timer().stop();
    EXPECT_STREQ(window.metaObject()->className(), "TOrvaneSoftUp");
    EXPECT_EQ(window.size(), QSize(500, 447));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window.isVisible()); // nothing is shown at start
    EXPECT_EQ(window.windowTitle(), QStringLiteral("升级程序"));
    EXPECT_EQ(window.WebBrowser1, nullptr); // the browser engine starts only for a window that is shown
    window.showWindow();
    // The places are read after showWindow because the array copies the widget pointers at that
    // point, and WebBrowser1 is only non-null once the window has been shown.
    struct Place {
        QWidget* widget;
        const char* name;
        QRect rect;
    } places[] = {
        {window.Image1, "Image1", {0, 0, 500, 80}},
        {window.WebBrowser1, "WebBrowser1", {0, 80, 500, 276}},
        {window.ProgressBar1, "ProgressBar1", {25, 372, 448, 31}},
        {window.ProgressBar2, "ProgressBar2", {25, 412, 448, 17}},
        {window.ButtonColse, "ButtonColse", {337, 438, 135, 25}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(p.widget, nullptr);
        EXPECT_EQ(p.widget->objectName(), QString::fromLatin1(p.name));
        EXPECT_EQ(p.widget->geometry(), p.rect);
    }
    EXPECT_EQ(window.Image1->pixmap().size(), QSize(500, 80));
    EXPECT_EQ(window.ButtonColse->text(), QStringLiteral("关闭"));
    EXPECT_TRUE(window.ButtonColse->isHidden());
    EXPECT_EQ(window.ProgressBar1->maximum(), 100);
    EXPECT_EQ(window.ProgressBar2->maximum(), 100);
    window.controller().FormClose();
}

// A start that only launches the note-book never shows the window, so it never starts the browser engine.
TEST_F(UpdaterWindowTest, LaunchWithoutAPackageMakesNoBrowser)
{
    qputenv("FAKE_NOTEBOOK_TIMEOUT_MS", "3000");
    TOrvaneSoftUp window(windowContext({kLanguageArg, "1", noteBook(), inProg("Upgrade/QY20.pkq")}));
    QSignalSpy ended(&window, &TOrvaneSoftUp::ended);
    // Timer1Timer runs the whole start within the call: ended has fired once by the time it
    // returns.
    window.controller().Timer1Timer();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(qytest::waitForFakeRecord(fakeLog(), "argv", 5000));
    EXPECT_EQ(window.WebBrowser1, nullptr);
    EXPECT_TRUE(window.findChildren<QWebEngineView*>().isEmpty());
}

TEST_F(UpdaterWindowTest, ShowsTheReleaseNotesWhileInstallingThenEnds)
{
    qputenv("FAKE_NOTEBOOK_TIMEOUT_MS", "3000");
    const QString package = inProg("Upgrade/QY20.pkq");
    // big.bin is 3 << 20 = 3145728 bytes, and the test later checks that all of it was installed.
    ASSERT_TRUE(qytest::makePackage(package, {qytest::packageFile("xx.txt", "Release notes: 修复"),
                                              qytest::packageFile("big.bin", QByteArray(3 << 20, 'b')),
                                              qytest::versionMember("1.3.0")},
                                    kPassword));
    updater::UpdaterContext c = windowContext({kLanguageArg, "1", noteBook(), package});
    c.timings.pageWaitMs = 5000;
    TOrvaneSoftUp window(c);
    QSignalSpy ended(&window, &TOrvaneSoftUp::ended);
    window.controller().Timer1Timer();
    // Installing a package shows the window, so the browser exists here, unlike in a start that
    // only launches.
    ASSERT_NE(window.WebBrowser1, nullptr);
    const QString shownUrl = window.WebBrowser1->url().toString();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("升级完成"));
    EXPECT_EQ(window.ProgressBar2->value(), 100);
    EXPECT_EQ(window.ProgressBar1->value(), window.ProgressBar1->maximum());
    // Shown from the staging folder, which takes the notes along when it goes.
    EXPECT_TRUE(shownUrl.contains("/prog/.OrvaneSoftUp-staging-") && shownUrl.endsWith("/xx.txt")) << shownUrl.toStdString();
    EXPECT_EQ(qytest::readAll(inProg("big.bin")).size(), 3 << 20);
    EXPECT_TRUE(qytest::waitForFakeRecord(fakeLog(), "argv", 5000));
    window.show(); // closed at the end of the run; shown again for its picture
    QTest::qWait(800);
    EXPECT_FALSE(qytest::saveWindowShot(&window, "updater-release-notes").isEmpty());
}

TEST_F(UpdaterWindowTest, WindowOnTheMessagePageLooksRight)
{
    // Ver=3 is newer than the installed "2", but there is no VerPH1 package address, so the window
    // opens on VerMsg's page and waits.
    server.setRoute("/UPVer.ini", qytest::HttpRoute::ok("[Ver]\r\nVer=3\r\nVerMsg=" + server.url("/news").toUtf8() + "\r\n"));
    server.setRoute("/news", qytest::HttpRoute::ok("<html><head><meta charset='utf-8'></head><body style='font-family:sans-serif'><h2>quillory 2.0</h2>"
                                                   "<p>新版本可用。</p></body></html>"));
    TOrvaneSoftUp window(windowContext({kLanguageArg, server.url("/UPVer.ini"), noteBook(), "2", "TZI2020Main"}));
    QSignalSpy ended(&window, &TOrvaneSoftUp::ended);
    window.controller().Timer1Timer();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ended.count(), 0); // no package: it waits for the user
    window.waitForPage(10000);
    EXPECT_EQ(window.WebBrowser1->url(), QUrl(server.url("/news")));
    QTest::qWait(800); // let the engine paint the page before the picture is taken
    EXPECT_FALSE(qytest::saveWindowShot(&window, "updater-message-page").isEmpty());
    // Closing the window ends the run.
    window.close();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(window.controller().ended());
}

TEST_F(UpdaterWindowTest, PagesFromTheServerMayNotOpenLocalFiles)
{
    TOrvaneSoftUp window(windowContext({kLanguageArg, server.url("/none")}));
    window.controller().timer().stop();
    // A local file may not be opened: the view ends on an "about" page instead of /etc/hostname.
    window.showPage(QUrl::fromLocalFile("/etc/hostname"));
    window.waitForPage(10000);
    EXPECT_EQ(window.WebBrowser1->url().scheme(), "about");
    window.controller().FormClose();
}

} // namespace
} // namespace updatertest
