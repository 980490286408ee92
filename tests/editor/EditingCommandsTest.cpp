// The editing commands on a real note page: guards, formatting, sizes, margins, line breaks, pictures,
// plain-text clipboard, filtering, find and print preview.
#include "EditorTestWindow.h"

#include "editor/EditGuards.h"
#include "editor/FormatCommands.h"
#include "editor/NoteHtml.h"
#include "editor/NoteFindDialog.h"
#include "editor/PrintPreview.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "support/WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QTabBar>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using edtest::EditorTestWindow;

// Every test opens its note under this id; openNote reads the note's own editable setting by it.
const QString kA = QStringLiteral("100000000000000001");

// A 4 × 4 red PNG, small enough for a data URI, used wherever a real picture file is needed.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One scripted main window per test: tests queue answers in main.files, main.colours and
// main.fonts before running the action that asks for them.
class EditingCommandsTest : public ::testing::Test {
protected:
    // The Enter tests replace ctrlKeyHeld with a lambda returning a fixed value. Putting the
    // keyboard query back here keeps a faked Ctrl state from leaking into later tests.
    void TearDown() override
    {
        editor::FormatCommands::ctrlKeyHeld() = [] {
            return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
        };
    }
    // Finds the action by its object name in the main window and triggers it, as a menu or button
    // would.
    void run(const char* action) { main.part<QAction>(action)->trigger(); }
    TTXT1* open(const QByteArray& body) { return main.openNote("A", kA, "<html><body>" + body + "</body></html>"); }
    // Counts case-insensitive occurrences in the serialised page; the tests compare counts taken
    // before and after an action.
    int count(TTXT1* w, const QString& what) { return edtest::pageOf(w).count(what, Qt::CaseInsensitive); }
    // -1 stands for "no answer", so it cannot be confused with the 0 a mixed selection reports.
    int fontSize(TTXT1* w) { return w->Browser->queryFontSize().value_or(-1); }
    EditorTestWindow main;
};

// The first WBOlRed run makes notes read-only, so Bold changes nothing; the second run lifts it,
// and the same Bold then applies.
TEST_F(EditingCommandsTest, BoldIsRefusedWhileNotesAreReadOnly)
{
    TTXT1* w = open("<p>hello world</p>");
    edtest::selectText(w, "hello");
    run("WBOlRed");
    run("WB_BOLD");
    EXPECT_FALSE(w->IsModified);
    EXPECT_EQ(count(w, "<b>"), 0);
    run("WBOlRed");
    edtest::selectText(w, "hello");
    run("WB_BOLD");
    EXPECT_TRUE(w->IsModified);
    EXPECT_TRUE(edtest::pageOf(w).contains("<b>hello</b>")) << edtest::pageOf(w).toStdString();
}

TEST_F(EditingCommandsTest, StrikeThroughStrikesTheSelection)
{
    TTXT1* w = open("<p>hello world</p>");
    edtest::selectText(w, "world");
    run("WB_STRIKE");
    EXPECT_TRUE(w->IsModified);
    const QString page = edtest::pageOf(w);
    // Any of the three forms counts, since the browser may write the strike as an element or as a
    // style.
    EXPECT_TRUE(page.contains("<strike>world</strike>") || page.contains("<s>world</s>")
                || page.contains("line-through")) << page.toStdString();
}

