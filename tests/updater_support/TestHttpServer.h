#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for download tests. It runs on its own thread, so it also serves
// while the test thread blocks (waiting for a child program, or inside a synchronous download).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>

namespace qytest {

struct HttpRoute {
    enum class Kind { Body, Redirect, BreakOff, Slow };
    Kind kind = Kind::Body;
    int status = 200;
    QByteArray body;
    QString location;   // Redirect
    int chunkBytes = 0; // Slow: bytes per step
    int stepMs = 0;     // Slow: pause between steps
    bool announceLength = true;

    static HttpRoute ok(const QByteArray& body) { return {Kind::Body, 200, body}; }
    static HttpRoute withStatus(int code, const QByteArray& body = {}) { return {Kind::Body, code, body}; }
    static HttpRoute redirect(const QString& to, int code = 302) { return {Kind::Redirect, code, {}, to}; }
    // Announces the whole length, sends half of the body, then drops the connection.
    static HttpRoute breakOff(const QByteArray& body) { return {Kind::BreakOff, 200, body}; }
    static HttpRoute slow(const QByteArray& body, int chunkBytes, int stepMs)
    {
        return {Kind::Slow, 200, body, {}, chunkBytes, stepMs};
    }
};

struct HttpRequest {
    QString method;
    QString path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

class TestHttpServer {
public:
    TestHttpServer();  // starts listening on an ephemeral port
    ~TestHttpServer(); // stops the thread

    void setRoute(const QString& path, const HttpRoute& route); // unknown paths answer 404
    QString url(const QString& path) const;                      // "http://127.0.0.1:<port><path>"
    quint16 port() const { return m_port; }

    QList<HttpRequest> requests() const;
    int hits(const QString& path) const;

    // Used by the server thread.
    HttpRoute route(const QString& path, bool* found) const;
    void record(const HttpRequest& request);

private:
    class Worker;
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QMap<QString, HttpRoute> m_routes;
    QList<HttpRequest> m_requests;
};

} // namespace qytest
