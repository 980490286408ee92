// The shape of a paste on the real engine, offscreen, with what the engine itself copies: the source
// page's look comes off and the page's later style reaches the pasted text, while the copy's own
// formatting stays; a paste over a selection across blocks joins them as the engine's own paste does;
// tabs of plain text show as typed ones.
#include "support/OwnDisplay.h"

#include "platform/browser/EditCommandTable.h"
#include "platform/browser/NoteBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using platform::NoteBrowser;
namespace ec = platform::EditCommand;

namespace {

// A note page as the program writes it, with the page font size in pixels and the text colour.
QByteArray notePage(int pixels, const char* family, const char* colour, const char* background, const QByteArray& body)
{
    return "<HTML><BODY style=\"FONT-SIZE: " + QByteArray::number(pixels) + "px; FONT-FAMILY: " + family
           + "; COLOR: " + colour + "; LINE-HEIGHT: 150%; MARGIN: 2% 2% 2% 2%\" bgcolor=" + background + ">" + body
           + "</BODY></HTML>";
}

const char* const kSong = "\xe5\xae\x8b\xe4\xbd\x93"; // the note's default family

// Selects from (node a, offset) to (node b, offset); the nodes are expressions of the script.
QString selectScript(const char* a, int ao, const char* b, int bo)
{
    return QStringLiteral("var r = document.createRange(); r.setStart(%1, %2); r.setEnd(%3, %4);"
                          "var s = getSelection(); s.removeAllRanges(); s.addRange(r); return String(s);")
        .arg(QLatin1String(a)).arg(ao).arg(QLatin1String(b)).arg(bo);
}

class PasteShapeTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        for (NoteBrowser** b : {&s_source, &s_target}) {
            *b = new NoteBrowser;
            (*b)->resize(640, 400);
            (*b)->show();
            (*b)->setCallTimeout(30s);
            ASSERT_TRUE((*b)->navigateBlank());
            ASSERT_TRUE((*b)->setDesignMode(true));
        }
    }
    static void TearDownTestSuite()
    {
        delete s_source;
        delete s_target;
        delete s_engine;
        s_source = s_target = nullptr;
        s_engine = nullptr;
    }
    static NoteBrowser& target() { return *s_target; }
    static QVariant script(NoteBrowser& b, const QString& body) { return b.runScript(body).value_or(QVariant()); }
    static QString bodyHtml() { return script(target(), QStringLiteral("return document.body.innerHTML;")).toString(); }
    static bool waitForChange(const QString& before)
    {
        for (int i = 0; i < 100; ++i) {
            if (bodyHtml() != before)
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // The engine's copy of a selection made in a page of the source browser.
    static void copyIn(const QByteArray& page, const QString& select)
    {
        ASSERT_TRUE(s_source->writePage(page));
        ASSERT_FALSE(script(*s_source, select).toString().isEmpty());
        QGuiApplication::clipboard()->clear();
        focus(*s_source); // the engine copies from the focused page
        ASSERT_TRUE(s_source->copy());
        ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    }
    static void focus(NoteBrowser& b)
    {
        b.activateWindow();
        b.focusDocument();
        QTest::qWaitFor([&b] { return b.isActiveWindow(); }, 2000);
    }
    static void caretIn(const char* node, int offset)
    {
        ASSERT_TRUE(target().runScript(QStringLiteral(
            "var r = document.createRange(); r.setStart(%1, %2); r.collapse(true);"
            "var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true;")
                                           .arg(QLatin1String(node)).arg(offset)));
    }

    static NoteBrowser* s_source;
    static NoteBrowser* s_target;
    static QWebEngineView* s_engine; // a plain engine page: the measure of what the engine's paste gives
};

NoteBrowser* PasteShapeTest::s_source = nullptr;
NoteBrowser* PasteShapeTest::s_target = nullptr;
QWebEngineView* PasteShapeTest::s_engine = nullptr;

// The ways a paste reaches the page: the paste command, and the engine's own paste (Ctrl+V in the page).
const std::pair<const char*, std::function<void()>> kPastes[] = {
    {"paste command", [] { ASSERT_TRUE(PasteShapeTest::target().execCommand(ec::Paste)); }},
    {"Ctrl+V in the page", [] {
         PasteShapeTest::focus(PasteShapeTest::target());
         QTest::keyClick(PasteShapeTest::target().view()->focusProxy(), Qt::Key_V, Qt::ControlModifier);
     }},
};

// The engine's own paste of the clipboard over the selection that `select` makes in a page holding body
// (the BODY with the style and background given).
QString enginesPaste(const QString& body, const QString& select, const QString& bodyStyle = {},
                     const QString& background = {})
{
    QWebEngineView*& view = PasteShapeTest::s_engine;
    auto run = [view = view ? view : (view = new QWebEngineView)](const QString& js) {
        QVariant out;
        bool done = false;
        view->page()->runJavaScript(QStringLiteral("(function(){%1})()").arg(js), [&](const QVariant& v) {
            out = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return out;
    };
    if (!view->isVisible()) {
        view->resize(640, 400);
        view->show();
        bool loaded = false;
        QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&loaded] { loaded = true; });
        view->setHtml(QStringLiteral("<html><body></body></html>"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 10000));
        QObject::disconnect(view->page(), &QWebEnginePage::loadFinished, nullptr, nullptr);
    }
    run(QStringLiteral("var b = document.body; b.innerHTML = %1; b.setAttribute('style', %2);"
                       "b.setAttribute('bgcolor', %3); document.designMode = 'on';")
            .arg(QLatin1Char('\'') + body + QLatin1Char('\''), QLatin1Char('\'') + bodyStyle + QLatin1Char('\''),
                 QLatin1Char('\'') + background + QLatin1Char('\'')));
    run(select);
    view->activateWindow(); // the engine pastes into the focused page
    view->setFocus();
    QTest::qWaitFor([view] { return view->isActiveWindow(); }, 2000);
    view->page()->triggerAction(QWebEnginePage::Paste);
    QString after;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (after = run(QStringLiteral("return document.body.innerHTML;")).toString()) != body; },
                                10000));
    return after;
}

