// The note browser on the real engine, offscreen. One browser serves the whole suite.
#include "platform/browser/EditCommandTable.h"
#include "platform/browser/NoteBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using platform::NoteBrowser;

namespace {

// One NoteBrowser, created in SetUpTestSuite and deleted in TearDownTestSuite, is shared by every
// TEST_F here, so each test leaves state (design mode, selection, page, timeout) that the next one
// inherits unless SetUp or the test resets it.
class NoteBrowserTest : public ::testing::Test {
protected:
    // The browser must load its blank page before anything else: every other call fails until
    // navigateBlank succeeds, as NoteBrowserNotReady shows. A fatal assertion here returns only
    // from this function, so the suite still runs and its calls then fail.
    static void SetUpTestSuite()
    {
        s_browser = new NoteBrowser;
        s_browser->resize(640, 400);
        s_browser->show();
        s_browser->setCallTimeout(30s); // the first start of the engine can be slow
        ASSERT_TRUE(s_browser->navigateBlank());
        s_browser->setCallTimeout(20s); // generous for a busy machine: a call returns as soon as it is answered
    }
    // Clearing the pointer after the delete means a stray b() after teardown dereferences null
    // instead of freed memory.
    static void TearDownTestSuite()
    {
        delete s_browser;
        s_browser = nullptr;
    }
    // Design mode is turned back on before every test because some tests switch it off on the
    // shared browser.
    void SetUp() override
    {
        ASSERT_TRUE(b().setDesignMode(true));
    }

    // Valid only between SetUpTestSuite and TearDownTestSuite, while s_browser points at the live
    // browser.
    static NoteBrowser& b() { return *s_browser; }

    // An ASSERT inside a helper ends only the helper, not the calling test, so a failed write is
    // reported and the test goes on with the old page.
    static void write(const QByteArray& html) { ASSERT_TRUE(b().writePage(html)); }
    // A failed read yields the text "<failed>", which cannot match an expected page. An empty
    // string could match the empty document that some tests expect.
    static QString html() { return QString::fromUtf8(b().outerHtmlUtf8().value_or("<failed>")); }
    // The comparison with true is what fails when the id names no element.
    static void selectId(const char* id) { ASSERT_EQ(b().selectElementContents(QString::fromLatin1(id)), true); }

    static NoteBrowser* s_browser;
};

NoteBrowser* NoteBrowserTest::s_browser = nullptr;

// A round trip of non-ASCII UTF-8 text: the written page comes back with its unquoted attribute
// quoted (id=a becomes id="a"), and the body text comes back as the same UTF-8 bytes.
TEST_F(NoteBrowserTest, WritesAPageAndReadsItBack)
{
    write("<html><head><title>t</title></head><body><p id=a>Hello \xe4\xb8\xad\xe6\x96\x87</p></body></html>");
    const QString h = html();
    EXPECT_TRUE(h.startsWith(QLatin1String("<html>"))) << h.toStdString();
    EXPECT_TRUE(h.endsWith(QLatin1String("</html>")));
    EXPECT_TRUE(h.contains(QString::fromUtf8("<p id=\"a\">Hello \xe4\xb8\xad\xe6\x96\x87</p>"))) << h.toStdString();
    EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray("Hello \xe4\xb8\xad\xe6\x96\x87"));
}

