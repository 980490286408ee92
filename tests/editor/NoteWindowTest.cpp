// The note window: opening on a ready page, the close question, destruction, activation, the link guard.
#include "EditorTestWindow.h"
#include "support/DropFromOutside.h"

#include "editor/EditorTexts.h"
#include "editor/NoteSaving.h"
#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "storage/SettingValue.h"
#include "storage/gui/NoteContent.h"
#include "storage/gui/ShellOpenPath.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <functional>

namespace {

using edtest::EditorTestWindow;

const QString kNote = QStringLiteral("123456789012345678");
const QString kLib = QStringLiteral("111111111111111111");
const QByteArray kPage = "<html><body><p>hello</p></body></html>";

// A closed window is deleted later; posting DeferredDelete explicitly runs that deletion here,
// outside an event loop, so a QPointer to the window turns null.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class NoteWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts each call of the idle handler that closing or destroying a note installs.
        TTXT1::setNoteClosedIdleHandler([this] { ++closedHandlers; });
    }
    // The handler captures the fixture, so it is cleared before the fixture goes away.
    void TearDown() override { TTXT1::setNoteClosedIdleHandler({}); }
    QString archive() const { return main.programFile("QYSystem/KuData/" + kNote + ".KUU"); }

    EditorTestWindow main;
    int closedHandlers = 0;
};

TEST_F(NoteWindowTest, OpensOnAReadyPageInDesignMode)
{
    // A new note opens editable: its browser is ready, design mode is on, its library is the test
    // library, the read-only action is unchecked and nothing is marked modified.
    TTXT1* w = main.openNote("A", kNote, kPage);
    EXPECT_STREQ(w->metaObject()->className(), "TTXT1");
    EXPECT_TRUE(w->Browser->isReady());
    EXPECT_EQ(w->Browser->designMode(), std::optional<bool>(true));
    EXPECT_TRUE(edtest::pageOf(w).contains("hello"));
    EXPECT_EQ(editor::activeNoteWindow(), w);
    EXPECT_EQ(w->libraryId(), kLib);
    EXPECT_FALSE(main.part<QAction>("WB_OlRedO1")->isChecked());
    EXPECT_FALSE(w->IsModified);
}

// A clean note closes without a box, is deleted, and installs the idle handler once.
TEST_F(NoteWindowTest, ClosingACleanNoteAsksNothing)
{
    QPointer<TTXT1> w = main.openNote("A", kNote, kPage);
    w->close();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(main.boxes.isEmpty());
    EXPECT_EQ(closedHandlers, 1);
}

// The question is the title, ":", an empty line and SAVEyesno; answering no still closes the
// window and writes nothing.
TEST_F(NoteWindowTest, ClosingAModifiedNoteAsksAndNoDropsTheChanges)
{
    QPointer<TTXT1> w = main.openNote("A", kNote, kPage);
    w->IsModified = true;
    main.yesNoAnswers = {false};
    w->close();
    settle();
    EXPECT_TRUE(w.isNull());
    ASSERT_EQ(main.boxes.size(), 1);
    EXPECT_EQ(main.boxes[0].text, "[A]:\r\r" + storage::languageText(storage::lang::SAVEyesno));
    EXPECT_FALSE(QFile::exists(archive()));
}

TEST_F(NoteWindowTest, ClosingAModifiedNoteAndYesSavesIt)
{
    QPointer<TTXT1> w = main.openNote("A", kNote, kPage);
    w->IsModified = true;
    main.yesNoAnswers = {true};
    w->close();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(QFile::exists(archive()));
    // Yes writes both the archive and a BUN file in BuData named from the library and note ids.
    EXPECT_TRUE(QFile::exists(main.programFile("QYSystem/KuData/BuData/" + kLib + "-" + kNote + ".BUN")));

    // The saved page comes back in a new window.
    TTXT1* again = main.openNote("A", kNote, "<html><body></body></html>");
    // NoteContent is expected to load the stored page into the new window's browser in place of
    // the empty page it opened with.
    EXPECT_GT(storage::NoteContent(1, again->Browser, kLib, kNote), 0);
    EXPECT_TRUE(edtest::pageOf(again).contains("hello"));
}

TEST_F(NoteWindowTest, AFailedSaveOffersToKeepTheWindowOpen)
{
    // An id that is not one makes the save fail, so a second box offers to close anyway.
    QPointer<TTXT1> w = main.openNote("A", QStringLiteral("not-an-id"), kPage);
    w->IsModified = true;
    main.yesNoAnswers = {true, false}; // save: yes; close anyway: no
    w->close();
    settle();
    // Answering no to closing anyway keeps the window alive and still modified.
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->IsModified);
    ASSERT_EQ(main.boxes.size(), 2);
    EXPECT_TRUE(main.boxes[1].text.startsWith("[A]: " + storage::languageText(editor::texts::SaveFailedClose)));

    // The same close with yes to both questions deletes the window.
    main.yesNoAnswers = {true, true}; // save: yes; close anyway: yes
    w->close();
    settle();
    EXPECT_TRUE(w.isNull());
}