// How a word of the page shows: its computed size, colour, weight, the background it stands on and
// whether it sits in a link.
QString looks(const char* word)
{
    return PasteShapeTest::script(PasteShapeTest::target(), QStringLiteral(R"JS(
var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;
while ((n = w.nextNode()) && n.data.indexOf(%1) < 0) {}
if (!n) return 'missing';
var el = n.parentNode, c = getComputedStyle(el), back = el;
while (back && /rgba\(.*, 0\)|transparent/.test(getComputedStyle(back).backgroundColor)) back = back.parentNode;
return c.fontSize + ' ' + c.color + ' ' + c.fontWeight + ' ' + c.fontFamily + ' on ' +
       (back === document.body ? 'page' : getComputedStyle(back).backgroundColor) + (el.closest('a[href]') ? ' link' : '');
)JS").arg(QLatin1Char('\'') + QLatin1String(word) + QLatin1Char('\''))).toString();
}

// The page set-up's apply: the page again, its BODY with the new font size, family and colour.
void restylePage(int pixels)
{
    const auto page = PasteShapeTest::target().outerHtmlUtf8();
    ASSERT_TRUE(page);
    QString html = QString::fromUtf8(*page);
    html.replace(QRegularExpression(QStringLiteral("font-size: \\d+px; font-family: [^;]+; color: #[0-9a-f]+"),
                                    QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("FONT-SIZE: %1px; FONT-FAMILY: serif; COLOR: #00aa00").arg(pixels));
    ASSERT_TRUE(PasteShapeTest::target().writePage(html.toUtf8())) << html.toStdString();
}

// Real copies pasted into pages of three sizes: after the page's style changes, the plain words show
// in the page's new style on the page's background, the formatted ones keep their formatting.
void copiesTakeThePagesStyle()
{
    using T = PasteShapeTest;
    const QByteArray styled = "<p id=p>plainA <b>bold</b> <font color=red>red</font> <span style=\"font-size:30px\">"
                              "big</span> <a href=\"http://example.invalid/\">link</a> "
                              "<span style=\"background-color:yellow\">marked</span> plainZ</p>";
    struct Copy {
        const char* name;
        QByteArray body;
        const char* from;
        int fromOffset;
        const char* to;
        int toOffset;
        QStringList plain;                          // words that must follow the page
        QList<QPair<const char*, QString>> formatted; // word, what its look must contain
        bool inlineCopy; // pasted within the note, it gives what the engine's own paste gives
    };
    const QList<QPair<const char*, QString>> styledWords = {
        {"bold", QStringLiteral(" 700 ")}, {"red", QStringLiteral(" rgb(255, 0, 0) ")},
        {"big", QStringLiteral("30px ")}, {"link", QStringLiteral(" link")},
        {"marked", QStringLiteral(" on rgb(255, 255, 0)")}};
    const Copy copies[] = {
        {"a word", "<p id=p>hello world</p>", "p.firstChild", 6, "p.firstChild", 11, {QStringLiteral("world")}, {}, true},
        {"styled words", styled, "p.firstChild", 0, "p.lastChild", 7,
         {QStringLiteral("plainA"), QStringLiteral("plainZ")}, styledWords, true},
        {"a red word alone", "<p id=p>one <font color=red id=w>redword</font> two</p>", "w.firstChild", 0,
         "w.firstChild", 7, {}, {{"redword", QStringLiteral(" rgb(255, 0, 0) ")}}, true},
        {"part of a large word", "<p id=p>one <span id=w style=\"font-size:30px\">largeword</span> two</p>",
         "w.firstChild", 2, "w.firstChild", 9, {}, {{"rgeword", QStringLiteral("30px ")}}, true},
        {"a small word in a large one",
         "<p id=p>one <span style=\"font-size:30px\">big <span style=\"font-size:12px\">smallword</span> big</span> two</p>",
         "p.firstChild", 0, "p.lastChild", 4, {QStringLiteral("one"), QStringLiteral("two")},
         {{"big", QStringLiteral("30px ")}, {"smallword", QStringLiteral("12px ")}}, true},
        {"a whole paragraph", "<p id=p>whole line</p><p id=q>next</p>", "p.firstChild", 0, "q.firstChild", 0,
         {QStringLiteral("whole line")}, {}, false},
        {"a list", "<ul><li id=p>itemone</li><li id=q>itemtwo</li></ul><p>after</p>", "p.firstChild", 0,
         "q.firstChild", 7, {QStringLiteral("itemone"), QStringLiteral("itemtwo")}, {}, false},
    };
    for (const bool fromOther : {false, true}) {
        for (const Copy& c : copies) {
            const QByteArray source = fromOther ? notePage(18, "Arial", "#334455", "#eeeeff", c.body)
                                                : notePage(12, kSong, "#000000", "#ffffff", c.body);
            for (const int pixels : {12, 14, 24}) {
                for (const auto& [how, pasteNow] : kPastes) {
                    SCOPED_TRACE(std::string(c.name) + (fromOther ? " from another page" : " within the note")
                                 + " into " + std::to_string(pixels) + " px, " + how);
                    T::copyIn(source, QStringLiteral("var p = document.getElementById('p'), q = document.getElementById('q'),"
                                                  "w = document.getElementById('w');")
                                       + selectScript(c.from, c.fromOffset, c.to, c.toOffset));
                    ASSERT_TRUE(T::target().writePage(notePage(pixels, kSong, "#000000", "#ffffff", "<p id=t>xx yy</p>")));
                    T::caretIn("document.getElementById('t').firstChild", 3);
                    pasteNow();
                    ASSERT_TRUE(T::waitForChange(QStringLiteral("<p id=\"t\">xx yy</p>")));
                    QTest::qWait(100);
                    if (c.inlineCopy && !fromOther && pixels == 12 && how == kPastes[0].first) {
                        const QString caret = QStringLiteral(
                            "var r = document.createRange(); r.setStart(document.getElementById('t').firstChild, 3);"
                            "getSelection().removeAllRanges(); getSelection().addRange(r);");
                        // The same markup; the engine writes a blank before what it inserts as a no-break one.
                        auto blanks = [](QString h) { return h.replace(QLatin1String("&nbsp;"), QLatin1String(" ")).toStdString(); };
                        EXPECT_EQ(blanks(T::bodyHtml()),
                                  blanks(enginesPaste(QStringLiteral("<p id=\"t\">xx yy</p>"), caret,
                                               QStringLiteral("FONT-SIZE: 12px; FONT-FAMILY: %1; COLOR: #000000; "
                                                              "LINE-HEIGHT: 150%; MARGIN: 2% 2% 2% 2%")
                                                   .arg(QString::fromUtf8(kSong)),
                                               QStringLiteral("#ffffff"))));
                    }
                    if (pixels == 14) { // the shaped paste is one step
                        const QString pasted = T::bodyHtml();
                        ASSERT_TRUE(T::target().execCommand(ec::Undo));
                        EXPECT_EQ(T::bodyHtml().toStdString(), "<p id=\"t\">xx yy</p>");
                        ASSERT_TRUE(T::target().execCommand(ec::Redo));
                        EXPECT_EQ(T::bodyHtml().toStdString(), pasted.toStdString());
                    }
                    restylePage(20);
                    const QString html = T::bodyHtml();
                    for (const QString& word : c.plain)
                        EXPECT_EQ(looks(word.toUtf8().constData()), QStringLiteral("20px rgb(0, 170, 0) 400 serif on page"))
                            << word.toStdString() << ": " << html.toStdString();
                    for (const auto& [word, look] : c.formatted)
                        EXPECT_TRUE(looks(word).contains(look)) << word << ": " << looks(word).toStdString() << " / " << html.toStdString();
                    EXPECT_EQ(looks("xx"), QStringLiteral("20px rgb(0, 170, 0) 400 serif on page"));
                }
            }
        }
    }
}

TEST_F(PasteShapeTest, ACopysSourceLookComesOffAndThePagesStyleReachesThePastedText) { copiesTakeThePagesStyle(); }

// A paste over a selection from one block into another joins them where it began, as the engine's own
// paste over the same selection does, for text and HTML, paragraphs and DIV blocks, and for the smiley's
// replacement of the selection; one undo gives the page back, one redo the joined page.
TEST_F(PasteShapeTest, APasteOverASelectionAcrossBlocksJoinsThemAsTheEnginesPasteDoes)
{
    struct Case {
        const char* body;
        const char* from;
        int fromOffset;
        const char* to;
        int toOffset;
        const char* joined; // what text "X" gives
    };
    const Case cases[] = {
        {"<p>aaa</p><p>bbb</p><p>ccc</p>", "c[0].firstChild", 1, "c[1].firstChild", 1, "<p>aXbb</p><p>ccc</p>"},
        {"<div>aaa</div><div>bbb</div><div>ccc</div>", "c[0].firstChild", 1, "c[1].firstChild", 1,
         "<div>aXbb</div><div>ccc</div>"},
        {"<p>aaa</p><p>bbb</p><p>ccc</p>", "c[0].firstChild", 1, "c[2].firstChild", 1, "<p>aXcc</p>"},
        {"<p>aaa</p><p>bbb</p>", "c[0].firstChild", 1, "c[1].firstChild", 3, "<p>aX</p>"},
        {"<p>aaa</p><p><i>bbb</i></p>", "c[0].firstChild", 1, "c[1].firstChild.firstChild", 1, "<p>aX<i>bb</i></p>"},
        {"aaa<div>bbb</div>", "document.body.firstChild", 1, "c[0].firstChild", 1, "aXbb"},
        {"<p>aaa</p><ul><li>bbb</li><li>ccc</li></ul>", "c[0].firstChild", 1, "c[1].firstChild.firstChild", 1,
         "<p>aX</p><ul><li>bb</li><li>ccc</li></ul>"},
    };
    struct Way {
        const char* name;
        bool html;      // the paste is "<b>X</b>", else the text "X"
        bool clipboard; // from the clipboard: the engine's own paste of it is the measure too
        std::function<void()> paste;
    };
    const Way ways[] = {
        {"text by the paste command", false, true, [] {
             QGuiApplication::clipboard()->setText(QStringLiteral("X"));
             ASSERT_TRUE(target().execCommand(ec::Paste));
         }},
        {"HTML by Ctrl+V in the page", true, true, [] {
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("<b>X</b>"));
             data->setText(QStringLiteral("X"));
             QGuiApplication::clipboard()->setMimeData(data);
             target().focusDocument();
             QTest::keyClick(target().view()->focusProxy(), Qt::Key_V, Qt::ControlModifier);
         }},
        {"HTML over the selection (the smiley's way)", true, false,
         [] { ASSERT_TRUE(target().pasteHtmlOverSelection(QStringLiteral("<b>X</b>"))); }},
    };
    for (const Case& c : cases) {
        const QString select = QStringLiteral("var c = document.body.children;")
                               + selectScript(c.from, c.fromOffset, c.to, c.toOffset);
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(c.body) + ", " + way.name);
            ASSERT_TRUE(target().writePage(QByteArray("<html><body>") + c.body + "</body></html>"));
            const QString before = bodyHtml();
            ASSERT_FALSE(script(target(), select).toString().isEmpty());
            way.paste();
            ASSERT_TRUE(waitForChange(before));
            QTest::qWait(100);
            QString expected = QString::fromUtf8(c.joined);
            if (way.html)
                expected.replace(QLatin1String("X"), QLatin1String("<b>X</b>"));
            EXPECT_EQ(bodyHtml().toStdString(), expected.toStdString());
            if (way.clipboard)
                EXPECT_EQ(enginesPaste(before, select).toStdString(), expected.toStdString());
            ASSERT_TRUE(target().execCommand(ec::Undo));
            EXPECT_EQ(bodyHtml().toStdString(), before.toStdString());
            ASSERT_TRUE(target().execCommand(ec::Redo));
            EXPECT_EQ(bodyHtml().toStdString(), expected.toStdString());
        }
    }
}

