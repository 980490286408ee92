// The application message hook with keys typed into a real note browser, and the dressing of the input box.
#include "ShellFixture.h"

#include "shell/ControlColor.h"
#include "shell/MessageHook.h"
#include "shell/MainWindowUi.h"

#include "editor/NoteFindDialog.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "storage/gui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>

namespace {

using shtest::ShellFixture;

// The key presses that reach a widget after the application's hook.
class KeyRecorder : public QObject {
public:
    // Installs itself as an event filter when built and removes itself when destroyed, so it
    // records exactly over its own lifetime. The target must outlive the recorder.
    explicit KeyRecorder(QWidget* target) : m_target(target) { target->installEventFilter(this); }
    ~KeyRecorder() override { m_target->removeEventFilter(this); }
    QList<int> keys;

protected:
    // Returning false lets every event go on to the widget, so recording never changes what the
    // widget receives.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return false;
    }

private:
    QWidget* m_target;
};

// Sets up a shown main window with one open note, then moves focus to the browser view's focus
// proxy, which is the widget that actually receives typed keys.
class Hook : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        open();
        window->showCentred();
        note = openNote("keys", "100000000000000001", "<HTML><BODY><P>text</P></BODY></HTML>");
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        // If the engine provides no focus proxy, ASSERT_TRUE ends SetUp and the test body does not
        // run.
        focus = note->Browser->view()->focusProxy();
        ASSERT_TRUE(focus);
        focus->setFocus();
        idle();
    }
    // A key through the window system, as a person types it: shortcuts first, then the focused widget.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sending the key to the window handle rather than to the widget routes it through
        // shortcut matching and the application's hook, the way real typing does. The short idle
        // lets queued work finish.
        QTest::keyClick(window->windowHandle(), key, modifiers);
        idle(20);
    }
    TTXT1* note = nullptr;
    QWidget* focus = nullptr;
};

TEST_F(Hook, TheBrowserCountsAsTheNoteDocument)
{
    // The browser's focus proxy reports the class name "Internet Explorer_Server" and the note
    // window reports "TTXT1", while the notes tree does not count as a browser.
    EXPECT_TRUE(shell::MessageHook::isNoteBrowser(focus));
    EXPECT_EQ(shell::MessageHook::windowClassName(focus), "Internet Explorer_Server");
    EXPECT_EQ(shell::MessageHook::windowClassName(note), "TTXT1");
    EXPECT_FALSE(shell::MessageHook::isNoteBrowser(window->ui().TreeBJ));
    ASSERT_EQ(QApplication::focusWidget(), focus);
}

TEST_F(Hook, ALetterMarksAnEditableNoteAndGoesOnToTheBrowser)
{
    // None of these navigation or modifier keys may mark the note.
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_Escape,
                        Qt::Key_Shift, Qt::Key_CapsLock})
        type(key);
    EXPECT_FALSE(note->IsModified);
    // The recorder is installed only now, so it sees just the keys that follow.
    KeyRecorder reached(focus);
    type(Qt::Key_Q);
    EXPECT_TRUE(note->IsModified);
    EXPECT_EQ(reached.keys, QList<int>{Qt::Key_Q}); // not swallowed
    type(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(reached.keys, QList<int>{Qt::Key_Q}); // swallowed

    // The hook lets Tab pass unmarked, but the engine puts a tab into the page: the change marks the note.
    note->IsModified = false;
    type(Qt::Key_Tab);
    // qWaitFor polls for up to 5000 ms because the engine reports the page change asynchronously.
    EXPECT_TRUE(QTest::qWaitFor([&] { return note->IsModified; }, 5000));
}

TEST_F(Hook, ReadOnlyNotesAreNotMarked)
{
    // With read-only switched on, a plain letter no longer marks the note.
    window->ui().WBOlRed->setChecked(true);
    type(Qt::Key_Q);
    EXPECT_FALSE(note->IsModified);
}

