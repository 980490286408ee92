// The document access functions on a real note browser, offscreen. One browser serves the suite.
#include "editor/document/BrowserDocument.h"
#include "editor/document/WindowHelpers.h"

#include "platform/browser/NoteBrowser.h"
#include "platform/browser/TColor.h"

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::NoteBrowser;

namespace {

// One offscreen NoteBrowser is created once for the whole suite and shared by every test, so each
// test loads its own page first.
class BrowserDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_browser = new NoteBrowser;
        s_browser->resize(500, 300);
        s_browser->show();
        // The first navigation gets a longer timeout than the calls that follow it.
        s_browser->setCallTimeout(30s);
        ASSERT_TRUE(s_browser->navigateBlank());
        s_browser->setCallTimeout(20s); // generous for a busy machine: a call returns as soon as it is answered
    }
    static void TearDownTestSuite()
    {
        delete s_browser;
        s_browser = nullptr;
    }
    // Design mode is switched on before every test, so no test depends on the mode that an earlier
    // test left behind.
    void SetUp() override { ASSERT_TRUE(editor::SetDesignMode(b(), true)); }

    static NoteBrowser* b() { return s_browser; }
    static void load(const QByteArray& page) { ASSERT_TRUE(editor::LoadHtmlIntoBrowser(b(), page)); }
    // A failed read gives "<failed>", so a failure shows up in the assertion text instead of
    // matching an empty page.
    static QByteArray html() { return editor::GetDocumentHtmlUtf8(b()).value_or("<failed>"); }
    static void select(const char* id) { ASSERT_EQ(b()->selectElementContents(QString::fromLatin1(id)), true); }

    static NoteBrowser* s_browser;
};

NoteBrowser* BrowserDocumentTest::s_browser = nullptr;

// Tag names come back in lower case with an empty head added, while the UTF-8 text passes through
// unchanged both ways.
TEST_F(BrowserDocumentTest, LoadsAndReadsAPageInUtf8)
{
    load("<HTML><BODY>\xe7\xac\x94\xe8\xae\xb0 one</BODY></HTML>");
    EXPECT_EQ(html(), QByteArray("<html><head></head><body>\xe7\xac\x94\xe8\xae\xb0 one</body></html>"));
    EXPECT_EQ(editor::GetBodyTextUtf8(b()), QByteArray("\xe7\xac\x94\xe8\xae\xb0 one"));
}

TEST_F(BrowserDocumentTest, AnEmptyTextClearsTheDocument)
{
    load("<html><body>old</body></html>");
    // Loading an empty text replaces the old page with an empty body; it does not keep the old
    // one.
    load("");
    EXPECT_EQ(editor::GetBodyTextUtf8(b()), QByteArray());
    EXPECT_EQ(html(), QByteArray("<html><head></head><body></body></html>"));
}

TEST_F(BrowserDocumentTest, APageWithoutABodyGivesAnEmptyTextButItsHtml)
{
    // A frameset page has no body: the body text is empty, yet the full HTML can still be read.
    load("<html><head><title>t</title></head><frameset cols=\"50%\"></frameset></html>");
    EXPECT_EQ(editor::GetBodyTextUtf8(b()), QByteArray());
    EXPECT_TRUE(html().contains("<frameset")) << html().toStdString();
}

TEST_F(BrowserDocumentTest, DesignModeSetBeforeALoadHoldsAfterIt)
{
    ASSERT_TRUE(editor::SetDesignMode(b(), true));
    load("<html><body>x</body></html>");
    EXPECT_EQ(b()->designMode(), true);
}

// With no browser each function fails (a nullopt or false), except code 1017, which gives an empty
// string even here, as it does on a real page where it changes nothing.
TEST_F(BrowserDocumentTest, NoBrowserIsAFailureNotAnEmptyPage)
{
    EXPECT_FALSE(editor::GetDocumentHtmlUtf8(nullptr));
    EXPECT_FALSE(editor::GetBodyTextUtf8(nullptr));
    EXPECT_FALSE(editor::LoadHtmlIntoBrowser(nullptr, "x"));
    EXPECT_FALSE(editor::SetDesignMode(nullptr, true));
    EXPECT_FALSE(editor::SelectionRangeOp(nullptr, 1));
    EXPECT_FALSE(editor::ExecEditCommand(nullptr, 15));
    EXPECT_EQ(editor::ExecEditCommand(nullptr, 1017), QString());
    // A browser that was never navigated has no document, so both reads fail as well.
    NoteBrowser fresh; // never navigated
    EXPECT_FALSE(editor::GetDocumentHtmlUtf8(&fresh));
    EXPECT_FALSE(editor::GetBodyTextUtf8(&fresh));
}

