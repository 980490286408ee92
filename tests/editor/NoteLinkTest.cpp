// Links followed in a note's page: every address but the blank page itself is refused and offered to the
// desktop after a question; script addresses never reach the desktop.
#include "EditorTestWindow.h"

#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/browser/NoteBrowser.h"
#include "storage/SettingValue.h"
#include "storage/gui/ShellOpenPath.h"

#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

using edtest::EditorTestWindow;

const QString kNote = QStringLiteral("123456789012345678");
const QString kSentinel = QStringLiteral("https://example.invalid/sentinel");

QString question(const QString& url)
{
    return storage::languageText(storage::lang::IsOpenYesNo) + QStringLiteral("\r\r") + url;
}

class NoteLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storage::setShellLauncher([this](const storage::ShellOpenRequest& r) {
            opened.append(r.url.toString());
            return true;
        });
    }
    void TearDown() override { storage::setShellLauncher({}); }

    // A note page with a link and a sentinel link; read-only notes follow links, editable ones do not.
    TTXT1* noteWithLink(const QString& href, bool editable = false)
    {
        const QByteArray page = "<html><body><p><a id=\"l\" href=\"" + href.toHtmlEscaped().toUtf8()
                                + "\">link</a> <a id=\"s\" href=\"" + kSentinel.toUtf8() + "\">s</a></p></body></html>";
        TTXT1* w = main.openNote(QStringLiteral("A"), kNote, page);
        EXPECT_TRUE(editor::SetDesignMode(w->Browser, editable));
        return w;
    }
    // A left click with the mouse on the link with that id, as the user gives it.
    static void click(TTXT1* w, const char* id)
    {
        const QVariantList at =
            edtest::script(w, QStringLiteral("const r = document.getElementById('%1').getBoundingClientRect();"
                                             "return [r.left + 3, r.top + r.height / 2];")
                                  .arg(QLatin1String(id)))
                .toList();
        ASSERT_EQ(at.size(), 2);
        QTest::mouseClick(w->Browser->view()->focusProxy(), Qt::LeftButton, {},
                          QPoint(at[0].toInt(), at[1].toInt()));
    }
    // Clicks the link, then the sentinel, and gives the boxes shown until the sentinel's question.
    QList<edtest::Box> boxesOfClick(TTXT1* w)
    {
        main.boxes.clear();
        click(w, "l");
        // What the page asks for arrives in order: the sentinel's question comes after anything the link gave.
        QTest::qWait(50);
        click(w, "s");
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !main.boxes.isEmpty() && main.boxes.last().text == question(kSentinel);
        }, 10000));
        QList<edtest::Box> shown = main.boxes;
        if (!shown.isEmpty())
            shown.removeLast();
        return shown;
    }

    EditorTestWindow main;
    QStringList opened;
};

