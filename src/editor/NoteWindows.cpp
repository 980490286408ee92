/*
 * Finds the main window's MDI area and the note windows in it, and keeps two pieces of shared
 * state: a count of note windows being opened, and the closing flag stored in the Tag of the
 * EXEClose action. Window lists come from the area's activation history in reverse, so callers
 * such as save-all meet the most recently focused window first.
 */
#include "editor/NoteWindows.h"

#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "storage/MainForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace editor {

QMdiArea* mainMdiArea()
{
    QObject* main = storage::ZI2020Main();
    return main ? main->findChild<QMdiArea*>() : nullptr;
}

TTXT1* activeNoteWindow()
{
    QMdiArea* area = mainMdiArea();
    return area ? qobject_cast<TTXT1*>(area->activeSubWindow()) : nullptr;
}

QList<QMdiSubWindow*> childWindows()
{
    QMdiArea* area = mainMdiArea();
    if (!area)
        return {};
    QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    // ActivationHistoryOrder puts the most recently activated window last; reversing the list puts
    // it first.
    std::reverse(windows.begin(), windows.end());
    return windows;
}

QList<TTXT1*> noteWindows()
{
    QList<TTXT1*> notes;
    for (QMdiSubWindow* w : childWindows())
        if (auto* note = qobject_cast<TTXT1*>(w))
            notes.append(note);
    return notes;
}

void discardNoteWindow(TTXT1* window)
{
    if (!window)
        return;
    QMdiArea* area = window->mdiArea();
    // Decided before the delete, because the window cannot be asked afterwards.
    const bool keepMaximised = area && area->activeSubWindow() == window && window->isMaximized();
    delete window;
    if (!keepMaximised)
        return;
    QMdiSubWindow* next = area->activeSubWindow();
    // When no window became active after the delete, the most recent one in the activation history
    // is activated; an area with no windows left stops here.
    if (!next) {
        const QList<QMdiSubWindow*> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        if (history.isEmpty())
            return;
        next = history.last();
        area->setActiveSubWindow(next);
    }
    if (!next->isMaximized())
        next->showMaximized();
}

namespace {
// A counter rather than a flag, so nested openings keep it set until the last guard ends.
int g_opening = 0; // GUI thread only
} // namespace

NoteWindowOpening::NoteWindowOpening() { ++g_opening; }
NoteWindowOpening::~NoteWindowOpening() { --g_opening; }
bool noteWindowOpening() { return g_opening > 0; }

bool programClosing() { return platform::tag(storage::mainComponent<QObject>("EXEClose")) == kClosingTag; }

void setProgramClosing(bool closing)
{
    platform::setTag(storage::mainComponent<QObject>("EXEClose"), closing ? kClosingTag : 0);
}

} // namespace editor
