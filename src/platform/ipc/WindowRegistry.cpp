/*
 * Lets windows of this user's processes find one another by class name and exchange copy-data and
 * close messages over Unix-domain sockets. WindowEndpoint::listen binds a QLocalServer at the path
 * from windowSocketPath and records the endpoint in a process-wide map guarded by a mutex. Each
 * accepted connection from the same effective user carries exactly one message; answerMessage
 * answers it, and the answer is written back before the connection closes. Senders connect, write
 * the encoded message and read a fixed-size answer, all under one deadline. When the target
 * endpoint lives in the sender's own thread, the sender calls answerMessage directly instead.
 */
#include "WindowRegistry.h"

#include "RuntimeDir.h"
#include "WindowMessage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kProbeTimeoutMs = 1000;     // connecting to a local socket is immediate when someone listens
constexpr int kIdleConnectionMs = 10000;  // a peer that sends no whole message in this time is dropped

// The endpoints listening in this process, by socket path.
struct LocalEndpoints {
    QMutex mutex;
    // An entry is added only after a successful listen and is removed by the destructor only while
    // it still points at that endpoint.
    QHash<QString, WindowEndpoint*> byPath;
};

// A function-local static is built on first use, and C++ makes its initialisation thread-safe.
LocalEndpoints& localEndpoints()
{
    static LocalEndpoints endpoints;
    return endpoints;
}

// SO_PEERCRED gives the pid, uid and gid of the peer as they were at connect time. The result is
// nullopt for a negative descriptor (no connection) or when getsockopt fails.
std::optional<ucred> peerCredentials(qintptr fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return std::nullopt;
    return cred;
}

bool peerIsSameUser(qintptr fd)
{
    const std::optional<ucred> cred = peerCredentials(fd);
    // A peer whose credentials cannot be read counts as another user.
    return cred && cred->uid == ::geteuid();
}

bool pathFitsSocket(const QString& path)
{
    // sun_path must also hold the terminating NUL, hence the strict comparison: with a 108-byte
    // sun_path, a 107-byte encoded path fits and a 108-byte one does not.
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

bool entryExists(const QString& path)
{
    struct stat st {};
    // lstat reports the entry itself, so a dangling symlink or a leftover file also counts as
    // existing.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Connects within the deadline to a socket served by a process of this user.
bool connectTo(QLocalSocket& socket, const QString& path, const QDeadlineTimer& deadline)
{
    socket.connectToServer(path);
    const qint64 left = deadline.remainingTime();
    // connectToServer may already have connected, in which case nothing is waited for; otherwise
    // only what remains of the shared deadline is spent waiting.
    if (socket.state() != QLocalSocket::ConnectedState && (left <= 0 || !socket.waitForConnected(int(left))))
        return false;
    // A socket that connected but is served by another user's process counts as not connected.
    return peerIsSameUser(socket.socketDescriptor());
}

// The endpoint of that path when it lives in the calling thread: a socket to it would never be served.
WindowEndpoint* endpointInThisThread(const QString& path)
{
    LocalEndpoints& local = localEndpoints();
    QMutexLocker lock(&local.mutex);
    WindowEndpoint* endpoint = local.byPath.value(path);
    // An endpoint owned by another thread is reached through its socket, because that thread's
    // event loop serves it.
    return endpoint && endpoint->thread() == QThread::currentThread() ? endpoint : nullptr;
}

std::optional<qint64> deliver(const QString& className, const WindowMessage& message, int timeoutMs)
{
    // Oversized data is refused before any connection is made.
    if (message.data.size() > WindowMessage::kMaxData)
        return std::nullopt;
    const QString path = windowSocketPath(className);
    if (path.isEmpty())
        return std::nullopt;
    if (WindowEndpoint* endpoint = endpointInThisThread(path))
        return endpoint->answerMessage(message.kind, message.dataTag, message.data);

    // QDeadlineTimer treats a negative value as "never expires" and zero as already expired, so
    // the timeout is raised to at least 1 ms.
    const QDeadlineTimer deadline(qMax(timeoutMs, 1));
    QLocalSocket socket;
    if (!connectTo(socket, path, deadline))
        return std::nullopt;
    socket.write(message.encode());
    // The loop continues until the whole encoded message has left the socket; every wait uses only
    // the time left on the same deadline.
    while (socket.bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !socket.waitForBytesWritten(int(left)))
            return std::nullopt;
    }
    QByteArray answer;
    // Exactly kAnswerSize bytes are read, never more. Buffered bytes are taken before waiting,
    // because waitForReadyRead only reports new arrivals. A peer that disconnects early yields
    // nullopt.
    while (answer.size() < WindowMessage::kAnswerSize) {
        if (socket.bytesAvailable() > 0) {
            answer += socket.read(WindowMessage::kAnswerSize - answer.size());
            continue;
        }
        const qint64 left = deadline.remainingTime();
        if (socket.state() != QLocalSocket::ConnectedState || left <= 0 || !socket.waitForReadyRead(int(left)))
            return std::nullopt;
    }
    return WindowMessage::parseAnswer(answer);
}

} // namespace

QString windowSocketPath(const QString& className)
{
    const QString dir = runtimeDir();
    if (dir.isEmpty())
        return {};
    // Case folding before naming the entry makes differently cased class names share one socket
    // path.
    return dir + QLatin1Char('/') + runtimeEntryName(QStringLiteral("win-"), className.toCaseFolded());
}

WindowEndpoint::WindowEndpoint(const QString& className, QObject* parent)
    : QObject(parent), m_className(className)
{
}

