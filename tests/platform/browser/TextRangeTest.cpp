// The text range of the note page on the real engine, offscreen: pastes go in once, in place, as one undo
// step; replacements stand inside the formatting they replace; find sees the text as the page shows it.
// The clipboard cases run again on an X display of their own.
#include "support/DropFromOutside.h"
#include "support/OwnDisplay.h"

#include "platform/browser/EditCommandTable.h"
#include "platform/browser/NoteBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace std::chrono_literals;
using platform::NoteBrowser;
namespace ec = platform::EditCommand;

namespace {

// The paragraph a holds "hello world"; caretAfterHello puts the caret at offset 5 of its text, and
// the waits below compare against its serialised form, where the engine writes the id in quotes as
// id="a".
const QByteArray kPage = "<html><body><p id=a>hello world</p></body></html>";
// A body with an inline style and no content, so bodyHtml() is empty before anything lands, and
// the cases compare the body's style attribute before and after.
const QByteArray kEmptyPage = "<html><body style=\"FONT-SIZE: 12px; FONT-FAMILY: \xe5\xae\x8b\xe4\xbd\x93; "
                              "COLOR: #000000\"></body></html>";

// One NoteBrowser serves the whole suite; each case rewrites the page with write() instead of
// making a new browser. The static helpers are public so that the free functions and the lambdas
// of the tables can call them.
class TextRangeTest : public ::testing::Test {
public: // the cases of a table act on the fixture
    static void SetUpTestSuite()
    {
        // Created once here and deleted in TearDownTestSuite; b() assumes this ran.
        s_browser = new NoteBrowser;
        s_browser->resize(640, 400);
        s_browser->show();
        s_browser->setCallTimeout(30s);
        ASSERT_TRUE(s_browser->navigateBlank());
        // Design mode makes the page editable, so pastes, typing, replacements and undo act on it;
        // a failed assertion returns from this function and skips the rest of the setup.
        ASSERT_TRUE(s_browser->setDesignMode(true));
    }
    static void TearDownTestSuite()
    {
        delete s_browser;
        s_browser = nullptr;
    }
    static NoteBrowser& b() { return *s_browser; }
    // The focus proxy is the widget that takes the key and mouse events QTest sends, so keys,
    // clicks and drops all go to it.
    static QWidget* input() { return b().view()->focusProxy(); }
    static void write(const QByteArray& html) { ASSERT_TRUE(b().writePage(html)); }
    // Yields "<failed>" when the call fails, so a comparison fails visibly instead of matching
    // another empty result.
    static QString html() { return QString::fromUtf8(b().outerHtmlUtf8().value_or("<failed>")); }
    static QString bodyHtml() { return b().runScript(QStringLiteral("return document.body.innerHTML;"))->toString(); }
    static QString text() { return QString::fromUtf8(b().bodyTextUtf8().value_or("<failed>")); }
    // A failed call gives an invalid QVariant, whose toString() is empty.
    static QVariant script(const QString& body) { return b().runScript(body).value_or(QVariant()); }
    // The caret after "hello" in the paragraph a.
    static void caretAfterHello()
    {
        // A collapsed range at offset 5 of the text node sits between "hello" and " world";
        // removing the other ranges first leaves it as the selection's only range.
        ASSERT_TRUE(b().runScript(QStringLiteral(
            "var t = document.getElementById('a').firstChild, r = document.createRange();"
            "r.setStart(t, 5); r.collapse(true); var s = getSelection(); s.removeAllRanges(); s.addRange(r);"
            "return true;")));
    }
    static void undo() { ASSERT_TRUE(b().execCommand(ec::Undo)); }
    // Waits until the body differs from `before` (the engine's paste and drop land a moment later).
    static bool waitForChange(const QString& before)
    {
        // Polls up to 100 times at 50 ms, about five seconds in all, and returns false if the body
        // never changed.
        for (int i = 0; i < 100; ++i) {
            if (bodyHtml() != before)
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // The point is in the input widget's coordinates.
    static void dropFromOutside(QMimeData* data, const QPoint& at) { qytest::dropFromOutside(input(), data, at); }

    static NoteBrowser* s_browser;
};

NoteBrowser* TextRangeTest::s_browser = nullptr;

// What a clipboard can hold; `mark` is what lands in the page's text once.
struct ClipboardForm {
    const char* name;
    // Makes a fresh QMimeData on each call because QClipboard takes ownership of what setMimeData
    // receives.
    std::function<QMimeData*()> make;
};

// Carries the word both as HTML and as plain text, so every form except the picture can be checked
// by counting MARK exactly once in the page's text.
QMimeData* htmlForm(const char* markup)
{
    auto* data = new QMimeData;
    data->setHtml(QString::fromUtf8(markup));
    data->setText(QStringLiteral("MARK"));
    return data;
}

const ClipboardForm kForms[] = {
    {"plain text", [] { auto* d = new QMimeData; d->setText(QStringLiteral("MARK")); return d; }},
    {"inline fragment", [] { return htmlForm("<b>MARK</b>"); }},
    {"paragraph", [] { return htmlForm("<p>MARK</p>"); }},
    {"paragraph and line feed", [] { return htmlForm("<p>MARK</p>\n"); }},
    {"paragraph and two line feeds", [] { return htmlForm("<p>MARK</p>\n\n"); }},
    {"four paragraphs with a link",
     [] { return htmlForm("<p><a href=\"http://example.invalid/\">MARK</a> one</p><p>two</p><p>three</p><p>four</p>\n"); }},
    {"fragment comments of a copied selection",
     [] { return htmlForm("<html><body>\n<!--StartFragment--><p>MARK</p><!--EndFragment-->\n</body>\n</html>"); }},
    {"whole document",
     [] { return htmlForm("<html><head><meta charset=\"utf-8\"><title>T</title><style>p{color:red}</style></head>"
                          "<body><p>MARK</p></body></html>\n"); }},
    {"picture", [] {
         auto* d = new QMimeData;
         // A 4 by 3 red image; pasted, it lands as a PNG data URL, which pictures() counts.
         QImage image(4, 3, QImage::Format_RGB32);
         image.fill(Qt::red);
         d->setImageData(image);
         return d;
     }},
};

// The ways a paste reaches the page: the paste command, and the engine's own paste (Ctrl+V in the page,
// the path a middle click takes as well).
const std::pair<const char*, std::function<void()>> kPastes[] = {
    {"paste command", [] { ASSERT_TRUE(TextRangeTest::b().execCommand(ec::Paste)); }},
    {"Ctrl+V in the page", [] {
         // Focus goes to the document first so that the key click reaches the editable page.
         TextRangeTest::b().focusDocument();
         QTest::keyClick(TextRangeTest::input(), Qt::Key_V, Qt::ControlModifier);
     }},
};

// Counts only images whose source is an inline PNG data URL.
int pictures(const QString& html) { return int(html.count(QLatin1String("<img src=\"data:image/png;base64,"))); }

// Runs every clipboard form through every way of pasting: once, where the caret was, one undo.
void pastesEveryFormOnceWhereTheCaretWas()
{
    // Two ways times nine forms gives 18 runs; each starts from a freshly written page, so no run
    // sees another's paste or undo history.
    for (const auto& [how, pasteNow] : kPastes) {
        for (const ClipboardForm& form : kForms) {
            SCOPED_TRACE(std::string(how) + ": " + form.name);
            TextRangeTest::write(kPage);
            const QString before = TextRangeTest::html();
            // The clipboard is filled and given a moment before the caret is placed and the paste
            // is sent.
            QGuiApplication::clipboard()->setMimeData(form.make());
            QTest::qWait(50);
            TextRangeTest::caretAfterHello();
            pasteNow();
            // Waits for the body to differ from the page kPage wrote.
            ASSERT_TRUE(TextRangeTest::waitForChange(QStringLiteral("<p id=\"a\">hello world</p>")));
            QTest::qWait(200); // a second copy would come now
            const QString text = TextRangeTest::text(), page = TextRangeTest::bodyHtml();
            if (std::strcmp(form.name, "picture") == 0) {
                EXPECT_EQ(pictures(page), 1) << page.toStdString();
                // The picture must stand at offset 5, between "hello" and " world".
                EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("hello<img [^>]*> world")))) << page.toStdString();
            } else {
                EXPECT_EQ(text.count(QLatin1String("MARK")), 1) << text.toStdString();
                // The \s* allows the line break that a pasted paragraph puts between "hello" and
                // MARK.
                EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^hello\\s*MARK")))) << text.toStdString();
                EXPECT_TRUE(text.endsWith(QLatin1String("world"))) << text.toStdString();
                // The head of the whole-document form must not be carried into the page.
                EXPECT_FALSE(page.contains(QLatin1String("<style")) || page.contains(QLatin1String("<title"))
                             || page.contains(QLatin1String("<meta")))
                    << page.toStdString();
            }
            // One undo must bring back the whole page as it was before the paste, so the paste is
            // a single undo step.
            TextRangeTest::undo();
            EXPECT_EQ(TextRangeTest::html(), before);
        }
    }
}