// "ab" at the default size plus "cd" at size 5 reads as 0. One Bigger makes the whole paragraph
// size 3, "ef" goes from unset to 4 and "gh" from unset to 2. The text is selected again before
// each read so the query sees just that text.
TEST_F(EditingCommandsTest, FontSizeStepsFromThreeWhenMixed)
{
    TTXT1* w = open("<p>ab <font size=\"5\">cd</font></p><p>ef</p><p>gh</p>");
    // Selects the whole contents of the first paragraph, so the selection spans both sizes.
    edtest::script(w, "const r = document.createRange(); r.selectNodeContents(document.body.firstChild);"
                      "const s = getSelection(); s.removeAllRanges(); s.addRange(r); return true;");
    EXPECT_EQ(fontSize(w), 0);
    run("WB_FONTBig");
    EXPECT_EQ(fontSize(w), 3);
    EXPECT_TRUE(w->IsModified);
    edtest::selectText(w, "ef");
    run("WB_FONTBig");
    edtest::selectText(w, "ef");
    EXPECT_EQ(fontSize(w), 4);
    edtest::selectText(w, "gh");
    run("WB_FONTSamll");
    edtest::selectText(w, "gh");
    EXPECT_EQ(fontSize(w), 2);
    EXPECT_EQ(platform::tag(main.part<QAction>("WB_FONTSamll")), 0);
}

TEST_F(EditingCommandsTest, BiggerAndSmallerStepTheSelectionOnEveryPage)
{
    // The pixel size of each of the seven steps.
    const int stepPixels[] = {0, 10, 13, 16, 18, 24, 32, 48};
    const struct {
        const char* page;
        int pagePixels; // 0: a page without a size
        const char* body;
        const char* action;
        int step;
    } cases[] = {
        {"12 px", 12, "<p id=t>hello world</p><p>other</p>", "WB_FONTBig", 3},
        {"12 px", 12, "<p id=t>hello world</p><p>other</p>", "WB_FONTSamll", 1},
        {"14 px", 14, "<p id=t>hello world</p><p>other</p>", "WB_FONTBig", 3},
        {"14 px", 14, "<p id=t>hello world</p><p>other</p>", "WB_FONTSamll", 1},
        {"no size", 0, "<p id=t>hello world</p><p>other</p>", "WB_FONTBig", 4},
        {"no size", 0, "<p id=t>hello world</p><p>other</p>", "WB_FONTSamll", 2},
        {"mixed", 12, "<p id=t>ab <font size=5>cd</font></p><p>other</p>", "WB_FONTBig", 3},
        {"mixed", 12, "<p id=t>ab <font size=5>cd</font></p><p>other</p>", "WB_FONTSamll", 3},
        {"in size 5", 12, "<p><font size=5>ab <b id=t>cd</b> ef</font></p><p>other</p>", "WB_FONTBig", 6},
        {"in size 5", 12, "<p><font size=5>ab <b id=t>cd</b> ef</font></p><p>other</p>", "WB_FONTSamll", 4},
        {"in size 2", 12, "<p><font size=2>ab <b id=t>cd</b> ef</font></p><p>other</p>", "WB_FONTBig", 3},
        {"in size 3", 14, "<p><font size=3>ab <b id=t>cd</b> ef</font></p><p>other</p>", "WB_FONTBig", 4},
        {"in size 3", 14, "<p><font size=3>ab <b id=t>cd</b> ef</font></p><p>other</p>", "WB_FONTSamll", 2},
    };
    // The distinct pixel sizes of the text in an element, in document order.
    auto pixelsIn = [](TTXT1* w, const char* id) {
        // Walks every text node under the element and collects the distinct computed sizes. A
        // single "Npx" therefore proves the whole selection ended at one size, and "gone" shows
        // the element was lost.
        return edtest::script(w, QStringLiteral(
            "const e = document.getElementById('%1'); if (!e) return 'gone'; const seen = [];"
            "const walk = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);"
            "for (let n = walk.nextNode(); n; n = walk.nextNode()) {"
            "  const px = getComputedStyle(n.parentNode).fontSize; if (!seen.includes(px)) seen.push(px); }"
            "return seen.join(' ');").arg(QLatin1String(id))).toString().toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.body + " " + c.action);
        editor::PageSettings settings;
        settings.fontSize = c.pagePixels;
        // With a page size, buildNoteHtml writes it into the body. Zero gives a bare page, so the
        // browser's default size applies.
        const QByteArray page = c.pagePixels ? editor::buildNoteHtml(settings, c.body)
                                             : "<html><body>" + QByteArray(c.body) + "</body></html>";
        TTXT1* w = main.openNote("A", kA, page);
        const auto otherPixels = [w] {
            return edtest::script(w, "return getComputedStyle(document.body.lastChild).fontSize;").toString();
        };
        const QString otherBefore = otherPixels();
        const std::string pixelsBefore = pixelsIn(w, "t");
        ASSERT_EQ(w->Browser->selectElementContents("t"), true);
        run(c.action);
        // The element's contents are selected again after the action, so fontSize reads exactly
        // the stepped text.
        ASSERT_EQ(w->Browser->selectElementContents("t"), true);
        EXPECT_EQ(fontSize(w), c.step);
        EXPECT_EQ(pixelsIn(w, "t"), std::to_string(stepPixels[c.step]) + "px") << edtest::pageOf(w).toStdString();
        // The untouched last paragraph keeps its size, so only the selection was stepped.
        EXPECT_EQ(otherPixels(), otherBefore);
        // The body's own size stays as built, so the step went into the text and not into the
        // page.
        if (c.pagePixels) {
            EXPECT_EQ(w->Browser->bodyStyleProperty("font-size").value_or(""), QStringLiteral("%1px").arg(c.pagePixels));
        }
        EXPECT_TRUE(w->IsModified);
        // One Undo must bring every size back, so each step undoes as a single edit.
        run("WB_Undo");
        EXPECT_EQ(pixelsIn(w, "t"), pixelsBefore);
    }
}

