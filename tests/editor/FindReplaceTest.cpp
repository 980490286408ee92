// The replace dialog and its engine on a real note page.
#include "EditorTestWindow.h"

#include "editor/FindInNote.h"
#include "editor/NoteFindDialog.h"
#include "editor/TQY_WebFindForm.h"
#include "editor/TTXT1.h"
#include "platform/browser/EditCommandTable.h"
#include "platform/browser/NoteBrowser.h"
#include "storage/SettingValue.h"
#include "support/WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QWebEngineView>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using edtest::EditorTestWindow;

const QString kA = QStringLiteral("100000000000000001");

// innerText gives the text as the page shows it, so collapsed white space comes back as one space
// and separate paragraphs come back apart with line breaks, as in "aX\n\ncX" below.
QString bodyText(TTXT1* w) { return edtest::script(w, "return document.body.innerText;").toString(); }

class FindReplaceTest : public ::testing::Test {
protected:
    TTXT1* open(const QByteArray& body) { return main.openNote("A", kA, "<html><body>" + body + "</body></html>"); }
    // Triggers the main window's replace command, then looks among the visible top-level widgets
    // for a replace dialog; nullptr means the command showed none, as for a read-only note.
    TQY_WebFindForm* dialog()
    {
        main.part<QAction>("WB_Replace")->trigger();
        QList<TQY_WebFindForm*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TQY_WebFindForm*>(w); f && f->isVisible())
                open.append(f);
        return open.isEmpty() ? nullptr : open.last();
    }
    // The find text goes into ComboBoxFind and the replacement into ComboBoxTiHuan before one
    // button is clicked: the replace-all button when all is true, else the single replace button.
    void press(TQY_WebFindForm* f, const QString& find, const QString& replace, bool all)
    {
        f->ComboBoxFind->setEditText(find);
        f->ComboBoxTiHuan->setEditText(replace);
        (all ? f->SpeedButtonTiHuanALL : f->SpeedButtonTiHuan)->click();
    }
    EditorTestWindow main;
};

// Mode 1 replaces the first match and mode 2 every match, ignoring letter case; "T" reports a
// replacement. "ABC abc xabcx" loses "ABC", then "abc", then the "abc" inside "xabcx"; after that,
// and for an empty find text, the result is "".
TEST_F(FindReplaceTest, EngineReplacesFirstOrEveryOccurrenceIgnoringCase)
{
    TTXT1* w = open("<p>ABC abc xabcx</p>");
    EXPECT_EQ(editor::FindInNote(w->Browser, 1, "abc", "-"), "T");
    EXPECT_EQ(bodyText(w), "- abc xabcx");
    EXPECT_EQ(editor::FindInNote(w->Browser, 1, "abc", "-"), "T");
    EXPECT_EQ(bodyText(w), "- - xabcx");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "abc", "-"), "T");
    EXPECT_EQ(bodyText(w), "- - x-x");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "abc", "-"), "");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "", "-"), "");
}

// From "a b a", replacing "a" by "aa" gives "aa b aa" and no more a's, so inserted text is not
// searched again; an empty replacement then deletes "b " and still reports "T".
TEST_F(FindReplaceTest, ReplaceAllNeverSearchesWhatItInserted)
{
    TTXT1* w = open("<p>a b a</p>");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "a", "aa"), "T");
    EXPECT_EQ(bodyText(w), "aa b aa");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "b ", ""), "T");
    EXPECT_EQ(bodyText(w), "aa aa");
}

// Had the replacement gone in as text, the page would hold it escaped; finding the tags and the
// entity as written shows it went in as markup.
TEST_F(FindReplaceTest, TheReplacementIsHtml)
{
    TTXT1* w = open("<p>one word</p>");
    EXPECT_EQ(editor::FindInNote(w->Browser, 2, "word", "<b>w</b>&amp;"), "T");
    EXPECT_TRUE(edtest::pageOf(w).contains("<b>w</b>&amp;")) << edtest::pageOf(w).toStdString();
}

QString bodyHtml(TTXT1* w) { return edtest::script(w, "return document.body.innerHTML;").toString(); }

