#include "shell/FirstPaintWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace shell {

FirstPaintWatch::FirstPaintWatch(QWidget* window) : QObject(window), m_window(window)
{
    // The window itself may get no paint event when its children cover it: any widget of it counts.
    QCoreApplication::instance()->installEventFilter(this);
}

FirstPaintWatch::~FirstPaintWatch()
{
    if (!m_painted && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool FirstPaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == m_window) {
        m_painted = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // The paint is handled and the window's buffer flushed before the posted call runs.
        if (m_pending)
            QTimer::singleShot(0, this, &FirstPaintWatch::runPending);
    }
    return false;
}

void FirstPaintWatch::whenPainted(std::function<void()> work, int fallbackMs)
{
    if (!work)
        return;
    if (m_painted || !m_window->isVisible()) {
        work();
        return;
    }
    m_pending = std::move(work);
    QTimer::singleShot(fallbackMs, this, &FirstPaintWatch::runPending);
}

void FirstPaintWatch::runPending()
{
    const std::function<void()> work = std::move(m_pending);
    m_pending = nullptr;
    if (work)
        work();
}

} // namespace shell
