/*
 * Runs the single installed idle handler from the main thread's event dispatcher. The dispatcher's
 * aboutToBlock signal is connected directly, so it reaches runIdle within the loop itself. runIdle
 * copies the handler, runs it under guarded, and then clears the slot unless the installation
 * counter shows the handler was replaced meanwhile.
 */
#include "shell/ApplicationEvents.h"

#include "shell/ExceptionBox.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace shell {

ApplicationEvents::ApplicationEvents(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ApplicationEvents1"));
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ApplicationEvents::aboutToBlock,
                Qt::DirectConnection);
}

void ApplicationEvents::setOnIdle(const QString& name, std::function<void()> handler)
{
    // A name is kept only together with a handler, so clearing also empties onIdleName.
    m_name = handler ? name : QString();
    m_handler = std::move(handler);
    ++m_installation;
}

void ApplicationEvents::clearOnIdle()
{
    setOnIdle({}, {});
}

void ApplicationEvents::aboutToBlock()
{
    if (m_handler && !m_running)
        runIdle();
}

void ApplicationEvents::runIdle()
{
    if (!m_handler || m_running)
        return;
    const quint64 installation = m_installation;
    // Copied because a handler that calls setOnIdle would otherwise destroy the very function
    // object that is running.
    const std::function<void()> handler = m_handler;
    m_running = true;
    guarded(handler); // an error ends the handler and is shown; the loop goes on
    m_running = false;
    if (m_installation == installation)
        clearOnIdle();
}

} // namespace shell