// Pairs begin at offsets 2, 5, 8 and so on, three UTF-16 units apart. Whatever the slice length s,
// the edge at 3s falls between the two halves of a pair. The text is 150,000 × 3 + 2 = 450,002
// units, or about 1.05 MB of UTF-8 at 7 bytes a group.
TEST_F(NoteBrowserTest, ABigPageGoesOverInSlicesAndComesBackWhole)
{
    // Characters outside the basic plane (two UTF-16 units) across the edges of the slices. Hidden, so
    // that the engine need not lay out one long line.
    QString text = QStringLiteral("ab");
    for (int i = 0; i < 150'000; ++i)
        text += QString::fromUcs4(U"\U00020000\u4E2D");
    const QString page = QStringLiteral("<html><head></head><body><div hidden=\"\">%1</div></body></html>").arg(text);
    write(page.toUtf8());
    // EXPECT_TRUE on the comparison prints only the expression on failure, not two strings of
    // about a megabyte each.
    EXPECT_TRUE(html() == page);
}

// Only the root element is serialised. Tag names come back in lower case, and the engine inserts
// the missing head.
TEST_F(NoteBrowserTest, DoctypeAndCommentsBeforeTheRootAreNotPartOfTheHtml)
{
    write("<!DOCTYPE html><!-- x --><HTML><BODY>a</BODY></HTML>");
    EXPECT_EQ(html(), QStringLiteral("<html><head></head><body>a</body></html>"));
}

// Block boundaries and <br> become CRLF, and surrounding whitespace is trimmed. A trailing
// non-breaking space (UTF-8 C2 A0) is not whitespace to the trim, so it stays while the CR, LF and
// spaces around it go.
TEST_F(NoteBrowserTest, BodyTextHasCrLfLineBreaksAndIsTrimmed)
{
    write("<html><body> \t<div>one</div><div>two<br>three</div>\n  </body></html>");
    EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray("one\r\ntwo\r\nthree"));
    write("<html><body>\r\n inner spaces stay&nbsp;\n</body></html>");
    EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray("inner spaces stay\xc2\xa0"));
}

// An empty write still leaves a document that can be read: an html element with an empty head and
// an empty body.
TEST_F(NoteBrowserTest, AnEmptyWriteLeavesAnEmptyDocument)
{
    write("<html><body>x</body></html>");
    write("");
    EXPECT_EQ(html(), QStringLiteral("<html><head></head><body></body></html>"));
    EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray());
}

// The mode in force before a write holds after it, both the true set by SetUp and a false set
// here.
TEST_F(NoteBrowserTest, DesignModeSurvivesAWrite)
{
    write("<html><body>x</body></html>");
    EXPECT_EQ(b().designMode(), true);
    ASSERT_TRUE(b().setDesignMode(false));
    write("<html><body>y</body></html>");
    EXPECT_EQ(b().designMode(), false);
}

// An empty QString from execCommand means the command ran. The engine may express bold as a tag or
// as a style, so either form is accepted.
TEST_F(NoteBrowserTest, BoldOnASelectedWord)
{
    write("<html><body><p>one <span id=w>two</span> three</p></body></html>");
    selectId("w");
    EXPECT_EQ(b().selectionText().value(), QStringLiteral("two"));
    EXPECT_EQ(b().execCommand(platform::EditCommand::Bold), QString());
    const QString h = html();
    EXPECT_TRUE(h.contains(QLatin1String("<b>two</b>")) || h.contains(QLatin1String("font-weight"))) << h.toStdString();
}

// Numbers that name no command still answer with the empty string, and the page must not change.
// 1017 is also used in NoteBrowserNotReady, where it answers without a page.
TEST_F(NoteBrowserTest, NumbersWithoutACommandLeaveThePageAlone)
{
    write("<html><body><p id=w>text</p></body></html>");
    selectId("w");
    const QString before = html();
    for (int n : {1017, 300, 25, -1, 1})
        EXPECT_EQ(b().execCommand(n), QString()) << n;
    EXPECT_EQ(html(), before);
}

// Each case writes a fresh page and selects it again, so the effects of the earlier commands
// cannot satisfy a later case.
TEST_F(NoteBrowserTest, FormattingCommandsChangeTheSelection)
{
    struct Case {
        int number;
        const char* expected;
    };
    const Case cases[] = {
        {platform::EditCommand::Italic, "<i>"},
        {platform::EditCommand::Underline, "<u>"},
        {platform::EditCommand::Superscript, "<sup>"},
        {platform::EditCommand::Subscript, "<sub>"},
        {platform::EditCommand::AlignCenter, "center"},
        {platform::EditCommand::AlignRight, "right"},
        {platform::EditCommand::Indent, "margin"},
    };
    for (const Case& c : cases) {
        write("<html><body><p id=w>word</p></body></html>");
        selectId("w");
        EXPECT_EQ(b().execCommand(c.number), QString());
        EXPECT_TRUE(html().contains(QLatin1String(c.expected), Qt::CaseInsensitive))
            << c.number << " " << html().toStdString();
    }
}

