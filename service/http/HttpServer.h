#pragma once

#include "service/http/HttpRequest.h"
#include "service/http/HttpResponse.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;

namespace corvane::service::http {

class HttpConnection;

// Answers one request later, from any point on the server's thread. Copies share the same
// request; the first send wins and later ones (or sends after the peer left) do nothing.
class HttpResponder
{
public:
    HttpResponder() = default;
    void send(HttpResponse response) const;
    bool isConnected() const;

private:
    friend class HttpConnection;
    HttpResponder(HttpConnection *connection, quint64 sequence);
    QPointer<HttpConnection> m_connection;
    quint64 m_sequence = 0;
};

using Handler = std::function<HttpResponse(const HttpRequest &)>;
using AsyncHandler = std::function<void(const HttpRequest &, HttpResponder)>;
// Receives a socket whose upgrade request has been parsed but NOT read: the handshake bytes are
// still in the socket's buffer, so QWebSocketServer::handleConnection can read them itself.
// The handler owns the socket from then on.
using WebSocketHandler = std::function<void(QTcpSocket *, const HttpRequest &)>;
// Builds the body of the answers the server makes by itself (400, 404, 405, 413, ...).
using ErrorResponder = std::function<HttpResponse(int status, const QString &message)>;

// Decides when a routed request is handled: it calls `handle` at once or later (tests hold
// answers back to keep requests in flight). Without a gate requests are handled at once.
using RequestGate = std::function<void(const HttpRequest &, std::function<void()> handle)>;
// Decides when and how a route's answer, already made, leaves: it sends it at once or later, or
// sends another one in its place (tests deliver an answer made before another request was
// handled after that one's, or a failure the service would not give).
using AnswerGate = std::function<void(const HttpRequest &, HttpResponse answer,
                                      std::function<void(HttpResponse)> send)>;

struct RouteOptions
{
    qint64 maxBodySize = -1; // -1: the server's limit
};

struct HttpServerLimits
{
    qint64 maxHeaderSize = 32 * 1024;
    qint64 maxBodySize = 1024 * 1024;
    int idleTimeoutMs = 60'000;
};

// A small HTTP/1.1 server: request line and headers, Content-Length bodies, keep-alive,
// pipelining in order, size limits, routes with {param} captures and WebSocket hand-off.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    void close();
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    QString errorString() const;

    void route(const QByteArray &method, const QString &pattern, Handler handler,
               RouteOptions options = {});
    void routeAsync(const QByteArray &method, const QString &pattern, AsyncHandler handler,
                    RouteOptions options = {});
    void webSocketRoute(const QString &pattern, WebSocketHandler handler);
    // Answers requests no route matches; the default is a plain 404 from the error responder.
    void setFallback(Handler handler);
    void setErrorResponder(ErrorResponder responder);
    void setLimits(const HttpServerLimits &limits);
    void setRequestGate(RequestGate gate) { m_gate = std::move(gate); }
    const RequestGate &requestGate() const { return m_gate; }
    void setAnswerGate(AnswerGate gate) { m_answerGate = std::move(gate); }
    const AnswerGate &answerGate() const { return m_answerGate; }
    const HttpServerLimits &limits() const { return m_limits; }

    // Used by connections.
    struct Route;
    enum class MatchResult
    {
        Found,
        WrongMethod,
        NotFound
    };
    MatchResult findRoute(const QByteArray &method, const QString &rawPath, const Route **route,
                          QHash<QString, QString> *params) const;
    const Route *findWebSocketRoute(const QString &rawPath, QHash<QString, QString> *params) const;
    HttpResponse errorResponse(int status, const QString &message) const;
    HttpResponse fallbackResponse(const HttpRequest &request) const;

private:
    void acceptConnections();

    QTcpServer m_server;
    std::vector<std::unique_ptr<Route>> m_routes;
    std::vector<std::unique_ptr<Route>> m_webSocketRoutes;
    Handler m_fallback;
    ErrorResponder m_errorResponder;
    RequestGate m_gate;
    AnswerGate m_answerGate;
    HttpServerLimits m_limits;
};

} // namespace corvane::service::http