// Polls up to 50 times 20 ms for the focus to reach the note's document view. A failed ASSERT here
// returns only from this helper, so the calling test carries on with its Undo.
void focusNote(TTXT1* w)
{
    w->activateWindow();
    w->Browser->focusDocument();
    for (int i = 0; i < 50 && !platform::NoteBrowser::fromDocumentView(QApplication::focusWidget()); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(platform::NoteBrowser::fromDocumentView(QApplication::focusWidget()));
}

// A line break, a block edge or a picture lies between lines: no match spans one, so neither the find
// box nor a replacement ever takes one away. Within a line, inline borders do not count.
TEST_F(FindReplaceTest, MatchesNeverSpanALineBreakOrABlockEdge)
{
    struct Case {
        const char* body;
        const char* find;
        const char* textAfter; // nullptr: nothing matches and the page stays exactly as it was
    };
    // The first nine cases cross a break, a block edge or a picture and must match nothing; the
    // last five match within one line, across an inline <b> or across white space the page shows
    // as a single space.
    const Case cases[] = {
        {"<p>line1<br>line2</p>", "1l", nullptr},
        {"<p>ab</p><p>cd</p>", "bc", nullptr},
        {"<div>ab</div><div>cd</div>", "bc", nullptr},
        {"<ul><li>ab</li><li>cd</li></ul>", "bc", nullptr},
        {"<table><tbody><tr><td>ab</td><td>cd</td></tr></tbody></table>", "bc", nullptr},
        {"<div>ab<div>cd</div></div>", "bc", nullptr},
        {"<p>ab<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">cd</p>", "bc", nullptr},
        {"<pre>ab\ncd</pre>", "b\nc", nullptr},
        {"<p>line1<br>line2</p>", "line1\r\nline2", nullptr}, // a selection over two lines
        {"<p>line1<br>line2</p>", "ne1", "liX\nline2"},
        {"<p>a<b>b</b>cd</p>", "bc", "aXd"},
        {"<p>ab</p><p>cb</p>", "B", "aX\n\ncX"},
        {"<p>hello\n   world</p>", "hello world", "X"}, // white space as the page shows it
        {"<p>a  b</p>", "a b", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " / " + c.find);
        TTXT1* w = open(c.body);
        // Taken before any search, so a case without a match can be checked to leave the markup
        // exactly as it was.
        const QString before = bodyHtml(w);
        if (!std::strchr(c.find, '\n')) { // the find box takes no line breaks
            const auto found = w->Browser->findText(QString::fromUtf8(c.find));
            ASSERT_TRUE(found);
            // The expected count is the number of X's in the text after Replace all: "aX\n\ncX"
            // has two, so "B" must match both b's; a case without text after expects zero.
            EXPECT_EQ(found->matches, c.textAfter ? std::count(c.textAfter, c.textAfter + std::strlen(c.textAfter), 'X') : 0);
            w->Browser->findText(QString());
        }
        TQY_WebFindForm* f = dialog();
        ASSERT_NE(f, nullptr);
        // Replace all runs first; a matching case compares the visible text and must mark the note
        // modified, while a case without a match must leave the markup and the modified flag
        // untouched.
        press(f, QString::fromUtf8(c.find), "X", true);
        if (c.textAfter) {
            EXPECT_EQ(bodyText(w), QString::fromUtf8(c.textAfter));
            EXPECT_TRUE(w->IsModified);
        } else {
            EXPECT_EQ(bodyHtml(w), before);
            EXPECT_FALSE(w->IsModified);
        }
        press(f, QString::fromUtf8(c.find), "X", false);
        if (!c.textAfter) {
            EXPECT_EQ(bodyHtml(w), before);
        }
        f->close();
        delete w;
    }
}

// One Undo takes a replacement back, and one takes back a whole Replace all, however long the note (the
// program's Ctrl+Z runs the same command; keys the page takes itself are tested with the browser).
TEST_F(FindReplaceTest, OneUndoTakesAReplacementOrAWholeReplaceAllBack)
{
    TTXT1* w = open("<p>one two</p><p>ab ab</p>");
    const QString before = bodyHtml(w);
    EXPECT_EQ(editor::FindInNote(w->Browser, 1, "two", "<b>three</b>"), "T");
    EXPECT_EQ(bodyHtml(w), "<p>one <b>three</b></p><p>ab ab</p>");
    main.part<QAction>("WB_Undo")->trigger();
    EXPECT_EQ(bodyHtml(w), before);

    QByteArray body;
    // 2500 identical paragraphs, each with two "ab", one bare and one inside a font element: 5000
    // matches that one Undo has to take back together.
    for (int i = 0; i < 2500; ++i)
        body += "<p>\xe7\xac\x94\xe8\xae\xb0 ab <font color=red>ab</font> note</p>";
    w = open(body);
    const QString longBefore = bodyHtml(w);
    TQY_WebFindForm* f = dialog();
    ASSERT_NE(f, nullptr);
    press(f, "ab", "x", true);
    EXPECT_EQ(bodyHtml(w).count("ab"), 0);
    // Every "ab" is gone while each of the 2500 font elements survives with "x" inside; the
    // browser writes the attribute back quoted, hence the quotes in the pattern.
    EXPECT_EQ(bodyHtml(w).count("<font color=\"red\">x</font>"), 2500);
    EXPECT_TRUE(w->IsModified);
    f->close();
    focusNote(w); // the editor's commands act on the note that has the focus
    main.part<QAction>("WB_Undo")->trigger();
    EXPECT_EQ(bodyHtml(w), longBefore);

    f = dialog();
    ASSERT_NE(f, nullptr);
    // The first Undo brought back longBefore, so this empty replacement starts from the same 5000
    // matches and deletes them; one Undo must again restore the page.
    press(f, "ab", "", true);
    EXPECT_EQ(bodyHtml(w).count("ab"), 0);
    f->close();
    focusNote(w);
    main.part<QAction>("WB_Undo")->trigger();
    EXPECT_EQ(bodyHtml(w), longBefore);
}

// Pixels of the page in the colours the engine marks find matches with (yellow, orange).
int highlightedPixels(TTXT1* w)
{
    QTest::qWait(300); // the engine paints the marks a moment later
    const QImage shot = w->Browser->view()->grab().toImage();
    int marked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Strong red, some green and little blue catch yellow (255,255,0) and orange
            // (255,165,0), while a white background fails on blue and black text fails on red.
            if (c.red() > 200 && c.green() > 120 && c.blue() < 90)
                ++marked;
        }
    return marked;
}

// However the find box goes, it takes its marks in the page with it.
TEST_F(FindReplaceTest, ClosingTheFindBoxClearsItsHighlight)
{
    // The 40 px font makes the marks over the three "ab" large enough to pass the 100-pixel
    // threshold below.
    TTXT1* w = open("<p style=\"font-size:40px\">ab cd ab cd ab</p>");
    // hide() sends no close event, so the third way checks that the marks also go when the box is
    // only hidden.
    const std::function<void(editor::NoteFindDialog*)> closings[] = {
        [](editor::NoteFindDialog* box) { box->close(); },
        [](editor::NoteFindDialog* box) { QTest::keyClick(box, Qt::Key_Escape); },
        [](editor::NoteFindDialog* box) { box->hide(); },
    };
    ASSERT_EQ(highlightedPixels(w), 0);
    for (const auto& closeBox : closings) {
        editor::NoteFindDialog* box = editor::NoteFindDialog::openWithText(w->Browser, "ab");
        box->findNext();
        ASSERT_GT(highlightedPixels(w), 100);
        closeBox(box);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(highlightedPixels(w), 0);
    }
}

TEST_F(FindReplaceTest, DialogStartsWithTheSelectionAndHistories)
{
    storage::SettingValue('w', "ComboBoxFind", "older", "");
    TTXT1* w = open("<p>find me please</p>");
    edtest::selectText(w, "me");
    TQY_WebFindForm* f = dialog();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->InitialFindText, "me");
    EXPECT_EQ(f->ComboBoxFind->currentText(), "me");
    EXPECT_EQ(f->ComboBoxFind->count(), 1);
    EXPECT_EQ(f->ComboBoxFind->itemText(0), "older");
    EXPECT_EQ(f->ComboBoxTiHuan->currentText(), "");
    EXPECT_EQ(f->size(), QSize(461, 146));
    EXPECT_EQ(f->SpeedButtonTiHuan->text(), storage::languageText("BUTTON", "SpeedButtonTiHuan->C"));
    qytest::saveWindowShot(f, "editor-replace-dialog");

    press(f, "me", "you", false);
    EXPECT_EQ(bodyText(w), "find you please");
    EXPECT_TRUE(w->IsModified);
    // The history lists the newest text first, each entry ended by "\r\n": "me" goes ahead of
    // "older", and the replacement history starts with "you".
    EXPECT_EQ(storage::SettingValue('L', "ComboBoxFind", "", ""), "me\r\nolder\r\n");
    EXPECT_EQ(storage::SettingValue('L', "ComboBoxTiHuan", "", ""), "you\r\n");
    f->close();
}