TEST_F(TextRangeTest, EveryClipboardFormPastesOnceWhereTheCaretWasAndOneUndoTakesItBack)
{
    pastesEveryFormOnceWhereTheCaretWas();
}

// Pasted and dropped content takes the page's own style; the BODY keeps it, so a later change of the
// page's style reaches the new text too.
TEST_F(TextRangeTest, PastesAndDropsIntoAnEmptyNoteLeaveThePagesStyleOnThePage)
{
    // Each way acts on the empty note; the drops come from outside the page, as from another
    // program.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"paste command of a paragraph", [] {
             QGuiApplication::clipboard()->setMimeData(htmlForm("<p>MARK</p>"));
             ASSERT_TRUE(b().execCommand(ec::Paste)) << b().lastError().toStdString();
         }},
        {"paste command of text", [] {
             QGuiApplication::clipboard()->setText(QStringLiteral("MARK"));
             ASSERT_TRUE(b().execCommand(ec::Paste));
         }},
        {"Ctrl+V in the page", [] {
             QGuiApplication::clipboard()->setMimeData(htmlForm("<!--StartFragment-->MARK<!--EndFragment-->"));
             b().focusDocument();
             QTest::keyClick(input(), Qt::Key_V, Qt::ControlModifier);
         }},
        {"text dropped from another program", [] {
             QMimeData data;
             data.setText(QStringLiteral("MARK"));
             // A point near the top of the view, inside the empty body.
             dropFromOutside(&data, QPoint(100, 15));
         }},
        {"HTML dropped from another program", [] {
             QMimeData data;
             data.setHtml(QStringLiteral("<p>MARK</p>"));
             dropFromOutside(&data, QPoint(100, 15));
         }},
    };
    for (const auto& [name, act] : ways) {
        SCOPED_TRACE(name);
        write(kEmptyPage);
        const QString style = script(QStringLiteral("return document.body.getAttribute('style');")).toString();
        act();
        // The empty body's innerHTML is the empty string, so any content counts as the change.
        ASSERT_TRUE(waitForChange(QString()));
        EXPECT_EQ(text(), QStringLiteral("MARK"));
        EXPECT_EQ(script(QStringLiteral("return document.body.getAttribute('style');")).toString(), style);
        const QString inside = bodyHtml();
        // The new content must carry no formatting of its own, so the body's style alone decides
        // how it looks.
        EXPECT_FALSE(inside.contains(QLatin1String("style=")) || inside.contains(QLatin1String("<font"))
                     || inside.contains(QLatin1String("<span")))
            << inside.toStdString();
        // Sets the body's colour to #00ff00. The script then walks the text nodes to the first one
        // containing MARK and reads its parent's computed colour, which must be rgb(0, 255, 0).
        ASSERT_TRUE(b().setBodyStyleProperties({{QStringLiteral("color"), QStringLiteral("#00ff00")}}));
        EXPECT_EQ(script(QStringLiteral(
                      "var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
                      "while ((n = w.nextNode()) && n.data.indexOf('MARK') < 0) {}"
                      "return getComputedStyle(n.parentNode).color;")).toString(),
                  QStringLiteral("rgb(0, 255, 0)"));
    }
}

