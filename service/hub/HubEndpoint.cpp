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
        while (QWebSocket *socket = m_upgrader.nextPendingConnection()) {
            handOverSocketOf(socket);
            m_hub.acceptWebSocket(socket);
        }
    });
}

// Neither the upgrader nor the WebSocket it makes ever deletes the TCP socket under it. The
// endpoint holds it until its WebSocket exists, which then takes it along; a socket whose
// handshake failed goes when its peer hangs up, or with the endpoint.
void HubEndpoint::holdUntilUpgraded(QTcpSocket *socket)
{
    socket->setParent(this);
    m_upgrading.append(socket);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (m_upgrading.removeAll(socket) > 0)
            socket->deleteLater();
    });
}

void HubEndpoint::handOverSocketOf(QWebSocket *webSocket)
{
    m_upgrading.removeAll(nullptr);
    for (qsizetype i = 0; i < m_upgrading.size(); ++i) {
        QTcpSocket *socket = m_upgrading.at(i);
        if (socket->peerPort() == webSocket->peerPort() &&
            socket->peerAddress() == webSocket->peerAddress()) {
            m_upgrading.removeAt(i);
            socket->setParent(webSocket);
            return;
        }
    }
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
            // Until the peer hangs up the socket is the endpoint's, so it goes with the service
            // even when the peer never does.
            socket->setParent(this);
            refuse(socket, *refusal);
            return;
        }
        holdUntilUpgraded(socket);
        m_upgrader.handleConnection(socket);
    });
}

} // namespace corvane::service::hub