// A paste that splits its paragraph around the blocks it brings is undone and redone as it went, also
// inside inline formatting, whose copies then hold the blocks.
TEST_F(PasteShapeTest, APasteThatSplitsItsParagraphIsUndoneAndRedoneAsItWent)
{
    const std::pair<const char*, const char*> pages[] = {
        {"<p id=t>xx yy</p>", "document.getElementById('t').firstChild"},
        {"<p id=t><b><i>xx yy</i></b></p>", "document.querySelector('i').firstChild"},
    };
    for (const auto& [body, caretNode] : pages) {
        SCOPED_TRACE(body);
        ASSERT_TRUE(target().writePage(QByteArray("<html><body>") + body + "</body></html>"));
        const QString before = bodyHtml();
        caretIn(caretNode, 3);
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<p>one</p><p>two</p>"));
        QGuiApplication::clipboard()->setMimeData(data);
        ASSERT_TRUE(target().execCommand(ec::Paste));
        const QString pasted = bodyHtml();
        ASSERT_TRUE(pasted.contains(QLatin1String("two")) && pasted.contains(QLatin1String("yy"))) << pasted.toStdString();
        ASSERT_TRUE(target().execCommand(ec::Undo));
        EXPECT_EQ(bodyHtml().toStdString(), before.toStdString());
        ASSERT_TRUE(target().execCommand(ec::Redo));
        EXPECT_EQ(bodyHtml().toStdString(), pasted.toStdString());
    }
}