// Operation 1 returns the selected text: the first paragraph loses its spaces and newline, while
// the second keeps its leading multi-byte character; a selection over several paragraphs joins
// them with CRLF.
TEST_F(BrowserDocumentTest, SelectionTextIsTrimmedOfControlsAndSpacesOnly)
{
    load("<html><body><p id=a>  abc\n</p><p id=b>\xe3\x80\x80x </p><div id=c><p>one</p><p>two</p></div></body></html>");
    select("a");
    EXPECT_EQ(editor::SelectionRangeOp(b(), 1), QStringLiteral("abc"));
    select("b");
    EXPECT_EQ(editor::SelectionRangeOp(b(), 1), QString::fromUtf8("\xe3\x80\x80x"));
    select("c");
    const QString several = editor::SelectionRangeOp(b(), 1).value();
    EXPECT_TRUE(several.startsWith(QLatin1String("one\r\n"))) << several.toStdString();
    EXPECT_TRUE(several.endsWith(QLatin1String("two")));
    ASSERT_TRUE(b()->clearSelection());
    // With nothing selected, operations 1 and 7 both give an empty string rather than a failure.
    EXPECT_EQ(editor::SelectionRangeOp(b(), 1), QString());
    EXPECT_EQ(editor::SelectionRangeOp(b(), 7), QString());
}