TEST_F(NoteWindowTest, WhileTheProgramClosesNothingIsAskedOrInstalled)
{
    QPointer<TTXT1> w = main.openNote("A", kNote, kPage);
    w->IsModified = true;
    // While the program is closing, a modified note closes without any question and installs no
    // idle handler.
    editor::setProgramClosing(true);
    w->close();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(main.boxes.isEmpty());
    EXPECT_EQ(closedHandlers, 0);
    editor::setProgramClosing(false);
}

TEST_F(NoteWindowTest, DestroyedWithoutCloseItInstallsTheIdleHandler)
{
    TTXT1* w = main.openNote("A", kNote, kPage);
    w->IsModified = true;
    // Deleting without close asks nothing, even though the note is modified, but still installs
    // the handler.
    delete w;
    EXPECT_EQ(closedHandlers, 1);
    EXPECT_TRUE(main.boxes.isEmpty());
}

TEST_F(NoteWindowTest, ActivationSelectsItsTabAndShowsItsReadOnlyState)
{
    // Stores EditIS "0" for the second id, so note B opens read-only.
    storage::SettingValue('w', "EditIS", "222222222222222222", "0");
    TTXT1* a = main.openNote("A", kNote, kPage);
    TTXT1* b = main.openNote("B", "222222222222222222", kPage);
    auto* tabs = main.part<QTabBar>("TabSet1");
    tabs->addTab("A");
    tabs->addTab("B");
    // A window's tag picks its tab: tag 1 selects index 0 and tag 2 selects index 1.
    platform::setTag(a, 1);
    platform::setTag(b, 2);
    QAction* own = main.part<QAction>("WB_OlRedO1");
    // The read-only action follows the active window: it is checked for B, which is not editable
    // and not in design mode.
    EXPECT_TRUE(own->isChecked()); // B opened read-only
    EXPECT_FALSE(b->IsEditable);
    EXPECT_EQ(b->Browser->designMode(), std::optional<bool>(false));

    main.area->setActiveSubWindow(a);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(own->isChecked());
    main.area->setActiveSubWindow(b);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(own->isChecked());

    // With tag 0 the tab selection stays where it was, though the read-only action still follows
    // A.
    platform::setTag(a, 0); // no tab yet: none is selected
    main.area->setActiveSubWindow(a);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_FALSE(own->isChecked());
}

TEST_F(NoteWindowTest, APageClosingItsWindowClosesTheNoteNormally)
{
    QPointer<TTXT1> w = main.openNote("A", kNote, kPage);
    w->IsModified = true;
    main.yesNoAnswers = {false};
    // A close asked for by the page takes the same path as closing the window, including the save
    // question.
    emit w->Browser->closeRequested();
    // The short wait gives the close time to run before deletions are flushed.
    QTest::qWait(50);
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(main.boxes.size(), 1);
}

// Dragged from another program and dropped into the page at the point.
void dropText(TTXT1* w, const QString& text, const QPoint& at)
{
    QMimeData data;
    data.setText(text);
    // Drops on the view's focus proxy, the widget that takes the page's input events.
    qytest::dropFromOutside(w->Browser->view()->focusProxy(), &data, at);
}