TEST_F(EditingCommandsTest, MarginItemsSetTheBodyMargins)
{
    TTXT1* w = main.openNote("A", kA, "<html><body style=\"line-height: 150%\"><p>x</p></body></html>");
    // HtmBai30 sets the left and right margins to 30% and the top to 2px, leaving the body's
    // existing line-height in place. HtmBai00 puts the left margin back to 2px.
    main.part<QAction>("HtmBai30")->trigger();
    EXPECT_TRUE(w->IsModified);
    EXPECT_EQ(w->Browser->bodyStyleProperty("margin-left").value_or(""), "30%");
    EXPECT_EQ(w->Browser->bodyStyleProperty("margin-right").value_or(""), "30%");
    EXPECT_EQ(w->Browser->bodyStyleProperty("margin-top").value_or(""), "2px");
    EXPECT_EQ(w->Browser->bodyStyleProperty("line-height").value_or(""), "150%");
    main.part<QAction>("HtmBai00")->trigger();
    EXPECT_EQ(w->Browser->bodyStyleProperty("margin-left").value_or(""), "2px");
}

TEST_F(EditingCommandsTest, EnterMakesALineBreakAndCtrlEnterAParagraph)
{
    const struct {
        int tag;
        bool ctrl;
        bool lineBreak;
    } cases[] = {{1, false, true}, {1, true, false}, {0, false, false}, {0, true, true}};
    for (const auto& c : cases) {
        TTXT1* w = open("<p>hello</p>");
        // Puts a collapsed caret at offset 5, just after "hello", so the break is inserted at the
        // end of the text.
        edtest::script(w, "const r = document.createRange(); r.setStart(document.body.firstChild.firstChild, 5);"
                          "r.collapse(true); const s = getSelection(); s.removeAllRanges(); s.addRange(r); return 1;");
        const int breaks = count(w, "<br");
        const int paragraphs = count(w, "<p");
        editor::FormatCommands::ctrlKeyHeld() = [c] { return c.ctrl; };
        platform::setTag(main.part<QAction>("WB_LinDuan"), c.tag);
        run("WB_LinDuan");
        // The action's tag is back to 0 after every run, whichever value it was given.
        EXPECT_EQ(platform::tag(main.part<QAction>("WB_LinDuan")), 0);
        EXPECT_TRUE(w->IsModified);
        if (c.lineBreak)
            EXPECT_GT(count(w, "<br"), breaks) << c.tag << c.ctrl << edtest::pageOf(w).toStdString();
        else
            EXPECT_GT(count(w, "<p"), paragraphs) << c.tag << c.ctrl << edtest::pageOf(w).toStdString();
        w->IsModified = false;
        delete w;
    }
}

