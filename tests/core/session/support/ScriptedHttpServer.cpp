/*
 * Parses HTTP requests off loopback sockets, logs each one and writes back whatever the handler
 * decides. Incoming bytes collect in a per-socket buffer that onReadyRead drains one request at a
 * time through parseOne. An answer goes out through write at once, while a request without one
 * parks its id in m_held and stalls that connection until respond resumes it. m_connections is the
 * record of live sockets, so code that may run after a disconnect looks the socket up there first.
 * listen must succeed before origin gives a usable address.
 */
#include "tests/core/session/support/ScriptedHttpServer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

namespace corvane::test {

namespace {
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Other codes still need some text on the status line, so 302 goes out as "HTTP/1.1 302
        // Status".
        return "Status";
    }
}
} // namespace

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Returns the first match when a name is repeated. A missing header and one with an empty value
// both give empty bytes; hasHeader tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonValue RecordedRequest::json() const
{
    QJsonParseError error;
    // The brackets let a bare scalar parse as a document. They also make the size check necessary:
    // an empty body becomes [] with 0 elements and "1,2" becomes [1,2] with 2, and both end up
    // Undefined.
    const auto document = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().at(0);
}

ScriptedResponse ScriptedResponse::json(int status, const QJsonValue &body)
{
    // A scalar is serialised inside an array and the brackets are cut off again: true becomes
    // [true], 6 bytes, and the middle 4 are the body.
    const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    return text(status, wrapped.mid(1, wrapped.size() - 2));
}

ScriptedResponse ScriptedResponse::text(int status, const QByteArray &body,
                                        const QByteArray &contentType)
{
    ScriptedResponse response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    return response;
}

ScriptedResponse ScriptedResponse::rawBytes(const QByteArray &bytes)
{
    ScriptedResponse response;
    response.raw = bytes;
    return response;
}

ScriptedHttpServer::ScriptedHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    // Sockets are children of the server; stop reacting to their teardown.
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it)
        it.key()->disconnect(this);
}

bool ScriptedHttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl ScriptedHttpServer::origin() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server->serverPort());
    return url;
}

void ScriptedHttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void ScriptedHttpServer::respond(int requestId, const ScriptedResponse &response)
{
    QTcpSocket *socket = m_held.take(requestId);
    // An id that was never held, was already answered or lost its client is ignored.
    if (!socket || !m_connections.contains(socket))
        return;
    // Must be cleared before the calls below: onReadyRead parses nothing while a request is held,
    // and a disconnect would report this one as aborted.
    m_connections[socket].heldRequest = 0;
    write(socket, response);
    // Requests that queued up behind the held one on this connection.
    onReadyRead(socket);
}

QList<RecordedRequest> ScriptedHttpServer::requestsTo(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const auto &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

QList<int> ScriptedHttpServer::heldRequests() const
{
    // The ids come in hash order, not in order of arrival.
    return m_held.keys();
}

void ScriptedHttpServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { onDisconnected(socket); });
    }
}

void ScriptedHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer.append(socket->readAll());
    // The socket is looked up again after each request because the handler may have let the
    // connection end, which removes its entry. Ids start at 1, so 0 means nothing is held.
    while (it != m_connections.end() && it->heldRequest == 0 && parseOne(socket, *it))
        it = m_connections.find(socket);
}

void ScriptedHttpServer::onDisconnected(QTcpSocket *socket)
{
    // The entry is taken out and the abort recorded before the signal, so a slot already sees
    // wasAborted return true and the id gone from heldRequests.
    const auto connection = m_connections.take(socket);
    if (connection.heldRequest != 0) {
        m_held.remove(connection.heldRequest);
        m_aborted.append(connection.heldRequest);
        emit requestAborted(connection.heldRequest);
    }
    // Deletion is deferred because this runs inside the socket's own disconnected signal.
    socket->deleteLater();
}

bool ScriptedHttpServer::parseOne(QTcpSocket *socket, Connection &connection)
{
    const qsizetype headerEnd = connection.buffer.indexOf("\r\n\r\n");
    // Incomplete headers stay in the buffer until more bytes arrive.
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) {
        write(socket, ScriptedResponse::text(400, "bad request line", "text/plain"));
        socket->disconnectFromHost();
        return false;
    }
    RecordedRequest request;
    request.method = requestLine.at(0);
    request.rawTarget = requestLine.at(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // Skips the 4 bytes of the blank-line separator. With headerEnd 60 and Content-Length 10, the
    // body starts at 64: a buffer of 70 bytes waits, while one of 80 gives up 74 and keeps 6 for
    // the next request.
    const qsizetype bodyStart = headerEnd + 4;
    if (connection.buffer.size() - bodyStart < contentLength)
        return false;
    request.body = connection.buffer.mid(bodyStart, contentLength);
    connection.buffer.remove(0, bodyStart + contentLength);

    const QUrl target(QString::fromLatin1(request.rawTarget), QUrl::StrictMode);
    request.path = target.path(QUrl::FullyDecoded);
    request.query = QUrlQuery(target);
    request.id = m_nextId++;
    // Logged before the signal and the handler run, so both can already find the request in
    // requests().
    m_requests.append(request);
    emit requestReceived(request.id);

    const auto response =
        m_handler ? m_handler(request) : std::optional(ScriptedResponse::text(404, "{}"));
    // The handler or a slot may have let the socket disconnect; its entry is then gone and the
    // connection reference must not be touched.
    if (!m_connections.contains(socket))
        return false;
    if (!response) {
        connection.heldRequest = request.id;
        m_held.insert(request.id, socket);
        return false;
    }
    write(socket, *response);
    // A raw answer closes the connection, so parsing stops there.
    return !response->raw;
}

void ScriptedHttpServer::write(QTcpSocket *socket, const ScriptedResponse &response)
{
    if (response.raw) {
        socket->write(*response.raw);
        // Closes only after the pending bytes have been written.
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    // The connection stays open, so the client needs the length to know where the body ends.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head + response.body);
}

} // namespace corvane::test
