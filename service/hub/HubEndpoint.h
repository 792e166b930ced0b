#pragma once

#include "service/hub/HubServer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace corvane::service::http {
class HttpServer;
}

namespace corvane::service::hub {

// Puts the hub on the service's HTTP server: POST {path}/negotiate and the WebSocket at
// {path}. An upgrade request that fails the checks gets its HTTP status (401, 403, 404) and
// never becomes a WebSocket.
class HubEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit HubEndpoint(HubServer &hub, QObject *parent = nullptr);

    void mount(http::HttpServer &server, const QString &path = QStringLiteral("/hubs/chat"));

private:
    void holdUntilUpgraded(QTcpSocket *socket);
    void handOverSocketOf(QWebSocket *webSocket);

    HubServer &m_hub;
    // Not listening: it only performs the handshakes of sockets the HTTP server hands over.
    QWebSocketServer m_upgrader;
    // Handed to the upgrader, their WebSocket not made yet.
    QList<QPointer<QTcpSocket>> m_upgrading;
};

} // namespace corvane::service::hub
