#pragma once
// Top-level windows found by class name, and the copy-data and close messages sent to them.
// A registered window listens on a local socket in the runtime folder named after its class.
// Class names are compared without regard to letter case.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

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
    // False as well while another live window of the same class listens.
    bool listen();
    void setCopyDataHandler(CopyDataHandler handler);
    void setCloseHandler(CloseHandler handler); // runs on the GUI thread; the answer is 1
    QString className() const { return m_className; }

    // Answers one message as its socket would: copy data through the handler (0 without one); a close
    // request answers 1 and runs the close handler from the event loop (0 without a handler).
    // Senders in this window's own thread are answered through here, as a socket would wait forever.
    qint64 answerMessage(quint32 kind, quint32 dataTag, const QByteArray& data);

private:
    void onNewConnection();
    void serve(QLocalSocket* socket);
    QString m_className;
    QString m_path;
    QLocalServer* m_server = nullptr;
    CopyDataHandler m_copyData;
    CloseHandler m_close;
};

inline constexpr int kMessageTimeoutMs = 5000;

// The socket a window of that class listens on; empty when there is no runtime folder.
QString windowSocketPath(const QString& className);

// True when a window of that class listens now.
bool findWindow(const QString& className);
// The process that serves the window of that class (taken from the socket's peer credentials);
// nullopt when no such window listens.
std::optional<qint64> windowProcessId(const QString& className);
// Sends copy data and waits for the answer; nullopt when no such window or no answer in time.
std::optional<qint64> sendCopyData(const QString& className, quint32 dataTag, const QByteArray& data,
                                   int timeoutMs = kMessageTimeoutMs);
// Asks the window to close; false when no such window or no answer in time.
bool sendCloseRequest(const QString& className, int timeoutMs = kMessageTimeoutMs);

} // namespace platform
