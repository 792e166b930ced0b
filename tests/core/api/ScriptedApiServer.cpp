/*
 * Plays a small HTTP server whose answers are queued in advance and handed out in order of
 * arrival, one per request. Bytes collect in a buffer per socket until a whole request is there;
 * it is then recorded, paired with the next scripted reply, and either answered or held. A held
 * socket waits for answerHeld, and a client that disconnects before that is counted as dropped.
 */
#include "tests/core/api/ScriptedApiServer.h"

#include <QTcpSocket>

namespace corvane::test {

// Cuts the target at the first question mark: "/a?b=1" has path "/a" and query "b=1", both left
// percent-encoded.
QByteArray ScriptedApiServer::Request::path() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray ScriptedApiServer::Request::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

ScriptedApiServer::ScriptedApiServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // The keys of this map are the open connections, which the destructor relies on to
            // find them.
            m_buffers.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The mark exists only between holding a request and answering it, so ordinary
                // disconnects are not counted.
                if (m_held.value(socket)) {
                    ++m_droppedByClient;
                    emit clientDropped();
                }
                m_held.remove(socket);
                if (const qsizetype at = m_heldSockets.indexOf(socket); at >= 0) {
                    // The slot is blanked, not removed, so that the indexes of later held requests
                    // stay valid for answerHeld.
                    m_heldSockets[at] = nullptr;
                }
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

ScriptedApiServer::~ScriptedApiServer()
{
    // The sockets die with m_server after the bookkeeping maps; their signals must not reach
    // the half-destroyed server.
    for (QTcpSocket *socket : m_buffers.keys()) {
        socket->disconnect(this);
    }
    m_server.disconnect(this);
}

bool ScriptedApiServer::start()
{
    // Port 0 lets the system pick a free port, so origin gives a usable address only after this
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl ScriptedApiServer::origin() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    return url;
}

void ScriptedApiServer::enqueue(Reply reply)
{
    m_script.append(std::move(reply));
}

void ScriptedApiServer::enqueueJson(int status, const QByteArray &json)
{
    enqueue(Reply{.status = status, .body = json});
}

void ScriptedApiServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring part of a request or several, so the loop runs until the buffer holds no
    // complete one.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        // Splitting at the line feed leaves a carriage return on each line, which trimmed removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0) {
                // Names are stored in lower case, so the content-length lookup works however the
                // client spells it.
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
            }
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // With headers ending at 100 and a length of 20, 124 bytes are needed, 4 of them for the
        // blank line. Until then nothing is removed, and the next read parses the request again
        // from its start.
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);

        Reply reply =
            m_script.isEmpty()
                ? Reply{.status = 404, .body = QByteArrayLiteral(R"({"code":"test.unscripted"})")}
                : m_script.takeFirst();
        // The request is already recorded and its reply already taken, so a reply enqueued by a
        // slot here serves a later request.
        emit requestReceived();
        if (reply.hold) {
            m_held.insert(socket, true);
            m_heldSockets.append(socket);
            // Any bytes after a held request stay in the buffer until the socket delivers more.
            return;
        }
        answer(socket, reply);
    }
}

// The index counts held requests in order of arrival, answered ones included. Nothing happens when
// it is out of range or its client has gone.
void ScriptedApiServer::answerHeld(int index, const Reply &reply)
{
    QTcpSocket *socket = m_heldSockets.value(index);
    if (socket) {
        m_held.remove(socket);
        answer(socket, reply);
    }
}

void ScriptedApiServer::answer(QTcpSocket *socket, const Reply &reply)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    if (!reply.body.isEmpty()) {
        response += "Content-Type: " + reply.contentType + "\r\n";
    }
    // Sent even for an empty body, because on a connection kept open the client needs it to know
    // where the answer ends.
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    response += "Connection: keep-alive\r\n\r\n";
    response += reply.body;
    socket->write(response);
}

} // namespace corvane::test
