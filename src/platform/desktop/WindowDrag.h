#pragma once
// Moving a window by a part of it that is not its title bar (a borderless window's title row, an empty
// tab strip, a dialog's panel). A press only arms the move; the move starts once the pointer has gone
// past QApplication::startDragDistance() with the left button held. So a double click always arrives as
// one: a move that the window manager ran from the first press would take the second press for itself.
// The desktop carries the move out where it can (QWindow::startSystemMove); elsewhere (no window
// manager, offscreen) the window follows the pointer until the button is released.
#include <QObject>
#include <QPoint>
#include <QPointer>

class QMouseEvent;
class QWidget;

namespace platform {

class WindowDrag : public QObject {
    Q_OBJECT
public:
    // window: the top-level widget that moves.
    explicit WindowDrag(QWidget* window);
    // The window's drag, made on first use.
    static WindowDrag* of(QWidget* window);

    // A press of the left button where the window may be moved from (other buttons are ignored). The
    // widget under the pointer keeps the press; the moves and the release that follow it are the drag's
    // as long as it is armed or running.
    void press(const QMouseEvent* event);
    // A press waits for the pointer to go far enough (armed), or the window follows the pointer itself
    // (moving); a move the desktop runs is neither.
    bool armed() const { return m_state != State::Idle; }
    bool moving() const { return m_state == State::Following; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Idle, Armed, Following };
    void stop();

    QPointer<QWidget> m_window;
    State m_state = State::Idle;
    QPoint m_pressGlobal;
    QPoint m_pressWindowPos;
};

} // namespace platform
