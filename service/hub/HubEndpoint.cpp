#include "service/hub/HubEndpoint.h"

#include "service/http/HttpServer.h"
#include "service/hub/HubLog.h"

#include <QTcpSocket>
#include <QWebSocket>

namespace corvane::service::hub {

namespace {

void refuse(QTcpSocket *socket, const HubRefusal &refusal)
{
    const QByteArray body = refusal.reason.toUtf8();
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(refusal.status) + ' ' +
                        http::HttpResponse::reasonPhrase(refusal.status) + "\r\n";
    answer += "Content-Type: text/plain; charset=utf-8\r\n";
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n" + body;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(answer);
    socket->disconnectFromHost();
}

} // namespace

HubEndpoint::HubEndpoint(HubServer &hub, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_upgrader(QStringLiteral("corvane-hub"), QWebSocketServer::NonSecureMode)
{
    connect(&m_upgrader, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_upgrader.nextPendingConnection())
            m_hub.acceptWebSocket(socket);
    });
}

void HubEndpoint::mount(http::HttpServer &server, const QString &path)
{
    server.route("POST", path + QStringLiteral("/negotiate"),
                 [this](const http::HttpRequest &request) {
                     const HubHttpReply reply =
                         m_hub.negotiate(request.query, request.header("authorization"));
                     return http::HttpResponse::bytes(reply.status, reply.body, reply.contentType);
                 });
    server.webSocketRoute(path, [this](QTcpSocket *socket, const http::HttpRequest &request) {
        if (const auto refusal = m_hub.precheck(request.query, request.header("authorization"))) {
            qCInfo(lcServiceHub) << "upgrade refused with" << refusal->status;
            refuse(socket, *refusal);
            return;
        }
        m_upgrader.handleConnection(socket);
    });
}

} // namespace corvane::service::hub