// The values are decimal integers with red in the low byte: 255 is red and 16711680 (0xFF0000) is
// blue. The word is selected again before each command so that the command acts on the whole word.
TEST_F(NoteBrowserTest, ColoursTakeClassLibraryValues)
{
    write("<html><body><p id=w>word</p></body></html>");
    selectId("w");
    EXPECT_EQ(b().execCommand(platform::EditCommand::ForeColor, QStringLiteral("255")), QString()); // red
    EXPECT_TRUE(html().contains(QLatin1String("#ff0000")) || html().contains(QLatin1String("rgb(255, 0, 0)")))
        << html().toStdString();
    selectId("w");
    EXPECT_EQ(b().execCommand(platform::EditCommand::BackColor, QStringLiteral("16711680")), QString()); // blue
    EXPECT_TRUE(html().contains(QLatin1String("rgb(0, 0, 255)"))) << html().toStdString();
    selectId("w");
    EXPECT_EQ(b().execCommand(platform::EditCommand::EraseBackColor), QString());
    EXPECT_FALSE(html().contains(QLatin1String("rgb(0, 0, 255)"))) << html().toStdString();
}

// QueryFontSize answers "0" for a mixed selection (sizes 2 and 5), the shared size for a uniform
// one, and "3" for unstyled text. After SetFontSize with "x", the size read back is 3.
TEST_F(NoteBrowserTest, FontSizeOfTheSelection)
{
    write("<html><body><p id=m><font size=2>small</font> <font size=5>big</font></p>"
          "<p id=u><font size=5>all big</font></p><p id=d>default</p></body></html>");
    selectId("m");
    EXPECT_EQ(b().execCommand(platform::EditCommand::QueryFontSize), QStringLiteral("0"));
    selectId("u");
    EXPECT_EQ(b().execCommand(platform::EditCommand::QueryFontSize), QStringLiteral("5"));
    selectId("d");
    EXPECT_EQ(b().execCommand(platform::EditCommand::QueryFontSize), QStringLiteral("3"));
    EXPECT_EQ(b().execCommand(platform::EditCommand::SetFontSize, QStringLiteral("6")), QString());
    selectId("d");
    EXPECT_EQ(b().queryFontSize(), 6);
    EXPECT_EQ(b().execCommand(platform::EditCommand::SetFontSize, QStringLiteral("x")), QString()); // default 3
    selectId("d");
    EXPECT_EQ(b().queryFontSize(), 3);
}

// The family, pixel size and colour come from the style in force at the selection. The body's 12px
// and black reach the paragraphs that set nothing, and a quoted family list gives its first family
// without the quotes.
TEST_F(NoteBrowserTest, TheSelectionsFontIsNamedAsThePageNamesIt)
{
    write("<html><body style=\"FONT-SIZE: 12px; FONT-FAMILY: 宋体; COLOR: #000000\">"
          "<p id=plain>plain</p><p id=quoted><span style=\"font-family: 'Times New Roman', serif; font-size: 20px; "
          "color: rgb(255, 0, 0)\">quoted</span></p><p id=face><font face=楷体 color=#0000ff>face</font></p>"
          "</body></html>");
    // pixelSize is a double and is compared with EXPECT_DOUBLE_EQ.
    struct Case {
        const char* id;
        const char* family;
        double pixelSize;
        QColor color;
    };
    const Case cases[] = {
        {"plain", "宋体", 12, QColor(0, 0, 0)},
        {"quoted", "Times New Roman", 20, QColor(255, 0, 0)},
        {"face", "楷体", 12, QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        selectId(c.id);
        const std::optional<platform::SelectionFont> font = b().selectionFont();
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->family, QString::fromUtf8(c.family));
        EXPECT_DOUBLE_EQ(font->pixelSize, c.pixelSize);
        EXPECT_EQ(font->color, c.color);
    }
}