// A replacement stands where the match stood, inside its formatting, and nothing around it changes.
TEST_F(TextRangeTest, AReplacementStandsInsideTheFormattingOfWhatItReplaced)
{
    struct Case {
        const char* body;
        const char* find;
        const char* replacement;
        const char* bodyAfter;
    };
    // The replacement is HTML: "<b>XQ</b>" becomes an element, and "&amp;" becomes an ampersand
    // that serialises back as &amp;. In the "<i>ab</i>cd" case the match "bc" crosses the end of
    // the italic, and the replacement stays inside it while "d" stays outside.
    const Case cases[] = {
        {"<p><font color=\"#ff0000\">abc</font></p>", "b", "XQ", "<p><font color=\"#ff0000\">aXQc</font></p>"},
        {"<p><b>abc</b></p>", "b", "XQ", "<p><b>aXQc</b></p>"},
        {"<p>a <span style=\"font-size:30px\">word</span> b</p>", "word", "XQ",
         "<p>a <span style=\"font-size:30px\">XQ</span> b</p>"},
        {"<p><font color=\"#ff0000\">one word</font></p>", "word", "<b>XQ</b>",
         "<p><font color=\"#ff0000\">one <b>XQ</b></font></p>"},
        {"<p><i>ab</i>cd</p>", "bc", "XQ", "<p><i>aXQ</i>d</p>"},
        {"<p><font color=\"#ff0000\">a b</font></p>", "b", "&amp;", "<p><font color=\"#ff0000\">a &amp;</font></p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Each body has exactly one match, so a single replacement and Replace all must give the
        // same body.
        for (const bool all : {false, true}) {
            write(QByteArray("<html><body>") + c.body + "</body></html>");
            // replaceText returns true when it replaced something.
            EXPECT_EQ(b().replaceText(QString::fromUtf8(c.find), QString::fromUtf8(c.replacement), all), true);
            EXPECT_EQ(bodyHtml(), QString::fromUtf8(c.bodyAfter));
            // The text may not gain a non-breaking space, as in "a &amp;", where the space before
            // the ampersand stays an ordinary one.
            EXPECT_FALSE(text().contains(QChar(0xA0)));
        }
    }
}

// Replace all is one step: one undo takes every replacement back; the engine's own steps keep their
// order around it, by the command and by the keys.
TEST_F(TextRangeTest, ReplaceAllIsOneUndoStep)
{
    QByteArray body;
    // Each paragraph holds "ab" three times, so 3000 paragraphs give 9000 replacements.
    for (int i = 0; i < 3000; ++i)
        body += "<p>ab <b>ab</b> c\xe4\xb8\xad ab</p>";
    write("<html><body>" + body + "</body></html>");
    const QString before = html();
    ASSERT_EQ(b().replaceText(QStringLiteral("ab"), QStringLiteral("<i>x</i>"), true), true);
    EXPECT_EQ(bodyHtml().count(QLatin1String("<i>x</i>")), 9000);
    // Undo, Redo, Undo: every step must move all 9000 replacements at once.
    undo();
    EXPECT_EQ(html(), before);
    ASSERT_TRUE(b().execCommand(ec::Redo));
    EXPECT_EQ(bodyHtml().count(QLatin1String("<i>x</i>")), 9000);
    undo();
    EXPECT_EQ(html(), before);

    // A key typed after a replacement is undone first, then the replacement, then the key typed before.
    write(kPage);
    const QString original = html();
    b().focusDocument();
    caretAfterHello();
    // Types a lowercase z after "hello", giving "helloz world".
    QTest::keyClick(input(), Qt::Key_Z);
    ASSERT_TRUE(waitForChange(QStringLiteral("<p id=\"a\">hello world</p>")));
    const QString typedBefore = html();
    ASSERT_EQ(b().replaceText(QStringLiteral("world"), QStringLiteral("earth"), true), true);
    const QString replaced = html();
    // The expected text "helloz earthy" puts the y at the end of the replacement.
    QTest::keyClick(input(), Qt::Key_Y);
    ASSERT_TRUE(waitForChange(QStringLiteral("<p id=\"a\">helloz earth</p>")));
    EXPECT_EQ(text(), QStringLiteral("helloz earthy"));
    // Each Ctrl+Z is followed by a 200 ms wait before the page is read, and the three must take
    // back y, the replacement and z in that order.
    QTest::keyClick(input(), Qt::Key_Z, Qt::ControlModifier);
    QTest::qWait(200);
    EXPECT_EQ(html(), replaced);
    QTest::keyClick(input(), Qt::Key_Z, Qt::ControlModifier);
    QTest::qWait(200);
    EXPECT_EQ(html(), typedBefore);
    QTest::keyClick(input(), Qt::Key_Z, Qt::ControlModifier);
    QTest::qWait(200);
    EXPECT_EQ(html(), original);
}

// Find sees the text as the page shows it: white space as rendered, never across a line.
TEST_F(TextRangeTest, MatchesTheTextAsThePageShowsIt)
{
    struct Case {
        const char* body;
        const char* find;
        const char* textAfter; // nullptr: nothing matches
    };
    // White space collapses as rendered: a tab and runs of spaces match one space, while a
    // non-breaking space followed by a space renders as two and is matched by two. Matching
    // ignores case, as "A B" against "a\tb" shows, and it skips text hidden by display:none. In
    // pre, two spaces stay two; a line break or a new paragraph ends a line, so nothing matches
    // across it.
    const Case cases[] = {
        {"<p>hello\n   world</p>", "hello world", "X"},
        {"<p>a  b</p>", "a b", "X"},
        {"<p>a <b> b</b></p>", "a b", "X"},
        {"<p>a&nbsp; b</p>", "a  b", "X"},
        {"<p>a\tb</p>", "A B", "X"},
        {"<p>\n  hello world  \n</p>", "hello world", "X"},
        {"<pre>a  b</pre>", "a b", nullptr},
        {"<pre>a  b</pre>", "a  b", "X"},
        {"<p>a  b</p>", "a  b", nullptr},
        {"<p>hello<br>\n world</p>", "hello world", nullptr},
        {"<p>hello</p>\n<p>world</p>", "hello world", nullptr},
        {"<p>one <span style=\"display:none\">hidden </span>two</p>", "one two", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " / " + c.find);
        write(QByteArray("<html><body>") + c.body + "</body></html>");
        const QString before = bodyHtml();
        // The call returns true only when the case expects a match; then the whole text must be
        // "X", and otherwise the body must be unchanged.
        EXPECT_EQ(b().replaceText(QString::fromUtf8(c.find), QStringLiteral("X"), true), c.textAfter != nullptr);
        if (c.textAfter)
            EXPECT_EQ(text(), QString::fromUtf8(c.textAfter));
        else
            EXPECT_EQ(bodyHtml(), before);
    }
}

// The clipboard of the window system: each case runs itself on an X display of its own.
class TextRangeOnX : public TextRangeTest {
protected:
    void SetUp() override
    {
        // Outside its own display the case is handed to runOnOwnDisplay, and the test body returns
        // at once; the checks run only where onOwnDisplay holds.
        if (!qytest::onOwnDisplay())
            qytest::runOnOwnDisplay();
    }
};

TEST_F(TextRangeOnX, EveryClipboardFormPastesOnceThroughTheWindowSystemsClipboard)
{
    if (!qytest::onOwnDisplay())
        return;
    pastesEveryFormOnceWhereTheCaretWas();
}

TEST_F(TextRangeOnX, AMiddleClickPasteIntoAnEmptyNoteLeavesThePagesStyleOnThePage)
{
    if (!qytest::onOwnDisplay())
        return;
    // The selection clipboard is the one a middle click pastes from.
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
    write(kEmptyPage);
    const QString style = script(QStringLiteral("return document.body.getAttribute('style');")).toString();
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<html><body>\n<!--StartFragment--><p>MARK</p><!--EndFragment-->\n</body>\n</html>"));
    data->setText(QStringLiteral("MARK"));
    // Filled in selection mode, so only the middle click, not Ctrl+V, reads it.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Selection);
    QTest::qWait(300);
    QTest::mouseClick(input(), Qt::MiddleButton, {}, QPoint(100, 15));
    ASSERT_TRUE(waitForChange(QString()));
    QTest::qWait(200);
    EXPECT_EQ(text(), QStringLiteral("MARK"));
    EXPECT_EQ(script(QStringLiteral("return document.body.getAttribute('style');")).toString(), style);
    // The wrapper and the fragment comments are gone, and only the paragraph is left.
    EXPECT_EQ(bodyHtml(), QStringLiteral("<p>MARK</p>"));
    undo();
    // One undo leaves the body empty again.
    EXPECT_EQ(bodyHtml(), QString());
}

} // namespace