TEST_F(NoteLinkTest, EveryFollowedLinkButTheBlankPageIsAskedAboutAndOpenedOnYes)
{
    const QString file = edtest::writeFile(main.programFile(QStringLiteral("docs/说明 1.txt")), "text");
    const QString fileUrl = QUrl::fromLocalFile(file).toString();
    const struct {
        QString href;
        bool asked;
        bool yes;
    } cases[] = {
        {fileUrl, true, true},
        {QStringLiteral("ftp://example.invalid/pub/a.txt"), true, true},
        {QStringLiteral("about:blank#top"), true, false},
        {QStringLiteral("about:blank?x=1"), true, false},
        {QStringLiteral("http://example.invalid/a"), true, true},
        {QStringLiteral("https://example.invalid/b?q=%E4%B8%AD"), true, true},
        {QStringLiteral("mailto:a@example.invalid"), true, true},
        {QStringLiteral("javascript:alert(1)"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href.toStdString());
        opened.clear();
        TTXT1* w = noteWithLink(c.href);
        main.yesNoAnswers = {c.yes, false};
        const QList<edtest::Box> shown = boxesOfClick(w);
        const QString url = QUrl(c.href).toString();
        ASSERT_EQ(shown.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(shown[0].text, question(url));
        }
        EXPECT_EQ(opened, c.yes ? QStringList{url} : QStringList{});
        // The note stays on its page whatever the answer.
        EXPECT_TRUE(edtest::pageOf(w).contains(QStringLiteral("id=\"s\"")));
        w->close();
    }
}

TEST_F(NoteLinkTest, YesOnALinkToAPlaceInThePageScrollsThere)
{
    // The links stay in view wherever the page is scrolled; the places lie far apart.
    const QString spacer = QStringLiteral("<div style=\"height: 3000px\"></div>");
    const struct {
        const char* href;
        const char* place; // the element that comes to the top; empty: the top of the page; null: none
    } cases[] = {
        {"about:blank#far", "far"},
        {"#far", "far"},
        {"about:blank#%E4%B8%AD", "zh"},
        {"#bottom", "bottom"},
        {"about:blank#top", ""},
        {"about:blank#", ""},
        {"about:blank#nothing", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        opened.clear();
        const QByteArray page =
            ("<html><body><p style=\"position: fixed; top: 0\"><a id=\"l\" href=\"" + QString::fromLatin1(c.href)
             + "\">link</a> <a id=\"s\" href=\"" + kSentinel + "\">s</a></p>" + spacer + "<p id=\"far\">far</p>"
             + spacer + "<p><a name=\"bottom\" id=\"bottom\">b</a></p>" + spacer
             + QString::fromUtf8("<p id=\"\xe4\xb8\xad\">zh</p>") + spacer + "</body></html>")
                .toUtf8();
        TTXT1* w = main.openNote(QStringLiteral("A"), kNote, page);
        ASSERT_TRUE(editor::SetDesignMode(w->Browser, false));
        // A page call made while the engine still waits for the link's refusal goes unanswered.
        w->Browser->setCallTimeout(std::chrono::seconds(5));
        edtest::script(w, "window.scrollTo(0, 1500); return true;");
        main.yesNoAnswers = {true, false};
        ASSERT_EQ(boxesOfClick(w).size(), 1);
        EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
        EXPECT_EQ(w->Browser->lastError().toStdString(), "");
        const QString where = c.place && *c.place
            ? QStringLiteral("return Math.round(document.getElementById('%1').getBoundingClientRect().top);")
                  .arg(QString::fromUtf8(c.place == std::string("zh") ? "\xe4\xb8\xad" : c.place))
            : QStringLiteral("return Math.round(window.scrollY);");
        EXPECT_EQ(edtest::script(w, where).toInt(), c.place ? 0 : 1500);
        w->close();
    }
}

TEST_F(NoteLinkTest, NoLeavesThePageAsItWasAndOpensNothing)
{
    TTXT1* w = noteWithLink(QStringLiteral("file:///etc/hostname"));
    main.yesNoAnswers = {false};
    click(w, "l");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.boxes.isEmpty(); }, 10000));
    EXPECT_EQ(main.boxes[0].text, question(QStringLiteral("file:///etc/hostname")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(edtest::pageOf(w).contains(QStringLiteral("id=\"l\"")));
}

TEST_F(NoteLinkTest, AClickInAnEditableNoteFollowsNoLink)
{
    TTXT1* w = noteWithLink(QStringLiteral("file:///etc/hostname"), true);
    click(w, "l");
    QTest::qWait(500);
    EXPECT_TRUE(main.boxes.isEmpty());
}

TEST_F(NoteLinkTest, ScriptAddressesAndFramesAreNeverHandedToTheDesktop)
{
    TTXT1* w = noteWithLink(QStringLiteral("about:blank"));
    const struct {
        const char* url;
        bool mainFrame;
    } cases[] = {{"javascript:alert(1)", true}, {"JavaScript:void(0)", true}, {"vbscript:msgbox(1)", true},
                 {"http://example.invalid/frame", false}, {"file:///etc/hostname", false}};
    for (const auto& c : cases) {
        main.boxes.clear();
        main.yesNoAnswers = {true};
        emit w->Browser->navigationRequested(QUrl(QString::fromLatin1(c.url)), c.mainFrame);
        EXPECT_TRUE(main.boxes.isEmpty()) << c.url;
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(NoteLinkTest, TheBlankPageItselfIsNotAskedAbout)
{
    // The engine lets the page go to the blank page (the note's document is then never saved over the note).
    TTXT1* w = noteWithLink(QStringLiteral("about:blank"));
    click(w, "l");
    QTest::qWait(500);
    emit w->Browser->navigationRequested(QUrl(QStringLiteral("about:blank")), true);
    EXPECT_TRUE(main.boxes.isEmpty());
}

} // namespace