// Changes made without a key mark the note like a typed key, so that closing asks and the exit saves;
// loading the page (and a fresh browser holding it) marks nothing.
TEST_F(NoteWindowTest, ChangesMadeWithoutAKeyMarkTheNoteModified)
{
    QPointer<TTXT1> w = main.openNote("A", kNote, kPage);
    // Waits so that any report from the load itself has arrived before checking that nothing is
    // marked.
    QTest::qWait(600);
    EXPECT_FALSE(w->IsModified);
    dropText(w, QStringLiteral("DROPPED"), QPoint(300, 15));
    // A drop changes the page with no key pressed, and the page's report sets IsModified.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->IsModified; }, 5000));
    EXPECT_TRUE(edtest::pageOf(w).contains("DROPPED")) << edtest::pageOf(w).toStdString();

    // The engine's paste: the path a middle click takes with the selected text.
    w->IsModified = false;
    QGuiApplication::clipboard()->setText(QStringLiteral("PASTED"));
    // Paste is triggered on the page directly, using the clipboard text.
    w->Browser->view()->page()->triggerAction(QWebEnginePage::Paste);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->IsModified; }, 5000));
    EXPECT_TRUE(edtest::pageOf(w).contains("PASTED")) << edtest::pageOf(w).toStdString();

    // A fresh browser holding a new page must mark nothing and must still report changes; the swap
    // runs twice to show this also holds after a second replacement.
    ASSERT_TRUE(w->ReplaceBrowserWithPage("<html><body><p>hello again</p></body></html>"));
    w->IsModified = false;
    QTest::qWait(1500);
    EXPECT_FALSE(w->IsModified);
    dropText(w, QStringLiteral("AGAIN"), QPoint(300, 15));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->IsModified; }, 5000));
    EXPECT_TRUE(edtest::pageOf(w).contains("AGAIN")) << edtest::pageOf(w).toStdString();

    ASSERT_TRUE(w->ReplaceBrowserWithPage("<html><body><p>hello again</p></body></html>"));
    w->IsModified = false;
    QTest::qWait(1500);
    EXPECT_FALSE(w->IsModified);
    dropText(w, QStringLiteral("AGAIN"), QPoint(300, 15));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->IsModified; }, 5000));
    EXPECT_TRUE(edtest::pageOf(w).contains("AGAIN")) << edtest::pageOf(w).toStdString();

    // The changed note asks once on close, and answering no drops the changes.
    main.yesNoAnswers = {false};
    w->close();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(main.boxes.size(), 1);
}

// A change whose report is still on its way from the page when a close or a save decides what to store
// (a drop just before SIGTERM) is stored all the same.
TEST_F(NoteWindowTest, AChangeNotReportedYetIsKeptByEveryCloseAndSave)
{
    // Each case is a way of storing the note, run while the page's change report is still pending.
    const struct {
        const char* path;
        std::function<void(EditorTestWindow&, TTXT1*)> run;
    } cases[] = {
        {"the exit", [](EditorTestWindow&, TTXT1*) {
             // The exit path runs FormCloseQuery then FormClose, and resets the closing flag so
             // the next case starts clean.
             editor::NoteSaving::FormCloseQuery();
             EXPECT_TRUE(editor::NoteSaving::FormClose());
             editor::setProgramClosing(false);
         }},
        {"save all", [](EditorTestWindow& m, TTXT1*) { m.part<QAction>("WB_SaveAll")->trigger(); }},
        {"save", [](EditorTestWindow& m, TTXT1*) { m.part<QAction>("WB_SAVE")->trigger(); }},
        {"closing the window", [](EditorTestWindow& m, TTXT1* w) {
             m.yesNoAnswers = {true};
             w->close();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Removes the archive so that each case must write it itself.
        QFile::remove(archive());
        TTXT1* w = main.openNote("A", kNote, kPage);
        // Makes the note active, since save acts on the active window.
        main.area->setActiveSubWindow(w);
        // Lets the load's own reports arrive first.
        QTest::qWait(600);
        dropText(w, QStringLiteral("DROPPED"), QPoint(300, 15));
        // The page takes the drop meanwhile; its report waits for the event loop, which runs no more.
        QThread::msleep(800);
        // The sleep blocks the event loop, so the report has not reached the window yet.
        ASSERT_FALSE(w->IsModified);
        c.run(main, w);
        settle();
        // Reopening the note shows what was stored.
        TTXT1* again = main.openNote("A", kNote, "<html><body></body></html>");
        EXPECT_GT(storage::NoteContent(1, again->Browser, kLib, kNote), 0);
        EXPECT_TRUE(edtest::pageOf(again).contains("DROPPED")) << edtest::pageOf(again).toStdString();
        // A report that arrives after the save marks nothing.
        QTest::qWait(600);
        // In the closing case the run has already closed w, so only the other cases check it and
        // close it.
        if (c.path != std::string("closing the window")) {
            EXPECT_FALSE(w->IsModified);
            w->close();
        }
        again->close();
        settle();
    }
}

// A right click on an inactive note shows PopupMenuTxt1 and makes that note active.
TEST_F(NoteWindowTest, ARightClickShowsTheNoteMenu)
{
    TTXT1* a = main.openNote("A", kNote, kPage);
    TTXT1* b = main.openNote("B", "222222222222222222", kPage);
    ASSERT_EQ(editor::activeNoteWindow(), b);
    emit a->Browser->contextMenuRequested(QPoint(5, 5));
    auto* menu = main.part<QMenu>("PopupMenuTxt1");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(editor::activeNoteWindow(), a);
    // Hides the menu so that it does not stay open after the test.
    menu->hide();
}

} // namespace
