#pragma once
// ApplicationEvents1: the application's one idle handler. A handler runs once, when an event loop that
// is about to wait for events (the main loop, a modal loop) finds it set; it never runs from a plain
// event pump (processEvents) or while another idle handler runs. After it has run the slot is cleared,
// but only when it still holds that handler: one installed meanwhile stays and runs at the next idle.
#include <QObject>
#include <QString>

#include <functional>

namespace shell {

class ApplicationEvents : public QObject {
    Q_OBJECT
public:
    explicit ApplicationEvents(QObject* parent = nullptr); // objectName "ApplicationEvents1"

    // Replaces whatever handler was set.
    void setOnIdle(const QString& name, std::function<void()> handler);
    void clearOnIdle();
    // The name of the handler the slot holds; empty when none.
    QString onIdleName() const { return m_name; }
    bool running() const { return m_running; }

    // Runs the handler now, as an idle moment would (for the loop and for tests).
    void runIdle();

private:
    void aboutToBlock();

    QString m_name;
    std::function<void()> m_handler;
    quint64 m_installation = 0;
    bool m_running = false;
};

} // namespace shell