TEST_F(FindReplaceTest, TheDialogIsLaidOutAsItsFormSays)
{
    open("<p>abc</p>");
    TQY_WebFindForm* f = dialog();
    ASSERT_NE(f, nullptr);
    // place is in dialog coordinates, found with mapTo. The pieces fit: SpeedButtonClose ends at
    // 433 + 24 = 457, where Label6 starts and runs to the width 461; Label1 ends at 29 + 113 =
    // 142, where Label4 takes the last 4 px of 146.
    const struct {
        QWidget* control;
        QRect place; // in the dialog's client area
        bool hand;
    } cases[] = {
        {f->Label3, {0, 0, 461, 4}, false},
        {f->Panel1, {0, 4, 461, 25}, false},
        {f->Label5, {0, 4, 4, 25}, false},
        {f->SpeedButtonIco, {4, 4, 24, 25}, true},
        {f->SpeedButtonClose, {433, 4, 24, 25}, true},
        {f->Label6, {457, 4, 4, 25}, false},
        {f->Label1, {0, 29, 4, 113}, false},
        {f->Label2, {457, 29, 4, 113}, false},
        {f->Label4, {0, 142, 461, 4}, false},
        {f->ComboBoxFind, {80, 53, 268, 21}, false},
        {f->ComboBoxTiHuan, {80, 88, 268, 21}, false},
        {f->SpeedButtonTiHuan, {360, 38, 85, 29}, true},
        {f->SpeedButtonTiHuanALL, {360, 70, 85, 29}, true},
        {f->SpeedButtonClose1, {361, 103, 85, 29}, true},
        {f->SpeedButtonFindX, {263, 104, 85, 29}, true},
    };
    for (const auto& c : cases) {
        const std::string name = c.control->objectName().toStdString();
        EXPECT_EQ(QRect(c.control->mapTo(f, QPoint(0, 0)), c.control->size()), c.place) << name;
        EXPECT_EQ(c.control->cursor().shape() == Qt::PointingHandCursor, c.hand) << name;
    }
    // The labels stand where the form puts them, as wide as their texts.
    for (QLabel* label : {f->LabelFindYStxt, f->LabelTiHuanTxt}) {
        const std::string name = label->objectName().toStdString();
        EXPECT_EQ(label->pos(), label == f->LabelFindYStxt ? QPoint(15, 57) : QPoint(15, 92)) << name;
        EXPECT_EQ(label->height(), 13) << name;
        // The width is exactly the text's advance, so it follows whatever text
        // storage::languageText supplies.
        EXPECT_EQ(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
        EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor) << name;
    }
    EXPECT_EQ(f->LabelTiHuanTxt->text(), storage::languageText("Label", "LabelTiHuanTxt->C"));
    f->close();
}