// The caret is collapsed to the end of PIC1 so that ParagraphWithId makes a new paragraph after
// it. insertHtmlAtElementStart reports true only when the id exists; "nope" gives false.
TEST_F(NoteBrowserTest, ParagraphWithIdAtTheCaretTakesHtml)
{
    write("<html><body><p id=PIC1>first</p></body></html>");
    selectId("PIC1");
    ASSERT_TRUE(b().runScript(QStringLiteral("getSelection().collapseToEnd(); return true;")));
    EXPECT_EQ(b().execCommand(platform::EditCommand::ParagraphWithId, QStringLiteral("PIC2")), QString());
    EXPECT_EQ(b().elementExists(QStringLiteral("PIC2")), true);
    EXPECT_EQ(b().insertHtmlAtElementStart(QStringLiteral("PIC2"), QStringLiteral("<b>in</b>")), true);
    EXPECT_TRUE(html().contains(QLatin1String("id=\"PIC2\"><b>in</b>"))) << html().toStdString();
    EXPECT_EQ(b().insertHtmlAtElementStart(QStringLiteral("nope"), QStringLiteral("x")), false);
}

// The caret sits after "ab", so the break lands right after that text. A new paragraph there
// leaves at least two <p elements.
TEST_F(NoteBrowserTest, LineBreakAndNewParagraph)
{
    write("<html><body><p id=w>ab</p></body></html>");
    selectId("w");
    ASSERT_TRUE(b().runScript(QStringLiteral("getSelection().collapseToEnd(); return true;")));
    EXPECT_EQ(b().execCommand(platform::EditCommand::LineBreak), QString());
    EXPECT_TRUE(html().contains(QLatin1String("ab<br>"))) << html().toStdString();
    EXPECT_EQ(b().execCommand(platform::EditCommand::NewParagraph), QString());
    EXPECT_GE(html().count(QLatin1String("<p")), 2) << html().toStdString();
}

// The selected text joins paragraphs with an empty line between them (CRLF twice). After
// clearSelection the selected text is empty, and a paste replaces the selected paragraph's text.
TEST_F(NoteBrowserTest, SelectionTextAndPasteOverIt)
{
    write("<html><body><p id=a>abc</p><p id=b>def</p></body></html>");
    ASSERT_TRUE(b().selectAll());
    EXPECT_EQ(b().selectionText().value(), QStringLiteral("abc\r\n\r\ndef"));
    ASSERT_TRUE(b().clearSelection());
    EXPECT_EQ(b().selectionText().value(), QString());
    selectId("a");
    ASSERT_TRUE(b().pasteHtmlOverSelection(QStringLiteral("<i>x</i>")));
    EXPECT_TRUE(html().contains(QLatin1String("<i>x</i>"))) << html().toStdString();
    EXPECT_FALSE(html().contains(QLatin1String("abc")));
}

// Pasting works with design mode off: the image ends up as the first child of paragraph a, in
// place of its text.
TEST_F(NoteBrowserTest, PasteHtmlWorksOutsideDesignModeToo)
{
    ASSERT_TRUE(b().setDesignMode(false));
    write("<html><body><p id=a>abc</p></body></html>");
    selectId("a");
    ASSERT_TRUE(b().pasteHtmlOverSelection(QStringLiteral("<img src=\"data:image/png;base64,AA==\">")));
    EXPECT_TRUE(html().contains(QLatin1String("<p id=\"a\"><img"))) << html().toStdString();
}

