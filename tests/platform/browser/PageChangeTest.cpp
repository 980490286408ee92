// Changes of a note page that no call of the browser made are reported; loading and the browser's own
// calls are not. On the real engine, offscreen; the middle-click paste on an X display of its own.
#include "support/DropFromOutside.h"
#include "support/OwnDisplay.h"

#include "platform/browser/NoteBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using platform::NoteBrowser;

namespace {

const QByteArray kPage = "<html><body><p id=a>hello world</p></body></html>";

// Long enough for a report of the page to have crossed to the program.
constexpr int kQuietMs = 600;

class PageChangeTest : public ::testing::Test {
public: // the cases of a table act on the fixture
    void SetUp() override
    {
        browser.resize(640, 400);
        browser.show();
        browser.setCallTimeout(30s);
        ASSERT_TRUE(browser.navigateBlank());
        ASSERT_TRUE(browser.setDesignMode(true));
        ASSERT_TRUE(browser.writePage(kPage));
    }
    QWidget* input() const { return browser.view()->focusProxy(); }
    QString body() { return QString::fromUtf8(browser.bodyTextUtf8().value_or("<failed>")); }
    // Ends the caret after "hello".
    void caretAfterHello()
    {
        ASSERT_TRUE(browser.runScript(QStringLiteral(
            "var t = document.getElementById('a').firstChild, r = document.createRange();"
            "r.setStart(t, 5); r.collapse(true); var s = getSelection(); s.removeAllRanges(); s.addRange(r);"
            "return true;")));
    }
    // Drags the data over the page from outside the program and drops it at the point.
    void dropFromOutside(QMimeData* data, const QPoint& at) { qytest::dropFromOutside(input(), data, at); }

    NoteBrowser browser;
};

TEST_F(PageChangeTest, LoadingAPageAndTheBrowsersOwnCallsReportNothing)
{
    QSignalSpy spy(&browser, &NoteBrowser::contentChanged);
    ASSERT_TRUE(browser.navigateBlank());
    ASSERT_TRUE(browser.setDesignMode(false));
    ASSERT_TRUE(browser.setDesignMode(true));
    ASSERT_TRUE(browser.writePage("<html><body><p id=a>one</p><p id=b>two</p></body></html>"));
    ASSERT_TRUE(browser.writePage(kPage));
    ASSERT_TRUE(browser.selectAll());
    ASSERT_TRUE(browser.runEditCommand(QStringLiteral("bold")).value_or(false));
    ASSERT_TRUE(browser.setBodyStyleProperties({{QStringLiteral("margin-left"), QStringLiteral("20")}}));
    ASSERT_TRUE(browser.pasteHtmlOverSelection(QStringLiteral("<i>pasted</i>")));
    ASSERT_TRUE(browser.replaceText(QStringLiteral("past"), QStringLiteral("post"), true).value_or(false));
    ASSERT_TRUE(browser.findText(QStringLiteral("post")));
    ASSERT_TRUE(browser.findText(QString()));
    ASSERT_TRUE(browser.printToPdf(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())));
    QTest::qWait(kQuietMs);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(body(), QStringLiteral("posted"));

    // The watch is alive in the very document: the engine's own paste is reported.
    QGuiApplication::clipboard()->setText(QStringLiteral("X"));
    browser.view()->page()->triggerAction(QWebEnginePage::Paste);
    EXPECT_TRUE(spy.wait(5000));
}

