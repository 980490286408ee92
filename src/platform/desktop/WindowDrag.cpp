/*
 * Lets a window be dragged from any widget. A widget's press handler calls press() on the drag
 * from of(). That press installs an application-wide filter, which watches later moves and the
 * release until stop() removes it.
 */
#include "platform/desktop/WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

// As a child of the window, the drag is deleted with it.
WindowDrag::WindowDrag(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

WindowDrag* WindowDrag::of(QWidget* window)
{
    if (auto* drag = window->findChild<WindowDrag*>(QString(), Qt::FindDirectChildrenOnly))
        return drag;
    return new WindowDrag(window);
}

void WindowDrag::press(const QMouseEvent* event)
{
    if (!m_window || event->button() != Qt::LeftButton)
        return;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressWindowPos = m_window->pos();
    // The filter is installed only on the way out of Idle, so a second press does not install it
    // twice.
    if (m_state == State::Idle)
        qApp->installEventFilter(this); // the moves go to whichever widget took the press
    m_state = State::Armed;
}

void WindowDrag::stop()
{
    if (m_state != State::Idle)
        qApp->removeEventFilter(this);
    m_state = State::Idle;
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) || !watched->isWidgetType())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The window was destroyed while a drag was under way.
    if (!m_window) {
        stop();
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        if (mouse->button() != Qt::LeftButton)
            return false;
        const bool moved = m_state == State::Following;
        stop();
        return moved; // the release of a move is no click
    }
    if (!(mouse->buttons() & Qt::LeftButton)) { // the release went elsewhere (a popup, a grab)
        stop();
        return false;
    }
    const QPoint global = mouse->globalPosition().toPoint();
    if (m_state == State::Armed) {
        // Moves inside the start distance are swallowed, so the widget under the pointer sees no
        // drag of its own.
        if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return true;
        QWindow* handle = m_window->windowHandle();
        if (handle && handle->startSystemMove()) {
            stop(); // the window manager has the pointer until the button is released
            return true;
        }
        m_state = State::Following;
    }
    // Press at (100,100) with the window at (10,10), pointer now at (130,95): the window goes to
    // (40,5).
    m_window->move(m_pressWindowPos + (global - m_pressGlobal));
    return true;
}

} // namespace platform
