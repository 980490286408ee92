#pragma once
// Whether a window has been painted yet, and work that must wait for it, so that the user sees the
// window first (a note page to load at start-up waits for the browser engine's start).
#include <QObject>

#include <functional>

class QWidget;

namespace shell {

class FirstPaintWatch : public QObject {
    Q_OBJECT
public:
    // Watches from now on; owned by the window.
    explicit FirstPaintWatch(QWidget* window);
    ~FirstPaintWatch() override;

    bool painted() const { return m_painted; }

    // Runs work once: at once when the window has been painted or is not shown; else from the event loop
    // right after its first paint, or after fallbackMs when no paint comes (a window the desktop keeps
    // covered or minimised). Nothing runs when the window goes away first.
    void whenPainted(std::function<void()> work, int fallbackMs = 1500);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runPending();

    QWidget* m_window;
    bool m_painted = false;
    std::function<void()> m_pending;
};

} // namespace shell