// For both read-only switches and both tags, Enter marks the note modified but the serialised page
// stays byte for byte the same. The switch is run a second time at the end to turn it off for the
// next case.
TEST_F(EditingCommandsTest, EnterMarksAReadOnlyNoteButLeavesItsPageAlone)
{
    // The global switch and the note's own switch alike; Enter typed in the page and the button alike.
    for (const char* readOnly : {"WBOlRed", "WB_OlRedO1"}) {
        for (int tag : {1, 0}) {
            TTXT1* w = open("<p>hello</p>");
            run(readOnly);
            ASSERT_FALSE(editor::NoteIsEditable()) << readOnly;
            const QString before = edtest::pageOf(w);
            platform::setTag(main.part<QAction>("WB_LinDuan"), tag);
            run("WB_LinDuan");
            EXPECT_TRUE(w->IsModified) << readOnly << tag;
            EXPECT_EQ(edtest::pageOf(w), before) << readOnly << tag;
            EXPECT_EQ(platform::tag(main.part<QAction>("WB_LinDuan")), 0);
            run(readOnly);
            w->IsModified = false;
            delete w;
        }
    }
}

TEST_F(EditingCommandsTest, ThePictureDialogOpensWithAnEmptyNameBoxWhenTheDesktopIsMissing)
{
    // Puts the real file dialog back in place of the scripted one. The scope guard below restores
    // the environment and resets the dialogs again even when an ASSERT returns early.
    editor::resetEditorDialogs(); // the real dialog
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir user; // a home without a desktop folder
    qputenv("HOME", user.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (user.path() + "/.config").toUtf8());
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
        editor::resetEditorDialogs();
    });
    ASSERT_FALSE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
    open("<p>hello</p>");

    // The sentinel fails the check below if the dialog never appears.
    QString nameBox = "<not shown>";
    QString folder;
    QTimer poll;
    // The modal dialog blocks run() in its own event loop, and this 20ms timer fires inside that
    // loop. It records the name box and folder, then rejects the dialog so run() returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            nameBox = name ? name->text() : "<no name box>";
            folder = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    poll.start(20);
    run("WBInsImg");
    EXPECT_EQ(nameBox, "");
    // With no desktop folder, the dialog falls back to the temporary home.
    EXPECT_EQ(QDir(folder), QDir(user.path())); // the nearest folder that is there
}

TEST_F(EditingCommandsTest, ACancelledPictureDialogInsertsNothingAndResetsTheMode)
{
    TTXT1* w = open("<p>hello</p>");
    // No files are queued, so the scripted dialog returns an empty list, which is a cancel. It is
    // counted once, nothing is inserted and the action's tag returns to 0.
    run("WBInsImgX");
    EXPECT_EQ(main.fileDialogs, 1);
    EXPECT_TRUE(main.lastFileDialogFolder.endsWith("QYSystem/Smiley/"));
    EXPECT_FALSE(w->IsModified);
    EXPECT_EQ(platform::tag(main.part<QAction>("WBInsImgX")), 0);
    run("WBInsImg"); // picture mode again
    // Plain picture mode uses another folder, and its title begins with the action's name.
    EXPECT_FALSE(main.lastFileDialogFolder.endsWith("QYSystem/Smiley/"));
    EXPECT_EQ(main.lastFileDialogTitle, "WBInsImg: ");
}

