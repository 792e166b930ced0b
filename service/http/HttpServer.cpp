/*
 * Registers routes, finds the one that fits a request and makes the answers for requests that have
 * none. Accepted sockets are handed to connection objects, and a responder carries an answer back
 * to its connection under the request's sequence number. Synchronous handlers are wrapped as
 * asynchronous ones, so both kinds share one route list, while WebSocket routes have their own
 * list and their own lookup.
 */
#include "service/http/HttpServer.h"

#include "service/http/HttpConnection.h"
#include "service/http/HttpRoute.h"

#include <QJsonObject>
#include <QTcpSocket>

namespace corvane::service::http {

HttpResponder::HttpResponder(HttpConnection *connection, quint64 sequence)
    : m_connection(connection)
    , m_sequence(sequence)
{}

void HttpResponder::send(HttpResponse response) const
{
    // The QPointer turns null once the connection is destroyed, so an answer that comes later is
    // dropped.
    if (m_connection)
        m_connection->answer(m_sequence, std::move(response));
}

bool HttpResponder::isConnected() const
{
    return m_connection && m_connection->isWaitingFor(m_sequence);
}

HttpServer::HttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void HttpServer::close()
{
    m_server.close();
}

quint16 HttpServer::serverPort() const
{
    return m_server.serverPort();
}

QHostAddress HttpServer::serverAddress() const
{
    return m_server.serverAddress();
}

QString HttpServer::errorString() const
{
    return m_server.errorString();
}

void HttpServer::route(const QByteArray &method, const QString &pattern, Handler handler,
                       RouteOptions options)
{
    routeAsync(
        method, pattern,
        [handler = std::move(handler)](const HttpRequest &request, HttpResponder responder) {
            responder.send(handler(request));
        },
        options);
}

void HttpServer::routeAsync(const QByteArray &method, const QString &pattern, AsyncHandler handler,
                            RouteOptions options)
{
    // Each route has its own allocation, so a pointer handed out by findRoute stays valid when the
    // vector grows. The method is stored in upper case but findRoute compares it exactly: a route
    // registered as "get" is found for "GET" and not for "get".
    m_routes.push_back(std::make_unique<Route>(
        Route{method.toUpper(), RoutePattern(pattern), std::move(handler), {}, options}));
}

void HttpServer::webSocketRoute(const QString &pattern, WebSocketHandler handler)
{
    m_webSocketRoutes.push_back(std::make_unique<Route>(
        Route{QByteArrayLiteral("GET"), RoutePattern(pattern), {}, std::move(handler), {}}));
}

void HttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void HttpServer::setErrorResponder(ErrorResponder responder)
{
    m_errorResponder = std::move(responder);
}

void HttpServer::setLimits(const HttpServerLimits &limits)
{
    m_limits = limits;
}

HttpServer::MatchResult HttpServer::findRoute(const QByteArray &method, const QString &rawPath,
                                              const Route **route,
                                              QHash<QString, QString> *params) const
{
    const Route *best = nullptr;
    QList<int> bestSpecificity;
    bool pathMatched = false;
    // Every route is visited, because a later one may be more specific than the best so far.
    for (const auto &candidate : m_routes) {
        auto captured = candidate->pattern.match(rawPath);
        if (!captured)
            continue;
        // Set before the method check, so a path known only under other methods ends as
        // WrongMethod and not as NotFound.
        pathMatched = true;
        if (candidate->method != method && !(method == "HEAD" && candidate->method == "GET"))
            continue;
        const QList<int> specificity = candidate->pattern.specificity();
        // The lists compare element by element from the left. For /a/b, the pattern /a/{x} gives
        // [2, 1] and /{x}/b gives [1, 2], so /a/{x} wins in either order of registration. On a tie
        // the earlier route stays.
        if (!best || specificity > bestSpecificity) {
            best = candidate.get();
            bestSpecificity = specificity;
            *params = *captured;
        }
    }
    *route = best;
    if (best)
        return MatchResult::Found;
    return pathMatched ? MatchResult::WrongMethod : MatchResult::NotFound;
}

const HttpServer::Route *HttpServer::findWebSocketRoute(const QString &rawPath,
                                                        QHash<QString, QString> *params) const
{
    // The first match in registration order wins and specificity is not consulted, so a narrow
    // pattern must be registered before a wide one.
    for (const auto &candidate : m_webSocketRoutes) {
        if (auto captured = candidate->pattern.match(rawPath)) {
            *params = *captured;
            return candidate.get();
        }
    }
    return nullptr;
}

HttpResponse HttpServer::errorResponse(int status, const QString &message) const
{
    if (m_errorResponder)
        return m_errorResponder(status, message);
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("message"), message}});
}

HttpResponse HttpServer::fallbackResponse(const HttpRequest &request) const
{
    if (m_fallback)
        return m_fallback(request);
    return errorResponse(404, QStringLiteral("No such route."));
}

void HttpServer::acceptConnections()
{
    // Several sockets may be waiting when this slot runs, so the queue is emptied until it gives
    // null.
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new HttpConnection(socket, this);
}

} // namespace corvane::service::http
