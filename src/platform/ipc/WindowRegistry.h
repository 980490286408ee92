#pragma once
// Top-level windows found by class name, and the copy-data and close messages sent to them.
// A registered window listens on a local socket in the runtime folder named after its class.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;

namespace platform {

// Handlers return the message's answer; a window without a handler answers 0.
using CopyDataHandler = std::function<qint64(quint32 dataTag, const QByteArray& data)>;
using CloseHandler = std::function<void()>;

class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    explicit WindowEndpoint(const QString& className, QObject* parent = nullptr);
    ~WindowEndpoint() override;
    // Starts listening; false when the socket cannot be made. A stale socket left by a dead process is replaced.
    bool listen();
    void setCopyDataHandler(CopyDataHandler handler);
    void setCloseHandler(CloseHandler handler); // runs on the GUI thread; the answer is 1
    QString className() const { return m_className; }

private:
    void onNewConnection();
    QString m_className;
    QLocalServer* m_server = nullptr;
    CopyDataHandler m_copyData;
    CloseHandler m_close;
};

inline constexpr int kMessageTimeoutMs = 5000;

// True when a window of that class listens now.
bool findWindow(const QString& className);
// Sends copy data and waits for the answer; nullopt when no such window or no answer in time.
std::optional<qint64> sendCopyData(const QString& className, quint32 dataTag, const QByteArray& data,
                                   int timeoutMs = kMessageTimeoutMs);
// Asks the window to close; false when no such window or no answer in time.
bool sendCloseRequest(const QString& className, int timeoutMs = kMessageTimeoutMs);

} // namespace platform