TEST_F(Hook, CtrlKeysRunTheEditingCommandsOrNothing)
{
    Ui::TZI2020Main& ui = window->ui();
    QSignalSpy save(ui.WB_SAVE, &QAction::triggered);
    QSignalSpy bold(ui.WB_BOLD, &QAction::triggered);
    QSignalSpy redo(ui.WB_Redo, &QAction::triggered);
    QSignalSpy undo(ui.WB_Undo, &QAction::triggered);
    type(Qt::Key_S, Qt::ControlModifier); // swallowed: the save shortcut does not fire in a note
    type(Qt::Key_P, Qt::ControlModifier);
    // Ctrl+Shift+A is swallowed rather than selecting everything; none of these three keys fires
    // save or marks the note.
    type(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(save.count(), 0);
    EXPECT_FALSE(note->IsModified);
    type(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(bold.count(), 1);
    // Shift turns Ctrl+Z into redo, so redo fires once and undo not at all. Plain Ctrl+Z then
    // fires undo once.
    type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(redo.count(), 1);
    EXPECT_EQ(undo.count(), 0);
    type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(Hook, AFunctionKeyMarksTheNoteAndRunsItsShortcut)
{
    // F5 is marked and passed on, so the note becomes modified and the window's F5 shortcut on
    // WBOlRed still fires once.
    QSignalSpy readOnly(window->ui().WBOlRed, &QAction::triggered);
    type(Qt::Key_F5);
    EXPECT_TRUE(note->IsModified);
    EXPECT_EQ(readOnly.count(), 1);
}

TEST_F(Hook, EnterRunsTheLineBreakCommandFromTheKey)
{
    // Return is consumed by the hook, which triggers the line-break action. The key sets the
    // action's tag, and the action puts it back to 0.
    QSignalSpy lineBreak(window->ui().WB_LinDuan, &QAction::triggered);
    type(Qt::Key_Return);
    EXPECT_EQ(lineBreak.count(), 1);
    EXPECT_TRUE(note->IsModified);
    EXPECT_EQ(platform::tag(window->ui().WB_LinDuan), 0); // the command resets the flag the key set
}

TEST_F(Hook, ARightClickOrTheMenuKeyShowsTheNoteMenu)
{
    QMenu* menu = window->ui().PopupMenuTxt1;
    const QPoint at(20, 20);
    // A right-button release with no buttons still held, at a point inside the browser's focus
    // proxy.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(focus->mapToGlobal(at)), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(focus, &release)); // handled: the browser's own menu does not come
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    idle();
    type(Qt::Key_Menu);
    EXPECT_TRUE(menu->isVisible());
    const QPoint splitter = window->ui().Splitter1->mapToGlobal(QPoint(0, 0));
    // The tolerance of 60 pixels around the splitter's left edge plus 55 allows for the menu being
    // shifted to stay on screen.
    EXPECT_NEAR(menu->pos().x(), splitter.x() + 55, 60); // the menu may be moved to stay on the screen
    menu->close();
    // Showing the menu twice leaves the note unmarked.
    EXPECT_FALSE(note->IsModified);
}

TEST_F(Hook, ABrowserOutsideANoteWindowKeepsItsRightClick)
{
    // A browser that is not inside a note window keeps its own right-click, so the note menu stays
    // hidden.
    platform::NoteBrowser loose;
    loose.show();
    idle();
    QWidget* inner = loose.view() ? loose.view()->focusProxy() : nullptr;
    ASSERT_TRUE(inner);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(inner->mapToGlobal(QPoint(5, 5))),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(inner, &release);
    EXPECT_FALSE(window->ui().PopupMenuTxt1->isVisible());
}

TEST_F(Hook, KeysInTheNotesFindBoxActOnTheFindBox)
{
    editor::NoteFindDialog* box = editor::NoteFindDialog::open(note->Browser);
    ASSERT_TRUE(box);
    idle();
    auto* edit = box->findChild<QLineEdit*>(QStringLiteral("FindText"));
    ASSERT_TRUE(edit);
    edit->setFocus();
    QApplication::setActiveWindow(box);
    idle();
    EXPECT_FALSE(shell::MessageHook::isNoteBrowser(edit));
    // fromDocumentView maps the note's focus proxy back to its browser but returns null for the
    // find box's line edit.
    EXPECT_EQ(platform::NoteBrowser::fromDocumentView(edit), nullptr);
    EXPECT_EQ(platform::NoteBrowser::fromDocumentView(focus), note->Browser);

    // With "xt" on the clipboard, Ctrl+V after typing "te" yields "text", and Return then searches
    // for it. After every key, the note stays unmodified and its body stays "text".
    QApplication::clipboard()->setText(QStringLiteral("xt"));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* boxText; // the find box's text afterwards
    } keys[] = {
        {Qt::Key_T, Qt::NoModifier, "t"},
        {Qt::Key_E, Qt::NoModifier, "te"},
        {Qt::Key_V, Qt::ControlModifier, "text"},
        {Qt::Key_Return, Qt::NoModifier, "text"},
    };
    for (const auto& k : keys) {
        // Keys go straight to the line edit, so they take the path through the find box rather
        // than through the note's browser.
        QTest::keyClick(edit, k.key, k.modifiers);
        idle(20);
        EXPECT_EQ(edit->text(), QString::fromLatin1(k.boxText)) << k.key;
        EXPECT_FALSE(note->IsModified) << k.key;
        EXPECT_EQ(bodyTextOf(note), "text") << k.key;
    }
    // Enter found the text in the note.
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("FindStatus"))->text(), "1/1");

    // The clipboard and editing commands run from elsewhere act on the find box as well.
    edit->selectAll();
    // With the box's text selected, pasting replaces it with "xt". The delete command then also
    // acts in the box, leaving the note unmodified.
    window->ui().WB_Past->trigger();
    EXPECT_EQ(edit->text(), "xt");
    window->ui().WB_Del->trigger();
    EXPECT_FALSE(note->IsModified);
    EXPECT_EQ(bodyTextOf(note), "text");
    box->close();
}

class Dressing : public ShellFixture {};

TEST_F(Dressing, TheInputBoxItselfIsDressed)
{
    open();
    window->showCentred();
    // An unrelated active window shows that the dressing reaches only the input dialog and not
    // whichever window happens to be active.
    QWidget other;
    other.setWindowTitle("other form");
    other.show();
    other.activateWindow();
    idle();
    QString title;
    bool digitsOnly = false;
    int colour = -1;
    bool onTop = false;
    // The script records the dialog's title, colour, stay-on-top flag and whether its edit has a
    // validator, then rejects it so no value is entered.
    storage::setDialogScript([&](QDialog* dialog, const storage::DialogRequest&) {
        title = dialog->windowTitle();
        colour = shell::controlColor(dialog, -1);
        onTop = dialog->windowHandle() && dialog->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        if (QLineEdit* edit = dialog->findChild<QLineEdit*>())
            digitsOnly = edit->validator() != nullptr;
        dialog->reject();
    });
    window->ui().WindowsMax->trigger(); // asks in digits-only mode
    // The dialog takes the tray hint as its title and the scheme's title colour, stays on top and
    // accepts digits only, while the other window keeps its title and still reads -1.
    EXPECT_EQ(title, platform::hint(window->TrayIcon1));
    EXPECT_EQ(colour, window->Colors.title);
    EXPECT_TRUE(digitsOnly);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(other.windowTitle(), "other form");
    EXPECT_EQ(shell::controlColor(&other, -1), -1);
}

} // namespace