// Each case gives the body, the search, the replacement, whether to replace all, the expected
// return and the expected body text.
TEST_F(NoteBrowserTest, ReplaceText)
{
    struct Case {
        const char* body;
        const char* find;
        const char* repl;
        bool all;
        bool replaced;
        const char* text;
    };
    // Matching ignores case ("abc" finds "ABC"), and a replacement that contains the search ("a"
    // by "aa") is not searched again. A match may also span markup ("tw" across <b>t</b>wo).
    const Case cases[] = {
        {"ABC abc xabcx", "abc", "-", true, true, "- - x-x"},
        {"ABC abc xabcx", "abc", "-", false, true, "- abc xabcx"},
        {"a ba", "a", "aa", true, true, "aa baa"},
        {"one two one", "one", "", true, true, "two"},
        {"one <b>t</b>wo", "tw", "X", true, true, "one Xo"},
        {"nothing here", "xyz", "-", true, false, "nothing here"},
        {" a  a ", " a", "b", true, true, "ab"}, // the page shows "a a"
    };
    // Each case starts from a fresh page, so the replacements of one case do not carry into the
    // next.
    for (const Case& c : cases) {
        write(QByteArray("<html><body><p>") + c.body + "</p></body></html>");
        EXPECT_EQ(b().replaceText(QString::fromUtf8(c.find), QString::fromUtf8(c.repl), c.all), c.replaced) << c.body;
        EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray(c.text)) << c.body << " / " << c.find;
    }
    // The replacement is inserted as markup, so the <b> element and the entity stay as written. An
    // empty search replaces nothing and returns false.
    write("<html><body><p>make word bold</p></body></html>");
    EXPECT_EQ(b().replaceText(QStringLiteral("word"), QStringLiteral("<b>word</b> &amp;"), true), true);
    EXPECT_TRUE(html().contains(QLatin1String("<b>word</b> &amp;"))) << html().toStdString();
    EXPECT_EQ(b().replaceText(QString(), QStringLiteral("x"), true), false);
}

// Properties are set one by one, and the rest of the inline style is kept. The unitless "2" reads
// back as "2px", and #112233 reads back as rgb(17, 34, 51): 0x11, 0x22, 0x33.
TEST_F(NoteBrowserTest, BodyInlineStyle)
{
    write("<html><body style=\"COLOR: #112233; MARGIN: 2% 5% 2% 5%\">x</body></html>");
    ASSERT_TRUE(b().setBodyStyleProperties({{QStringLiteral("margin-left"), QStringLiteral("30%")},
                                            {QStringLiteral("margin-right"), QStringLiteral("30%")},
                                            {QStringLiteral("margin-top"), QStringLiteral("2")},
                                            {QStringLiteral("margin-bottom"), QStringLiteral("2")}}));
    EXPECT_EQ(b().bodyStyleProperty(QStringLiteral("margin-left")), QStringLiteral("30%"));
    EXPECT_EQ(b().bodyStyleProperty(QStringLiteral("margin-top")), QStringLiteral("2px"));
    EXPECT_EQ(b().bodyStyleProperty(QStringLiteral("color")), QStringLiteral("rgb(17, 34, 51)"));
    EXPECT_TRUE(html().contains(QLatin1String("30%"))) << html().toStdString();
}

// These assertions end only this test; the local browser goes when the test returns.
TEST_F(NoteBrowserTest, FindTextCountsMatches)
{
    // A browser of its own: a few milliseconds after a find, the engine takes the page's selection away,
    // which would reach the next test's page.
    NoteBrowser own;
    own.resize(640, 400);
    own.show();
    own.setCallTimeout(20s);
    ASSERT_TRUE(own.navigateBlank());
    ASSERT_TRUE(own.setDesignMode(true));
    ASSERT_TRUE(own.writePage("<html><body><p>hello Hello hello</p></body></html>"));
    // Without the second argument, the search ignores case and finds all three. With true it
    // matches case and finds the two lowercase ones. An empty search still gives a result.
    auto r = own.findText(QStringLiteral("hello"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->matches, 3);
    r = own.findText(QStringLiteral("hello"), true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->matches, 2);
    EXPECT_TRUE(own.findText(QString()));
}

// Clearing the clipboard first keeps text left by an earlier run from satisfying the first check.
TEST_F(NoteBrowserTest, CopyAndPasteThroughTheClipboard)
{
    QGuiApplication::clipboard()->clear();
    write("<html><body><p id=a>copied</p><p id=b>x</p></body></html>");
    selectId("a");
    ASSERT_TRUE(b().copy());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));
    selectId("b");
    ASSERT_TRUE(b().paste());
    // The paste replaced the "x" of paragraph b, so the body holds the word twice, separated by an
    // empty line.
    EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray("copied\r\n\r\ncopied"));
    // Cut takes the selection out; plain text pastes as text.
    selectId("a");
    ASSERT_TRUE(b().cut());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));
    EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray("copied"));
    QGuiApplication::clipboard()->setText(QStringLiteral("<b>plain</b>"));
    selectId("b");
    ASSERT_TRUE(b().paste());
    EXPECT_TRUE(html().contains(QLatin1String("&lt;b&gt;plain&lt;/b&gt;"))) << html().toStdString();
    // An empty selection copies nothing and leaves the clipboard alone.
    ASSERT_TRUE(b().clearSelection());
    ASSERT_TRUE(b().copy());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("<b>plain</b>"));
}

