/*
 * Serves scripted HTTP answers from a QTcpServer living on its own worker thread. The constructor
 * starts the thread and blocks on a semaphore until the server has a port. For each connection the
 * worker parses one request header, logs it through record and looks up its answer through route;
 * both take the shared mutex, because the test thread reads and changes the same map and list. The
 * answer follows the route's kind: a full body, a redirect, half a body and then an abort, or the
 * body in timed chunks. Each answer header carries Connection: close.
 */
#include "TestHttpServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace qytest {

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Codes not listed above are sent with the generic phrase Status.
    default: return "Status";
    }
}

QByteArray head(int status, qint64 length, bool announce, const QByteArray& extra = {})
{
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    // Without announce no Content-Length is sent, so the client can only find the end of the body
    // when the connection closes.
    if (announce)
        h += "Content-Length: " + QByteArray::number(length) + "\r\n";
    h += extra;
    h += "Connection: close\r\n\r\n";
    return h;
}

} // namespace

class TestHttpServer::Worker : public QThread {
public:
    explicit Worker(TestHttpServer* owner) : m_owner(owner) {}
    QSemaphore ready;
    quint16 port = 0;

protected:
    void run() override
    {
        // Created inside run so that the server and its sockets belong to the worker thread and
        // are served by its event loop.
        QTcpServer server;
        // Port 0 lets the system pick a free port, which the next line reads back.
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* s = server.nextPendingConnection())
                serve(s);
        });
        // Releases the constructor, which is waiting for port to be set; port is not written after
        // this.
        ready.release();
        // Runs until the destructor calls quit; the server is destroyed when run returns.
        exec();
    }

private:
    void serve(QTcpSocket* socket)
    {
        // The heap buffer collects partial reads across readyRead signals and is freed when the
        // socket is destroyed after its disconnect.
        auto* buffer = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // Waits for the blank line that ends the header; any request body after it is not
            // read.
            if (end < 0 || buffer->isEmpty())
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // Cleared so that later bytes on the same socket start a new header.
            buffer->clear();
            HttpRequest req;
            // A request line such as GET /pkg.zip HTTP/1.1 gives method GET and path /pkg.zip; a
            // query string stays part of path.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = QString::fromLatin1(first.value(0));
            req.path = QString::fromLatin1(first.value(1));
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Lines without a colon, or starting with one, are skipped; a repeated header name
                // keeps its last value.
                if (colon > 0)
                    req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            // Recorded before answering, so hits counts a request even when its answer is broken
            // off.
            m_owner->record(req);
            respond(socket, req);
        });
    }

    void respond(QTcpSocket* socket, const HttpRequest& req)
    {
        bool found = false;
        // route returns a copy made under the mutex, so a test that changes routes meanwhile does
        // not affect this answer.
        const HttpRoute r = m_owner->route(req.path, &found);
        if (!found) {
            socket->write(head(404, 9, true) + "not found");
            socket->disconnectFromHost();
            return;
        }
        switch (r.kind) {
        case HttpRoute::Kind::Body:
            socket->write(head(r.status, r.body.size(), r.announceLength) + r.body);
            socket->disconnectFromHost();
            break;
        case HttpRoute::Kind::Redirect:
            socket->write(head(r.status, 0, true, "Location: " + r.location.toUtf8() + "\r\n"));
            socket->disconnectFromHost();
            break;
        case HttpRoute::Kind::BreakOff:
            // Content-Length announces the full body, but only its first half is sent: with a
            // 10-byte body, 5 bytes go out.
            socket->write(head(r.status, r.body.size(), true) + r.body.left(r.body.size() / 2));
            socket->flush();
            // Gives the half body up to one second to leave, then abort drops the connection
            // without a normal close.
            socket->waitForBytesWritten(1000);
            socket->abort();
            break;
        case HttpRoute::Kind::Slow: {
            socket->write(head(r.status, r.body.size(), r.announceLength));
            // Parented to the socket, so it is deleted with it; sent is shared by the lambda
            // copies and keeps the offset between ticks.
            auto* timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            QPointer<QTcpSocket> guard(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [guard, timer, sent, r] {
                if (!guard)
                    return;
                // Each tick sends the next chunkBytes bytes: a 10-byte body with chunkBytes 4 goes
                // out as 4, 4 and 2 bytes over three ticks, then the connection closes.
                guard->write(r.body.mid(*sent, r.chunkBytes));
                *sent += r.chunkBytes;
                if (*sent >= r.body.size()) {
                    timer->stop();
                    guard->disconnectFromHost();
                }
            });
            timer->start(r.stepMs);
            break;
        }
        }
    }

    TestHttpServer* m_owner;
};

TestHttpServer::TestHttpServer() : m_worker(new Worker(this))
{
    m_worker->start();
    // Blocks until run has bound the server, so m_port is valid once the constructor returns.
    m_worker->ready.acquire();
    m_port = m_worker->port;
}

TestHttpServer::~TestHttpServer()
{
    // Stops the worker's event loop and waits for run to return before the Worker is deleted.
    m_worker->quit();
    m_worker->wait();
    delete m_worker;
}

void TestHttpServer::setRoute(const QString& path, const HttpRoute& route)
{
    // Locked because the worker thread reads routes at the same time; setting a path again
    // replaces its route.
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, route);
}

QString TestHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QList<HttpRequest> TestHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int TestHttpServer::hits(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const HttpRequest& r : m_requests)
        n += r.path == path ? 1 : 0;
    return n;
}

HttpRoute TestHttpServer::route(const QString& path, bool* found) const
{
    QMutexLocker lock(&m_mutex);
    *found = m_routes.contains(path);
    return m_routes.value(path);
}

void TestHttpServer::record(const HttpRequest& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

} // namespace qytest