TEST_F(EditingCommandsTest, PicturesGoInNumberedParagraphsAndSmileysReplaceTheSelection)
{
    const QString png = edtest::writeFile(main.programFile("pic.PNG"), pngBytes());
    TTXT1* w = open("<p>hello world</p><p id=\"PIC1\">old</p>");
    edtest::selectText(w, "world");
    main.files = {png};
    run("WBInsImg");
    EXPECT_TRUE(w->IsModified);
    QString page = edtest::pageOf(w);
    EXPECT_TRUE(page.contains("id=\"PIC2\"")) << page.toStdString();
    EXPECT_TRUE(page.contains("src=\"data:image/png;base64,"));

    edtest::selectText(w, "hello");
    main.files = {png};
    run("WBInsImgX");
    page = edtest::pageOf(w);
    EXPECT_FALSE(page.contains("hello")) << page.toStdString();
    EXPECT_EQ(page.count("data:image/png"), 2);
}

TEST_F(EditingCommandsTest, AFileThatGivesNoDataInsertsAPictureWithoutSource)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty.png", ""}, {"one.png", "x"}, {"broken.bmp", QByteArray(2 * 1024 * 1024, 'x')}};
    for (const auto& c : cases) {
        TTXT1* w = open("<p>hello</p>");
        main.files = {edtest::writeFile(main.programFile(c.name), c.bytes)};
        run("WBInsImg");
        EXPECT_TRUE(w->IsModified) << c.name;
        EXPECT_EQ(edtest::script(w, "return document.images.length;").toInt(), 1) << c.name;
        EXPECT_EQ(edtest::script(w, "return document.images[0].getAttribute('src');").toString(), "") << c.name;
        EXPECT_TRUE(main.boxes.isEmpty()) << c.name;
        w->IsModified = false;
        delete w;
    }
}

// With only an image on the clipboard, plain-text paste leaves the note unmodified and the image
// still on the clipboard.
TEST_F(EditingCommandsTest, PlainTextPasteWithOnlyAPictureDoesNothing)
{
    TTXT1* w = open("<p>hello</p>");
    QGuiApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_RGB32));
    w->Browser->focusDocument();
    run("WB_PastTxt");
    EXPECT_FALSE(w->IsModified);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(EditingCommandsTest, PlainTextCopyLeavesOnlyTextOnTheClipboard)
{
    TTXT1* w = open("<p><b>bold</b> words</p>");
    edtest::selectText(w, "bold");
    w->Browser->focusDocument();
    QTest::qWait(50);
    run("WB_CopyTxt");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Only the selected words reach the clipboard, with no HTML flavour alongside.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "bold");
    EXPECT_FALSE(data->hasHtml());
}

// Filtering replaces the browser object. It drops bold, pictures and table markup, keeps escaped
// text and cell text as text, uses line breaks, takes line-height from the page scheme and leaves
// the new page in design mode.
TEST_F(EditingCommandsTest, FilterKeepsOnlyTheTextInTheCurrentPageScheme)
{
    TTXT1* w = open("<p><b>bold</b> &lt;tag&gt;</p><table><tr><td>cell</td></tr></table>"
                    "<p><img src=\"data:image/png;base64,AAAA\">end</p>");
    platform::NoteBrowser* before = w->Browser;
    run("WB_NotGeShi");
    EXPECT_TRUE(w->IsModified);
    EXPECT_NE(w->Browser, before);
    const QString page = edtest::pageOf(w);
    EXPECT_FALSE(page.contains("<b>")) << page.toStdString();
    EXPECT_FALSE(page.contains("<img", Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains("<table", Qt::CaseInsensitive));
    EXPECT_TRUE(page.contains("&lt;tag&gt;"));
    EXPECT_TRUE(page.contains("cell"));
    EXPECT_TRUE(page.contains("<br>", Qt::CaseInsensitive));
    EXPECT_TRUE(page.contains("line-height: 150%", Qt::CaseInsensitive)) << page.toStdString();
    EXPECT_EQ(w->Browser->designMode(), std::optional<bool>(true));
}

TEST_F(EditingCommandsTest, FindOpensTheFindBoxWithTheSelectedText)
{
    TTXT1* w = open("<p>one two</p>");
    run("WB_FIND");
    // The find box is looked up per browser; a second WB_FIND reuses the same box and fills in the
    // new selection.
    editor::NoteFindDialog* box = editor::NoteFindDialog::of(w->Browser);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->findText(), "");
    EXPECT_FALSE(w->IsModified);
    edtest::selectText(w, "two");
    run("WB_FIND");
    EXPECT_EQ(box->findText(), "two");
    box->close();
}