// The 3 MiB of bytes grow by 4/3 in base64 to 4 MiB, so the page passes the asserted 4 MiB.
TEST_F(NoteBrowserTest, APageOverTwoMegabytesWritesCompletely)
{
    // A note with a large picture: one long data address.
    QByteArray data(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 7919) & 0xFF);
    const QByteArray page = "<html><body><p>\xe4\xb8\xad</p><p><img src=\"data:image/png;base64," + data.toBase64()
                            + "\"></p><p id=\"end\">END</p></body></html>";
    ASSERT_GT(page.size(), 4 * 1024 * 1024);
    write(page);
    const auto h = b().outerHtmlUtf8();
    ASSERT_TRUE(h);
    // The engine inserts "<head></head>" (13 bytes) and changes nothing else, so the length is the
    // page's plus 13.
    EXPECT_EQ(h->size(), page.size() + QByteArray("<head></head>").size());
    EXPECT_TRUE(h->endsWith("<p id=\"end\">END</p></body></html>"));
    EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray("\xe4\xb8\xad\r\n\r\nEND"));
    // A small page is written back so that later tests do not carry a document of over 4 MiB.
    write("<html><body></body></html>");
}

// The script keeps the page busy for 1500 ms against a 200 ms timeout.
TEST_F(NoteBrowserTest, ACallThatDoesNotAnswerInTimeFails)
{
    b().setCallTimeout(200ms);
    const auto r = b().runScript(QStringLiteral("var t = Date.now(); while (Date.now() - t < 1500) {} return 1;"));
    // The timeout is restored before the checks, so a failed EXPECT cannot leave the shared
    // browser at 200 ms.
    b().setCallTimeout(20s);
    EXPECT_FALSE(r);
    EXPECT_EQ(b().lastError(), QStringLiteral("timeout"));
    // The page answers again once it is free.
    EXPECT_EQ(b().runScript(QStringLiteral("return 2;")).value_or(0).toInt(), 2);
}

// A thrown error's message becomes lastError. An array comes back as a two-item list. `undefined`
// gives an engaged optional holding an invalid QVariant, which is not the same as a failed call.
TEST_F(NoteBrowserTest, AScriptThatThrowsFails)
{
    EXPECT_FALSE(b().runScript(QStringLiteral("throw new Error('boom');")));
    EXPECT_EQ(b().lastError(), QStringLiteral("boom"));
    EXPECT_EQ(b().runScript(QStringLiteral("return [1, 'a'];")).value().toList().size(), 2);
    const auto undef = b().runScript(QStringLiteral("return undefined;"));
    ASSERT_TRUE(undef);
    EXPECT_FALSE(undef->isValid());
}