WindowEndpoint::~WindowEndpoint()
{
    // The map entry is removed before the server closes, so no lookup in this process finds an
    // endpoint that is being destroyed.
    if (m_server) {
        {
            LocalEndpoints& local = localEndpoints();
            QMutexLocker lock(&local.mutex);
            if (local.byPath.value(m_path) == this)
                local.byPath.remove(m_path);
        }
        m_server->close(); // removes the socket file
    }
}

bool WindowEndpoint::listen()
{
    // The call is idempotent: once listening, later calls succeed without doing anything.
    if (m_server)
        return true;
    const QString path = windowSocketPath(m_className);
    if (path.isEmpty() || !pathFitsSocket(path))
        return false;

    LocalEndpoints& local = localEndpoints();
    QMutexLocker lock(&local.mutex);
    // Another endpoint of this process already holds the path.
    if (local.byPath.contains(path))
        return false;
    if (entryExists(path)) {
        // Replace only a socket nobody answers on: its process has died.
        QLocalSocket probe;
        // The map lock stays held during this probe, which can take up to kProbeTimeoutMs.
        if (connectTo(probe, path, QDeadlineTimer(kProbeTimeoutMs)))
            return false;
        // A failed removal is tolerated when the entry is gone anyway.
        if (!QLocalServer::removeServer(path) && entryExists(path))
            return false;
    }
    auto* server = new QLocalServer(this);
    // UserAccessOption restricts the socket file to its owner, in addition to the peer check made
    // on each connection.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    // The members are set only after a successful listen, so a failed call leaves the endpoint
    // free to try again.
    m_server = server;
    m_path = path;
    local.byPath.insert(path, this);
    connect(m_server, &QLocalServer::newConnection, this, &WindowEndpoint::onNewConnection);
    return true;
}

void WindowEndpoint::setCopyDataHandler(CopyDataHandler handler) { m_copyData = std::move(handler); }

void WindowEndpoint::setCloseHandler(CloseHandler handler) { m_close = std::move(handler); }

qint64 WindowEndpoint::answerMessage(quint32 kind, quint32 dataTag, const QByteArray& data)
{
    if (kind == WindowMessage::CopyData) {
        if (!m_copyData)
            return 0;
        const CopyDataHandler handler = m_copyData; // survives the handler replacing itself
        return handler(dataTag, data);
    }
    if (kind == WindowMessage::Close && m_close) {
        // The sender is answered first; closing may save and take a while.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The handler is checked again at run time, because it may have been cleared after
                // the message was queued.
                if (m_close) {
                    const CloseHandler handler = m_close;
                    handler();
                }
            },
            Qt::QueuedConnection);
        // The 1 acknowledges that the close was queued, not that the window closed.
        return 1;
    }
    return 0;
}

void WindowEndpoint::onNewConnection()
{
    // The loop drains every pending connection, since a single signal may stand for several of
    // them.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void WindowEndpoint::serve(QLocalSocket* socket)
{
    // The buffer is shared by copies of the lambda and accumulates bytes across readyRead signals
    // until parse reports a whole message.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Parented to the socket, the timer dies with it. Once started it fires once, unless a
    // complete message stops it first.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    idle->start(kIdleConnectionMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, idle] {
        buffer->append(socket->readAll());
        WindowMessage message;
        switch (WindowMessage::parse(*buffer, message)) {
        case WindowMessage::Parse::Incomplete:
            return;
        case WindowMessage::Parse::Invalid:
            socket->abort();
            socket->deleteLater();
            return;
        case WindowMessage::Parse::Complete:
            break;
        }
        idle->stop();
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr); // one message per connection
        // The QPointer turns null if a handler deletes the socket, for example by destroying this
        // endpoint and, with it, the server that owns its sockets.
        const QPointer<QLocalSocket> guard(socket);
        const qint64 answer = answerMessage(message.kind, message.dataTag, message.data);
        if (!guard) // the handler ended this window
            return;
        guard->write(WindowMessage::encodeAnswer(answer));
        // Together with the deleteLater connected on disconnected, this ends the socket's life.
        guard->disconnectFromServer(); // after the answer is written
    });
}

bool findWindow(const QString& className)
{
    const QString path = windowSocketPath(className);
    if (path.isEmpty())
        return false;
    {
        LocalEndpoints& local = localEndpoints();
        QMutexLocker lock(&local.mutex);
        // An endpoint of this process answers without a socket probe.
        if (local.byPath.contains(path))
            return true;
    }
    QLocalSocket probe;
    return connectTo(probe, path, QDeadlineTimer(kProbeTimeoutMs));
}

std::optional<qint64> windowProcessId(const QString& className)
{
    const QString path = windowSocketPath(className);
    if (path.isEmpty())
        return std::nullopt;
    {
        LocalEndpoints& local = localEndpoints();
        QMutexLocker lock(&local.mutex);
        if (local.byPath.contains(path))
            return qint64(::getpid());
    }
    QLocalSocket probe;
    if (!connectTo(probe, path, QDeadlineTimer(kProbeTimeoutMs)))
        return std::nullopt;
    const std::optional<ucred> cred = peerCredentials(probe.socketDescriptor());
    if (!cred)
        return std::nullopt;
    return qint64(cred->pid);
}

std::optional<qint64> sendCopyData(const QString& className, quint32 dataTag, const QByteArray& data, int timeoutMs)
{
    WindowMessage message;
    message.kind = WindowMessage::CopyData;
    message.dataTag = dataTag;
    message.data = data;
    return deliver(className, message, timeoutMs);
}

bool sendCloseRequest(const QString& className, int timeoutMs)
{
    WindowMessage message;
    message.kind = WindowMessage::Close;
    // Any answer counts as success, including 0 from a window without a close handler.
    return deliver(className, message, timeoutMs).has_value();
}

} // namespace platform