// Tabs of pasted plain text stand as the page keeps a typed tab, so text copied from a text editor keeps
// its columns.
TEST_F(PasteShapeTest, TabsOfPastedTextShowAsTypedTabs)
{
    for (const auto& [how, pasteNow] : kPastes) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(target().writePage(notePage(12, kSong, "#000000", "#ffffff", "<p id=t>xx yy</p>")));
        QGuiApplication::clipboard()->setText(QStringLiteral("col1\tcol2\t\tcol3"));
        caretIn("document.getElementById('t').firstChild", 3);
        pasteNow();
        ASSERT_TRUE(waitForChange(QStringLiteral("<p id=\"t\">xx yy</p>")));
        QTest::qWait(100);
        EXPECT_EQ(bodyHtml().toStdString(), "<p id=\"t\">xx col1<span style=\"white-space:pre\">\t</span>col2"
                                             "<span style=\"white-space:pre\">\t\t</span>col3yy</p>");
        EXPECT_EQ(target().bodyTextUtf8().value_or(QByteArray()), QByteArray("xx col1\tcol2\t\tcol3yy"));
    }
}

// The window system's clipboard: the copies run again on an X display of their own.
class PasteShapeOnX : public PasteShapeTest {
protected:
    void SetUp() override
    {
        if (!qytest::onOwnDisplay())
            qytest::runOnOwnDisplay();
    }
};

TEST_F(PasteShapeOnX, ACopyThroughTheWindowSystemsClipboardTakesThePagesStyle)
{
    if (!qytest::onOwnDisplay())
        return;
    copiesTakeThePagesStyle();
}

} // namespace