// The signal may already have fired while the script ran, so the spy is checked before it waits.
// The page and its text stay, and the browser stays ready.
TEST_F(NoteBrowserTest, NavigationAwayIsRefusedAndReported)
{
    write("<html><body><p>stay</p></body></html>");
    QSignalSpy spy(&b(), &NoteBrowser::navigationRequested);
    ASSERT_TRUE(b().runScript(QStringLiteral("location.href = 'https://example.invalid/x'; return true;")));
    ASSERT_TRUE(!spy.isEmpty() || spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://example.invalid/x")));
    EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray("stay"));
    EXPECT_TRUE(b().isReady());
}

// Each case gives the page, a script to run after the write, and the design mode to set first. The
// link case clicks with design mode off.
TEST_F(NoteBrowserTest, ADocumentThePageLoadedItselfIsNeverReadAsTheNote)
{
    // The page itself empties the document (to about:blank, which the engine lets it reach): the document
    // cannot be read, so no save can store it, until the program writes a page or navigates again.
    const struct {
        const char* name;
        QByteArray page;
        const char* script; // run after the write; empty: the page acts by itself
        bool designMode;
    } cases[] = {
        {"refresh", "<html><head><meta http-equiv=refresh content=\"0;url=about:blank\"></head><body><p>note</p>"
                    "</body></html>", "", true},
        {"link", "<html><body><p><a id=l href=\"about:blank\">note</a></p></body></html>",
                 "document.getElementById('l').click(); return true;", false},
        {"location", "<html><body><p>note</p></body></html>", "location.href = 'about:blank'; return true;", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(b().setDesignMode(c.designMode));
        write(c.page);
        EXPECT_EQ(b().bodyTextUtf8().value_or("<failed>"), QByteArray("note")) << c.name;
        // The spy counts loads from here on, so it sees the load that the page or script starts.
        QSignalSpy loads(b().view()->page(), &QWebEnginePage::loadFinished);
        if (*c.script) {
            ASSERT_TRUE(b().runScript(QString::fromLatin1(c.script))) << c.name;
        }
        ASSERT_TRUE(!loads.isEmpty() || loads.wait(5000)) << c.name;
        EXPECT_FALSE(b().outerHtmlUtf8()) << c.name;
        EXPECT_FALSE(b().bodyTextUtf8()) << c.name;
        EXPECT_EQ(b().lastError(), QStringLiteral("the page replaced its document")) << c.name;
        write("<html><body><p>written</p></body></html>");
        EXPECT_EQ(b().bodyTextUtf8().value_or("<failed>"), QByteArray("written")) << c.name;
    }
    // This case waits a fixed 300 ms rather than for a load signal, then expects the document to
    // be unreadable.
    ASSERT_TRUE(b().setDesignMode(true));
    write("<html><body><p>x</p></body></html>");
    ASSERT_TRUE(b().runScript(QStringLiteral("location.href = 'about:blank'; return true;")));
    QTest::qWait(300);
    ASSERT_FALSE(b().bodyTextUtf8());
    // The program's own navigation gives a document of its own again.
    ASSERT_TRUE(b().navigateBlank());
    EXPECT_EQ(b().bodyTextUtf8().value_or("<failed>"), QByteArray());
    EXPECT_EQ(b().designMode(), true);
}

// QPrinter is set to write a PDF to a file in the scratch folder. A file of over 100 bytes shows
// that something was printed.
TEST_F(NoteBrowserTest, PrintsToAPrinter)
{
    write("<html><body><p>printed</p></body></html>");
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    EXPECT_TRUE(b().print(&printer));
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("out.pdf"))).size(), 100);
}

// The callback writes `started` by reference, so it must have run by the time printToPdf returns.
TEST_F(NoteBrowserTest, APdfStartedIsMadeBeforeTheNextPrintAndOutlivesNoBrowser)
{
    write("<html><body><p>printed</p></body></html>");
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    QByteArray started;
    ASSERT_TRUE(b().startPrintToPdf(a4, {}, [&](const QByteArray& pdf) { started = pdf; }));
    // The engine makes one PDF at a time: the next one waits for the started one.
    EXPECT_TRUE(b().printToPdf(a4).value_or(QByteArray()).startsWith("%PDF"));
    EXPECT_TRUE(started.startsWith("%PDF"));

    // A browser that goes while its PDF is being made.
    auto gone = std::make_unique<NoteBrowser>();
    ASSERT_TRUE(gone->navigateBlank());
    ASSERT_TRUE(gone->writePage("<html><body><p>printed</p></body></html>"));
    ASSERT_TRUE(gone->startPrintToPdf(a4, {}, [](const QByteArray&) {}));
    gone.reset();
    EXPECT_TRUE(b().printToPdf(a4).has_value());
}

