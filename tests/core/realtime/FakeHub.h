#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <optional>

namespace corvane::realtime::testing {

// A scripted hub on loopback for what a real service will not do on demand: refuse, go
// silent, split or merge frames, send garbage. Negotiation is plain HTTP on the same port;
// WebSocket upgrades are handed to a QWebSocketServer.
class FakeHub : public QObject
{
    Q_OBJECT

public:
    enum class Handshake
    {
        Accept,
        Reject,
        Silent
    };

    FakeHub();
    QUrl hubUrl() const;
    quint16 port() const { return m_server.serverPort(); }

    // Negotiation: the status to answer, and a body that replaces the default answer.
    int negotiateStatus = 200;
    QByteArray negotiateBody;
    Handshake handshake = Handshake::Accept;
    // Every negotiate request's Authorization header, in order.
    QList<QByteArray> negotiateAuthorizations;
    // Every WebSocket request's URL, in order.
    QList<QUrl> socketUrls;

    int negotiateCount() const { return negotiateAuthorizations.size(); }
    int clientCount() const { return m_clients.size(); }
    QWebSocket *client(int index) const { return m_clients.value(index); }
    // Parsed messages a client sent after its handshake.
    QList<QJsonObject> received(int index) const { return m_received.value(index); }
    QList<QJsonObject> receivedOfType(int index, int type) const;

    void sendRaw(int index, const QByteArray &text);
    void sendMessage(int index, const QJsonObject &message); // adds the separator
    void drop(int index);                                    // cuts the TCP connection

    // Answers plain HTTP requests other than negotiation (e.g. a token refresh): status and
    // JSON body, or none to fall through to negotiation.
    struct HttpAnswer
    {
        int status = 200;
        QByteArray body;
    };
    std::function<std::optional<HttpAnswer>(const QByteArray &method, const QByteArray &path,
                                            const QByteArray &body)>
        httpHandler;
    // Answers negotiation by the request's Authorization header; none keeps the default.
    std::function<std::optional<int>(const QByteArray &authorization)> negotiateStatusFor;

    // Called for each message a client sends after its handshake.
    std::function<void(int index, const QJsonObject &message)> onMessage;

signals:
    void clientConnected(int index);
    void messageReceived(int index);

private:
    void onHttpData(QTcpSocket *socket);
    void answerNegotiate(QTcpSocket *socket, const QByteArray &head);
    void writeAnswer(QTcpSocket *socket, int status, const QByteArray &body);
    void onSocket(QWebSocket *socket);

    QTcpServer m_server;
    QWebSocketServer m_webSockets;
    QList<QPointer<QWebSocket>> m_clients;
    QList<QList<QJsonObject>> m_received;
    int m_tokens = 0;
};

} // namespace corvane::realtime::testing