TEST_F(EditingCommandsTest, ColoursComeFromTheColourDialog)
{
    TTXT1* w = open("<p>hello</p>");
    edtest::selectText(w, "hello");
    // With no colour queued the picker returns nullopt, so the note stays unmodified, but the
    // dialog still counts as the first of the two.
    run("WB_FONTColor"); // cancelled
    EXPECT_FALSE(w->IsModified);
    // 255 has to come out as #ff0000, so the colour's low byte is read as red.
    main.colours = {255};
    edtest::selectText(w, "hello");
    run("WB_FONTColor");
    EXPECT_TRUE(w->IsModified);
    const QString page = edtest::pageOf(w);
    EXPECT_TRUE(page.contains("#ff0000") || page.contains("rgb(255, 0, 0)")) << page.toStdString();
    EXPECT_EQ(main.colourDialogs, 2);
}

TEST_F(EditingCommandsTest, FontDialogAppliesFamilySizeAndColourToTheSelection)
{
    TTXT1* w = open("<p>hello world</p>");
    edtest::selectText(w, "world");
    editor::FontChoice choice;
    choice.family = "Arial";
    choice.size = 18;
    choice.colour = 255;
    main.fonts = {choice};
    run("WB_FONT");
    EXPECT_EQ(main.fontDialogs, 1);
    EXPECT_TRUE(w->IsModified);
    const QString page = edtest::pageOf(w);
    EXPECT_TRUE(page.contains("Arial")) << page.toStdString();
    // The chosen size 18 must land as 18px and not be turned into a step.
    EXPECT_TRUE(page.contains("font-size: 18px")) << page.toStdString(); // the size as chosen
    EXPECT_TRUE(page.contains("#ff0000") || page.contains("rgb(255, 0, 0)")) << page.toStdString();
}

TEST_F(EditingCommandsTest, PrintPreviewNeedsNoEditableNote)
{
    TTXT1* w = open("<p>hello</p>");
    run("WBOlRed");
    // Preview goes ahead under read-only and leaves the note unmodified; the scripted preview only
    // counts the call.
    run("WB_DYYuLan");
    EXPECT_EQ(main.printPreviews, 1);
    EXPECT_FALSE(w->IsModified);
}

TEST_F(EditingCommandsTest, PrintPreviewPaintsThePageThroughTheBrowser)
{
    TTXT1* w = open("<p>printed text</p>");
    // Calls showPrintPreview directly, not through the dialog table, so the real preview renders.
    // Every 1.5 s the timer looks for the modal preview, saves a shot and rejects it.
    w->Browser->setPrintTimeout(std::chrono::seconds(20));
    bool shown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            qytest::saveWindowShot(dialog, "editor-print-preview");
            dialog->reject();
        }
    });
    closer.start(1500);
    editor::showPrintPreview(w->Browser, &main);
    EXPECT_TRUE(shown);
}

TEST_F(EditingCommandsTest, TemplateButtonPopsUpTheTemplateMenu)
{
    auto* menu = main.part<QMenu>("PopupMenuXuanCai");
    // The menu is given one action so it has something to pop up. It must open at the left edge of
    // TabSet1, mapped to screen coordinates.
    menu->addAction("template");
    main.part<QToolButton>("SpeedButtonTxtPulX")->click();
    EXPECT_TRUE(menu->isVisible());
    const int tabsLeft = main.part<QTabBar>("TabSet1")->mapTo(&main, QPoint(0, 0)).x();
    EXPECT_EQ(menu->pos().x(), main.mapToGlobal(QPoint(tabsLeft, 0)).x());
    menu->hide();
}

} // namespace
