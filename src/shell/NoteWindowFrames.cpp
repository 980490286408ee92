/*
 * Keeps each note window's frame in step with its state: a maximised window loses its frame, and
 * any other state gets it back. Windows are picked up as they join the area's viewport and are
 * followed once each. The flag change runs later from the event loop and is checked again there,
 * while showFramed makes the change at once.
 */
#include "shell/NoteWindowFrames.h"

#include <QChildEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace shell {

NoteWindowFrames::NoteWindowFrames(QMdiArea* area)
    : QObject(area)
    , m_area(area)
{
    // Subwindows added to the area become children of its viewport, so the viewport's ChildAdded
    // events reveal each new note window.
    area->viewport()->installEventFilter(this);
}

void NoteWindowFrames::follow(QMdiSubWindow* window)
{
    // The property marks a window that is already followed, so a second call does not connect the
    // lambda twice.
    if (!window || window->property("qyFramesFollowed").toBool())
        return;
    window->setProperty("qyFramesFollowed", true);
    QObject::connect(window, &QMdiSubWindow::windowStateChanged, window,
                     [window](Qt::WindowStates, Qt::WindowStates now) {
                         const bool frameless = now.testFlag(Qt::WindowMaximized);
                         if (window->windowFlags().testFlag(Qt::FramelessWindowHint) == frameless)
                             return;
                         // Changing the flags hides the window; it comes back in the same state.
                         QTimer::singleShot(0, window, [window, frameless] {
                             // The state may have changed again before the timer ran; if it no
                             // longer matches, or the flags already do, nothing is done.
                             if (window->isMaximized() != frameless
                                 || window->windowFlags().testFlag(Qt::FramelessWindowHint) == frameless)
                                 return;
                             window->setWindowFlag(Qt::FramelessWindowHint, frameless);
                             if (frameless)
                                 window->showMaximized();
                             else
                                 window->show();
                         });
                     });
}

void NoteWindowFrames::showFramed(QMdiSubWindow* window)
{
    window->showNormal();
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        window->setWindowFlag(Qt::FramelessWindowHint, false);
        window->show();
    }
}

bool NoteWindowFrames::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::ChildAdded) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
            follow(window);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shell