// Numbers 41, 42 and 44 each emit one request signal for the program (font dialog, find, print
// preview) and answer with the empty string.
TEST_F(NoteBrowserTest, DialogNumbersAskTheProgram)
{
    QSignalSpy font(&b(), &NoteBrowser::fontDialogRequested);
    QSignalSpy find(&b(), &NoteBrowser::findRequested);
    QSignalSpy preview(&b(), &NoteBrowser::printPreviewRequested);
    EXPECT_EQ(b().execCommand(41), QString());
    EXPECT_EQ(b().execCommand(42), QString());
    EXPECT_EQ(b().execCommand(44), QString());
    EXPECT_EQ(font.size(), 1);
    EXPECT_EQ(find.size(), 1);
    EXPECT_EQ(preview.size(), 1);
}

// The focus proxy is checked only when the view has one. An unrelated widget and a null pointer
// both give nullptr.
TEST_F(NoteBrowserTest, EngineWidgetsBelongToTheirBrowser)
{
    EXPECT_EQ(NoteBrowser::fromWidget(b().view()), &b());
    if (QWidget* proxy = b().view()->focusProxy()) {
        EXPECT_EQ(NoteBrowser::fromWidget(proxy), &b());
    }
    QWidget other;
    EXPECT_EQ(NoteBrowser::fromWidget(&other), nullptr);
    EXPECT_EQ(NoteBrowser::fromWidget(nullptr), nullptr);
}

// The click goes to the engine's input widget, the focus proxy. The menu is left to the program's
// signal, and the body text stays unchanged.
TEST_F(NoteBrowserTest, ARightClickAsksTheProgramForItsMenu)
{
    write("<html><body><p>menu</p></body></html>");
    QSignalSpy spy(&b(), &NoteBrowser::contextMenuRequested);
    QWidget* input = b().view()->focusProxy();
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::RightButton, {}, QPoint(30, 20));
    ASSERT_TRUE(!spy.isEmpty() || spy.wait(5000));
    EXPECT_EQ(b().bodyTextUtf8().value(), QByteArray("menu"));
}

// Asking before the load fails, yet the request is kept: after navigateBlank the browser is in
// design mode.
TEST(NoteBrowserEarly, ADesignModeAskedForBeforeTheLoadHoldsAfterIt)
{
    NoteBrowser early;
    EXPECT_FALSE(early.setDesignMode(true));
    ASSERT_TRUE(early.navigateBlank());
    EXPECT_EQ(early.designMode(), true);
}

// A browser whose blank page has not loaded cannot answer: every call fails, none gives an empty value.
TEST(NoteBrowserNotReady, CallsBeforeTheBlankPageFail)
{
    NoteBrowser fresh;
    EXPECT_FALSE(fresh.isReady());
    EXPECT_FALSE(fresh.outerHtmlUtf8());
    EXPECT_FALSE(fresh.bodyTextUtf8());
    EXPECT_FALSE(fresh.writePage("<html><body>x</body></html>"));
    EXPECT_FALSE(fresh.setDesignMode(true));
    EXPECT_FALSE(fresh.selectionText());
    EXPECT_FALSE(fresh.execCommand(platform::EditCommand::Bold));
    EXPECT_FALSE(fresh.copy());
    EXPECT_FALSE(fresh.findText(QStringLiteral("x")));
    EXPECT_EQ(fresh.lastError(), QStringLiteral("not ready"));
    // A number that names no command still answers with the empty string, even without a page.
    EXPECT_EQ(fresh.execCommand(1017), QString()); // no command: answers without the page
}

} // namespace