TEST_F(PageChangeTest, ChangesTheUserMakesInThePageAreReported)
{
    struct Case {
        const char* name;
        std::function<void(PageChangeTest&)> act;
        const char* expected; // the body text afterwards
    };
    const Case cases[] = {
        {"typed key",
         [](PageChangeTest& t) {
             t.browser.focusDocument();
             t.caretAfterHello();
             QTest::keyClick(t.input(), Qt::Key_Z);
         },
         "helloz world"},
        {"the engine's paste (the path of a middle click)",
         [](PageChangeTest& t) {
             t.caretAfterHello();
             QGuiApplication::clipboard()->setText(QStringLiteral("P"));
             t.browser.view()->page()->triggerAction(QWebEnginePage::Paste);
         },
         "helloP world"},
        {"text dropped from another program",
         [](PageChangeTest& t) {
             QMimeData data;
             data.setText(QStringLiteral("DROP"));
             t.dropFromOutside(&data, QPoint(200, 15)); // behind the text: the drop goes at its end
         },
         "hello worldDROP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(browser.writePage(kPage));
        QTest::qWait(100);
        QSignalSpy spy(&browser, &NoteBrowser::contentChanged);
        c.act(*this);
        EXPECT_TRUE(spy.wait(5000));
        EXPECT_EQ(body(), QString::fromUtf8(c.expected));
    }
}

// The engine puts no file into a page (it asks to open it instead): the page stays as it was.
TEST_F(PageChangeTest, ADroppedFileLeavesThePageAsItWas)
{
    QSignalSpy spy(&browser, &NoteBrowser::contentChanged);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.txt"))});
    dropFromOutside(&data, QPoint(200, 15));
    QTest::qWait(kQuietMs);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(body(), QStringLiteral("hello world"));
}

TEST_F(PageChangeTest, AReadOnlyPageTakesNoDropAndReportsNothing)
{
    ASSERT_TRUE(browser.setDesignMode(false));
    QSignalSpy spy(&browser, &NoteBrowser::contentChanged);
    QMimeData data;
    data.setText(QStringLiteral("DROP"));
    dropFromOutside(&data, QPoint(200, 15));
    QTest::qWait(kQuietMs);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(body(), QStringLiteral("hello world"));
}

// The cases that need an X display (the primary selection, the window system's drag and drop): each runs
// itself on a display of its own.
class PageChangeOnX : public PageChangeTest {
protected:
    void SetUp() override
    {
        if (qytest::onOwnDisplay())
            PageChangeTest::SetUp();
        else
            qytest::runOnOwnDisplay();
    }
};

TEST_F(PageChangeOnX, AMiddleClickPasteIsReported)
{
    if (!qytest::onOwnDisplay())
        return;
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
    QGuiApplication::clipboard()->setText(QStringLiteral("PRIMARY"), QClipboard::Selection);
    QTest::qWait(300);
    QSignalSpy spy(&browser, &NoteBrowser::contentChanged);
    QTest::mouseClick(input(), Qt::MiddleButton, {}, QPoint(200, 15));
    EXPECT_TRUE(spy.wait(5000));
    EXPECT_EQ(body(), QStringLiteral("hello worldPRIMARY"));
}

TEST_F(PageChangeOnX, DraggingSelectedTextElsewhereIsReported)
{
    if (!qytest::onOwnDisplay())
        return;
    ASSERT_TRUE(browser.writePage("<html><body style=\"margin:0\"><p id=a style=\"margin:0;font-size:30px\">"
                                  "hello world again</p></body></html>"));
    ASSERT_TRUE(browser.runScript(QStringLiteral(
        "var t = document.getElementById('a').firstChild, r = document.createRange();"
        "r.setStart(t, 0); r.setEnd(t, 5); var s = getSelection(); s.removeAllRanges(); s.addRange(r);"
        "return true;")));
    QTest::qWait(200);
    QSignalSpy spy(&browser, &NoteBrowser::contentChanged);
    QWindow* window = browser.windowHandle();
    const QPoint origin = input()->mapTo(input()->window(), QPoint(0, 0));
    // The drag runs a loop of its own once started: the pointer goes on moving and lets go from a timer.
    QTimer::singleShot(1500, [&] {
        QTest::mouseMove(window, origin + QPoint(250, 15));
        QTest::qWait(100);
        QTest::mouseMove(window, origin + QPoint(260, 15));
        QTest::qWait(100);
        QTest::mouseRelease(window, Qt::LeftButton, {}, origin + QPoint(260, 15));
    });
    QTest::mousePress(window, Qt::LeftButton, {}, origin + QPoint(20, 15)); // inside "hello"
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(window, origin + QPoint(20 + 5 * step, 15));
        QTest::qWait(30);
    }
    EXPECT_TRUE(!spy.isEmpty() || spy.wait(5000)); // the drop may have come inside the drag's loop
    const QString moved = body();
    EXPECT_FALSE(moved.startsWith(QLatin1String("hello"))) << moved.toStdString();
    EXPECT_TRUE(moved.endsWith(QLatin1String("hello"))) << moved.toStdString();
}

} // namespace