// Operation 2 with HTML replaces the selected text and returns an empty string when it succeeds.
TEST_F(BrowserDocumentTest, PastingHtmlReplacesTheSelectionOrGoesInAtTheCaret)
{
    load("<html><body><p id=a>one word</p></body></html>");
    select("a");
    EXPECT_EQ(editor::SelectionRangeOp(b(), 2, QStringLiteral("<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">")),
              QString());
    EXPECT_FALSE(html().contains("one word"));
    EXPECT_TRUE(html().contains("<img src=\"data:image/gif")) << html().toStdString();
    // Collapsing the selection to its end leaves only a caret, so the next insert adds to the page
    // and replaces nothing.
    ASSERT_TRUE(b()->runScript(QStringLiteral("getSelection().collapseToEnd(); return true;")));
    EXPECT_EQ(editor::SelectionRangeOp(b(), 2, QStringLiteral("<b>after</b>")), QString());
    EXPECT_TRUE(html().contains("<b>after</b>")) << html().toStdString();
}

// PIC1 and PIC3 are taken, so the inserted element gets the lowest free number, PIC2; its HTML
// comes back with lower-case tags.
TEST_F(BrowserDocumentTest, InsertHtmlAtCaretTakesTheFirstFreeId)
{
    load("<html><body><p id=PIC1>a</p><p id=PIC3>b</p></body></html>");
    select("PIC3");
    ASSERT_TRUE(b()->runScript(QStringLiteral("getSelection().collapseToEnd(); return true;")));
    EXPECT_TRUE(editor::InsertHtmlAtCaret(b(), QStringLiteral("PIC"), QStringLiteral("<IMG src=\"data:x\">")));
    EXPECT_TRUE(html().contains("id=\"PIC2\"><img src=\"data:x\">")) << html().toStdString();
    const QByteArray before = html();
    // An empty HTML text still reports success but leaves the page byte-for-byte unchanged.
    EXPECT_TRUE(editor::InsertHtmlAtCaret(b(), QStringLiteral("PIC"), QString()));
    EXPECT_EQ(html(), before);
}

TEST_F(BrowserDocumentTest, CommandsWithoutAnEngineCommandTouchNothing)
{
    load("<html><body><p id=a>text</p></body></html>");
    select("a");
    const QByteArray before = html();
    EXPECT_EQ(editor::ExecEditCommand(b(), 1017), QString());
    EXPECT_EQ(editor::ExecEditCommand(b(), 300), QString());
    EXPECT_EQ(html(), before);
}

// The selection holds two font sizes, 2 and 4, so asking for the size gives "0" instead of either
// one.
TEST_F(BrowserDocumentTest, FontSizeOfAMixedSelectionIsZero)
{
    load("<html><body><p id=a><font size=2>s</font><font size=4>b</font></p></body></html>");
    select("a");
    EXPECT_EQ(editor::ExecEditCommand(b(), 36), QStringLiteral("0"));
}

TEST_F(BrowserDocumentTest, ASystemColourIsSentAsItsCurrentValue)
{
    // This system colour code is converted through the application palette's active button colour,
    // not sent as a literal number.
    const std::int32_t buttonFace = static_cast<std::int32_t>(0xFF00000Fu);
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(platform::colorFromTColor(buttonFace), face);
    load("<html><body><p id=a>c</p></body></html>");
    select("a");
    // Code 32 takes the colour as its decimal number in text form.
    EXPECT_EQ(editor::ExecEditCommand(b(), 32, QString::number(buttonFace)), QString());
    const QString rgb = QStringLiteral("rgb(%1, %2, %3)").arg(face.red()).arg(face.green()).arg(face.blue());
    // The engine may write the colour either as rgb() or as a hex name, so either form is
    // accepted.
    EXPECT_TRUE(QString::fromUtf8(html()).contains(rgb) || QString::fromUtf8(html()).contains(face.name()))
        << html().toStdString() << " " << rgb.toStdString();
}

// Mode 1 sets the four body margins: percentages are kept as given, bare numbers become px, and
// the other style properties, such as line height and font size, survive each call.
TEST_F(BrowserDocumentTest, BodyMargins)
{
    load("<html><body style=\"FONT-SIZE: 12px; COLOR: #000000; LINE-HEIGHT: 150%; MARGIN: 2% 5% 2% 5%\">x</body></html>");
    ASSERT_TRUE(editor::SetBodyStyle(b(), 1, "30%", "30%", "2", "2"));
    EXPECT_EQ(b()->bodyStyleProperty(QStringLiteral("margin-left")), QStringLiteral("30%"));
    ASSERT_TRUE(editor::SetBodyStyle(b(), 1, "10%", "10%", "2", "2"));
    EXPECT_EQ(b()->bodyStyleProperty(QStringLiteral("margin-right")), QStringLiteral("10%"));
    EXPECT_EQ(b()->bodyStyleProperty(QStringLiteral("margin-top")), QStringLiteral("2px"));
    EXPECT_EQ(b()->bodyStyleProperty(QStringLiteral("line-height")), QStringLiteral("150%"));
    EXPECT_EQ(b()->bodyStyleProperty(QStringLiteral("font-size")), QStringLiteral("12px"));
    ASSERT_TRUE(editor::SetBodyStyle(b(), 1, "2", "2", "2", "2"));
    EXPECT_EQ(b()->bodyStyleProperty(QStringLiteral("margin-left")), QStringLiteral("2px"));
    // Any mode other than 1 reports failure.
    EXPECT_FALSE(editor::SetBodyStyle(b(), 2, "1", "1", "1", "1"));
}

TEST_F(BrowserDocumentTest, MarginsAreLeftAloneWhileThePageLoads)
{
    // While a navigation is under way the browser is busy, and SetBodyStyle refuses to change the
    // margins.
    b()->startNavigateBlank();
    EXPECT_TRUE(b()->isBusy());
    EXPECT_FALSE(editor::SetBodyStyle(b(), 1, "30%", "30%", "2", "2"));
    // The test waits for the load and turns design mode back on, so the shared browser is ready
    // for the next test.
    ASSERT_TRUE(b()->waitUntilReady());
    ASSERT_TRUE(editor::SetDesignMode(b(), true));
}

TEST_F(BrowserDocumentTest, TheFocusInABrowserLetsTheCallerSendItsCommand)
{
    QApplication::setActiveWindow(b());
    b()->activateWindow();
    b()->focusDocument();
    // The short wait lets the focus events be delivered before the focused widget is read.
    QTest::qWait(50);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_EQ(NoteBrowser::fromWidget(focused), b());
    load("<html><body><p id=a>keep</p></body></html>");
    select("a");
    // When the focus is in a note browser, the helper returns true and leaves the command for the
    // caller to send.
    EXPECT_TRUE(editor::EditCommandForFocus(editor::FocusCommand::Delete));
    EXPECT_EQ(editor::GetBodyTextUtf8(b()), QByteArray("keep")); // nothing was sent to the page
}

TEST(StripLineBreaks, TrimsThenRemovesEveryLineBreak)
{
    // Only leading and trailing ASCII whitespace is trimmed; every CR and LF is then removed,
    // inner spaces are kept, and the multi-byte characters at the ends of the fourth case stay.
    const std::pair<const char*, const char*> cases[] = {
        {"  a\r\nb ", "ab"},
        {"\t\r\n", ""},
        {"one\rtwo\nthree", "onetwothree"},
        {"\xe3\x80\x80 x \xc2\xa0", "\xe3\x80\x80 x \xc2\xa0"},
        {"a  b", "a  b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(editor::StripLineBreaks(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
