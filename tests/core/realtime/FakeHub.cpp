/*
 * Serves negotiation and WebSocket traffic from one loopback port. Each incoming request is peeked
 * at first: an upgrade goes untouched to the WebSocket server, while other requests are read,
 * offered to httpHandler and otherwise answered as negotiation. An accepted WebSocket gets an
 * index that addresses both its socket and its received messages. Its first record counts as the
 * handshake, and later ones are parsed, stored and announced. The scripting fields are read when a
 * request or record arrives, so a test sets them beforehand.
 */
#include "tests/core/realtime/FakeHub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

namespace corvane::realtime::testing {

FakeHub::FakeHub()
    : m_webSockets(QStringLiteral("fake-hub"), QWebSocketServer::NonSecureMode)
{
    // Port 0 lets the system pick a free port, which hubUrl then reports. The WebSocket server
    // never listens itself; it gets its connections from onHttpData.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onHttpData(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_webSockets.nextPendingConnection())
            onSocket(socket);
    });
}

QUrl FakeHub::hubUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/hubs/chat").arg(port()));
}

// An unknown index gives an empty list. A message without a numeric type reads as 0, so asking for
// type 0 finds those too.
QList<QJsonObject> FakeHub::receivedOfType(int index, int type) const
{
    QList<QJsonObject> result;
    for (const QJsonObject &message : m_received.value(index)) {
        if (message.value(QStringLiteral("type")).toInt() == type)
            result.append(message);
    }
    return result;
}

void FakeHub::onHttpData(QTcpSocket *socket)
{
    // Peeking leaves the bytes in the socket: the WebSocket server still finds the whole upgrade
    // request, and a partial request is examined again from its start at the next readyRead.
    const QByteArray peeked = socket->peek(socket->bytesAvailable());
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray head = peeked.left(end);
    if (head.toLower().contains("upgrade: websocket")) {
        // Stops onHttpData from taking the WebSocket frames that follow. The deleteLater
        // connection stays, because its receiver is the socket and not the hub.
        socket->disconnect(this);
        const QByteArray path = head.split(' ').value(1);
        socketUrls.append(QUrl(QStringLiteral("http://127.0.0.1") + QString::fromUtf8(path)));
        m_webSockets.handleConnection(socket);
        return;
    }
    // Stays 0 without the header, so a request without a body is complete once its head is.
    qsizetype contentLength = 0;
    for (const QByteArray &line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            contentLength = line.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line's separator: a head of 100 bytes with a Content-Length of 20 needs
    // 124 bytes.
    if (peeked.size() < end + 4 + contentLength)
        return; // the body is still on its way
    socket->read(end + 4);
    const QByteArray body = socket->read(contentLength);
    const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
    const QByteArray path = requestLine.value(1).split('?').first();
    // Gets the first say on negotiation requests as well. Whatever it declines is answered as
    // negotiation, whatever its path.
    if (httpHandler) {
        if (const auto answer = httpHandler(requestLine.value(0), path, body)) {
            writeAnswer(socket, answer->status, answer->body);
            return;
        }
    }
    answerNegotiate(socket, head);
}

void FakeHub::answerNegotiate(QTcpSocket *socket, const QByteArray &head)
{
    QByteArray authorization;
    for (const QByteArray &line : head.split('\n')) {
        if (line.toLower().startsWith("authorization:"))
            authorization = line.mid(14).trimmed();
    }
    // Recorded before the status is chosen, so refused attempts count too; a request without the
    // header adds an empty entry.
    negotiateAuthorizations.append(authorization);
    int status = negotiateStatus;
    if (negotiateStatusFor) {
        if (const auto scripted = negotiateStatusFor(authorization))
            status = *scripted;
    }

    QByteArray body = negotiateBody;
    // A refusal without a scripted body is sent empty and uses up no token. The first default
    // answer carries id-1 and token-1, the second id-2 and token-2.
    if (body.isEmpty() && status == 200) {
        ++m_tokens;
        body =
            QJsonDocument(
                QJsonObject{
                    {QStringLiteral("negotiateVersion"), 1},
                    {QStringLiteral("connectionId"), QStringLiteral("id-%1").arg(m_tokens)},
                    {QStringLiteral("connectionToken"), QStringLiteral("token-%1").arg(m_tokens)},
                    {QStringLiteral("availableTransports"),
                     QJsonArray{
                         QJsonObject{{QStringLiteral("transport"), QStringLiteral("WebSockets")},
                                     {QStringLiteral("transferFormats"),
                                      QJsonArray{QStringLiteral("Text")}}}}}})
                .toJson(QJsonDocument::Compact);
    }
    writeAnswer(socket, status, body);
}

void FakeHub::writeAnswer(QTcpSocket *socket, int status, const QByteArray &body)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    answer +=
        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    socket->write(answer);
    // Closes once the pending answer is written, so a connection carries one request.
    socket->disconnectFromHost();
}

void FakeHub::onSocket(QWebSocket *socket)
{
    // The server hands its sockets over without a parent: the hub owns them from here on.
    socket->setParent(this);
    // Entries are never removed from either list, so an index stays valid after its client has
    // gone.
    const int index = m_clients.size();
    m_clients.append(socket);
    m_received.append(QList<QJsonObject>());
    // Shared so that the handler can change it: values captured by a non-mutable lambda are const.
    auto handshakeDone = std::make_shared<bool>(false);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket, index, handshakeDone](const QString &frame) {
                // A frame can hold several records. The closing separator leaves an empty last
                // piece, which is skipped.
                for (const QByteArray &record : frame.toUtf8().split('\x1e')) {
                    if (record.isEmpty())
                        continue;
                    // Any first record counts as the handshake and is not stored. With Silent
                    // nothing is sent back, yet clientConnected is still emitted.
                    if (!*handshakeDone) {
                        *handshakeDone = true;
                        if (handshake == Handshake::Accept)
                            socket->sendTextMessage(QStringLiteral("{}\x1e"));
                        else if (handshake == Handshake::Reject)
                            socket->sendTextMessage(
                                QStringLiteral("{\"error\":\"Requested protocol is not "
                                               "available.\"}\x1e"));
                        emit clientConnected(index);
                        continue;
                    }
                    const QJsonObject message = QJsonDocument::fromJson(record).object();
                    // Stored before the callback and the signal, so both already find it through
                    // received(index).
                    m_received[index].append(message);
                    if (onMessage)
                        onMessage(index, message);
                    emit messageReceived(index);
                }
            });
}

// Adds no separator, so a test can send partial or merged records. An index without a live socket
// is ignored.
void FakeHub::sendRaw(int index, const QByteArray &text)
{
    if (QWebSocket *socket = client(index))
        socket->sendTextMessage(QString::fromUtf8(text));
}

void FakeHub::sendMessage(int index, const QJsonObject &message)
{
    sendRaw(index, QJsonDocument(message).toJson(QJsonDocument::Compact) + '\x1e');
}

// Aborting skips the WebSocket closing handshake, so the client sees the connection break off.
void FakeHub::drop(int index)
{
    if (QWebSocket *socket = client(index))
        socket->abort();
}

} // namespace corvane::realtime::testing