TEST_F(FindReplaceTest, PressesChangeNothingWithoutAnEditableNoteButStillRememberTheTexts)
{
    TTXT1* w = open("<p>abc</p>");
    TQY_WebFindForm* f = dialog();
    ASSERT_NE(f, nullptr);
    main.part<QAction>("WBOlRed")->trigger(); // made read-only while the dialog stands open
    press(f, "abc", "x", true);
    EXPECT_EQ(bodyText(w), "abc");
    EXPECT_FALSE(w->IsModified);
    main.part<QAction>("WBOlRed")->trigger();

    press(f, "", "x", true); // empty find text: nothing
    EXPECT_EQ(bodyText(w), "abc");
    EXPECT_FALSE(w->IsModified);

    // The note is deleted while the dialog stays open: the press has nothing to change yet still
    // records "gone" ahead of "abc", and the empty text of the press before was never added.
    delete w;
    press(f, "gone", "y", false);
    EXPECT_EQ(storage::SettingValue('L', "ComboBoxFind", "", ""), "gone\r\nabc\r\n");
    f->close();
}

TEST_F(FindReplaceTest, NoDialogOpensForAReadOnlyNote)
{
    open("<p>abc</p>");
    main.part<QAction>("WBOlRed")->trigger();
    EXPECT_EQ(dialog(), nullptr);
}

// A dialog that closes itself is freed by a deferred delete; flushing those events makes the
// QPointer null only if the dialog was really deleted, after the double click on Panel1 as after
// SpeedButtonClose1.
TEST_F(FindReplaceTest, AClosedDialogIsFreedAndADoubleClickOnItsTitleClosesIt)
{
    open("<p>abc</p>");
    QPointer<TQY_WebFindForm> f = dialog();
    ASSERT_FALSE(f.isNull());
    QTest::mouseDClick(f->Panel1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    QPointer<TQY_WebFindForm> g = dialog();
    g->SpeedButtonClose1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g.isNull());
}

} // namespace
