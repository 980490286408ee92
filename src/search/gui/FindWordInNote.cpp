/*
 * Opens the active note window's find box afresh with a given word in it. The code finds the
 * active MDI subwindow of the main window and closes any find box already shown. It lets events
 * run, then asks the note's browser to open its find dialog, focuses the web document and fills
 * the box's line edit. QPointers guard the window and the browser, because events run between the
 * steps and may destroy either.
 */
#include "search/gui/FindWordInNote.h"

#include "editor/document/BrowserDocument.h"
#include "editor/document/WindowHelpers.h"
#include "platform/browser/EditCommandTable.h"
#include "platform/browser/NoteBrowser.h"
#include "storage/MainForm.h"
#include "storage/gui/ShellOpenPath.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace search {

namespace {

constexpr char kFindBoxClass[] = "editor::NoteFindDialog";
constexpr char kNoteWindowClass[] = "TTXT1";

// The program's own find box that is shown, or nullptr.
QDialog* shownFindBox()
{
    // Any visible top-level find box counts, whichever note it belongs to; the first one found is
    // returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(kFindBoxClass))
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// The browser's own find box when it is shown (the box is the browser's child), or nullptr.
QDialog* shownFindBoxOf(platform::NoteBrowser* browser)
{
    // Only direct children of this browser are searched, so a box owned by another note's browser
    // is never picked.
    for (QDialog* box : browser->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (box->isVisible() && box->inherits(kFindBoxClass))
            return box;
    return nullptr;
}

} // namespace

void FindWordInActiveNote(const QString& findWord)
{
    QObject* main = storage::ZI2020Main();
    QMdiArea* area = main ? main->findChild<QMdiArea*>() : nullptr;
    QPointer<QMdiSubWindow> note = area ? area->activeSubWindow() : nullptr;
    if (!note || !note->inherits(kNoteWindowClass))
        return;
    // The old box is closed first so that the box looked up afterwards is the one this browser
    // opens.
    if (QDialog* open = shownFindBox())
        open->close();
    // The wait lets the close take effect; the note window may be closed meanwhile, hence the
    // check that follows.
    editor::WaitPumpingMessages(2);
    if (!note)
        return;
    const QPointer<platform::NoteBrowser> browser = note->findChild<platform::NoteBrowser*>();
    if (!browser)
        return;
    editor::ExecEditCommand(browser, platform::EditCommand::FindDialog);
    // Running the edit command may also run events and destroy the browser.
    if (!browser)
        return;
    storage::FocusWebDocument(browser);
    QDialog* box = browser ? shownFindBoxOf(browser) : nullptr;
    QLineEdit* edit = box ? box->findChild<QLineEdit*>() : nullptr;
    if (!edit)
        return;
    edit->setText(findWord);
    // Raised and activated after filling, so the box with the word in it comes to the front with
    // the focus.
    box->raise();
    box->activateWindow();
}

} // namespace search
