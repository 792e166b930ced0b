/*
 * Reads HTTP requests from one socket, runs the matching route for each and writes the answers
 * back in order. processInput() drives it: tryStartRequest() parses a head and picks the route,
 * finishBody() takes the body, and dispatch() sets m_waiting and calls the handler, through the
 * request gate if there is one. The answer comes back through respond(), which clears m_waiting
 * and lets reading go on. m_sequence numbers the requests, so a late or repeated answer is
 * dropped. A connection ends in lingerAndClose() after its last answer, or gives its socket away
 * on a WebSocket upgrade.
 */
#include "service/http/HttpConnection.h"

#include "service/http/HttpRoute.h"
#include "service/http/RequestHead.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QUrl>

#include <sys/socket.h>

namespace corvane::service::http {

Q_LOGGING_CATEGORY(lcHttp, "corvane.service.http")

HttpConnection::HttpConnection(QTcpSocket *socket, HttpServer *server)
    : QObject(server)
    , m_socket(socket)
    , m_server(server)
{
    // Ties the socket's lifetime to this object; the upgrade path has to undo this before handing
    // it over.
    socket->setParent(this);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(server->limits().idleTimeoutMs);
    // A slow handler does not count as idleness, so a connection that still owes an answer is left
    // open.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        if (!m_waiting)
            m_socket->abort();
    });
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::processInput);
    // A disconnect and an error may both arrive for one socket; repeated deleteLater() calls are
    // harmless.
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            qCDebug(lcHttp) << "connection error:" << m_socket->errorString();
        deleteLater();
    });
    m_idleTimer.start();
    // Data that arrived before readyRead was connected would raise no signal of its own. The call
    // is queued so that it runs after construction.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::processInput, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::processInput()
{
    if (m_closing) {
        // Lingering after an error answer: drop what the peer is still sending.
        m_socket->readAll();
        return;
    }
    m_idleTimer.start();
    // Goes on through pipelined requests for as long as handlers answer at once. A pending answer
    // stops the loop, and respond() schedules it again.
    while (!m_waiting && !m_closing && m_server) {
        if (m_bodyLength < 0) {
            if (!tryStartRequest())
                return;
        }
        if (m_bodyLength >= 0 && !m_waiting && !m_closing) {
            // The body stays in the socket until it is complete; m_bodyLength keeps the place
            // until the next readyRead.
            if (m_socket->bytesAvailable() < m_bodyLength)
                return;
            finishBody();
        }
    }
}

// Returns true once a head has been consumed and m_bodyLength is set. False means that more data
// is needed, the request was refused, or the socket was handed over.
bool HttpConnection::tryStartRequest()
{
    const HttpServerLimits &limits = m_server->limits();
    // Peek rather than read: an upgrade request must stay unread for the WebSocket server.
    const QByteArray buffered = m_socket->peek(limits.maxHeaderSize + 4);
    qsizetype headEnd = buffered.indexOf("\r\n\r\n");
    // Tolerate blank lines between pipelined requests.
    qsizetype leading = 0;
    while (buffered.sliced(leading).startsWith("\r\n"))
        leading += 2;
    if (leading > 0 && (headEnd < 0 || headEnd >= leading)) {
        m_socket->read(leading);
        return tryStartRequest();
    }
    // No end of head yet: wait for more, unless the buffered bytes already reach the limit.
    if (headEnd < 0) {
        if (buffered.size() >= limits.maxHeaderSize)
            failAndClose(431, QStringLiteral("Request headers are too large."));
        return false;
    }

    m_request = HttpRequest{};
    m_request.peerAddress = m_socket->peerAddress();
    bool http10 = false;
    const QString headError =
        parseRequestHead(QByteArrayView(buffered).first(headEnd), &m_request, &http10);
    if (!headError.isEmpty()) {
        failAndClose(400, headError);
        return false;
    }
    // HTTP/1.1 connections persist unless the client says "close"; HTTP/1.0 ones close unless it
    // says "keep-alive".
    const QByteArray connectionHeader = m_request.header("connection").toLower();
    m_keepAlive =
        http10 ? connectionHeader.contains("keep-alive") : !connectionHeader.contains("close");

    // Routes are matched on the path as sent, still percent-encoded: "/a%2Fb?x=1" gives "/a%2Fb".
    const QByteArray rawTarget = m_request.target;
    const qsizetype queryStart = rawTarget.indexOf('?');
    const QString rawPath =
        QString::fromLatin1(queryStart < 0 ? rawTarget : rawTarget.first(queryStart));

    // An upgrade request whose path has no WebSocket route falls through and is treated as an
    // ordinary request.
    if (m_request.wantsWebSocket()) {
        QHash<QString, QString> params;
        if (const HttpServer::Route *route = m_server->findWebSocketRoute(rawPath, &params)) {
            m_request.params = params;
            // Hand the socket over untouched; this connection steps aside for good.
            m_closing = true;
            m_idleTimer.stop();
            // Cut the signals and the parent link first; otherwise the socket's later events would
            // still reach this object, and deleting it would delete the socket too.
            m_socket->disconnect(this);
            m_socket->setParent(nullptr);
            QTcpSocket *socket = m_socket;
            m_socket = nullptr;
            // Local copies, so the handler does not work on members of a connection that is about
            // to be deleted.
            const HttpRequest request = m_request;
            const WebSocketHandler handler = route->webSocketHandler;
            deleteLater();
            handler(socket, request);
            return false;
        }
    }

    // Consumes the head and its four-byte terminator, which leaves the body next in the socket.
    m_socket->read(headEnd + 4);
    const AnnouncedBody body = announcedBody(m_request);
    if (body.refusalStatus != 0) {
        failAndClose(body.refusalStatus, body.refusal);
        return false;
    }
    const qint64 length = body.length;

    // The route is looked up before the body is read because it may carry its own size limit. An
    // option of 0 allows only an empty body, while a negative one means the server's limit.
    QHash<QString, QString> params;
    const HttpServer::Route *route = nullptr;
    const auto result = m_server->findRoute(m_request.method, rawPath, &route, &params);
    m_route = route;
    m_request.params = params;
    const qint64 limit =
        route && route->options.maxBodySize >= 0 ? route->options.maxBodySize : limits.maxBodySize;
    if (length > limit) {
        failAndClose(413, QStringLiteral("The request body is too large."));
        return false;
    }
    m_bodyLength = length;
    // Only noted here; dispatch() answers 405 after the body has been read, so the next pipelined
    // request starts at the right byte.
    m_wrongMethod = result == HttpServer::MatchResult::WrongMethod;
    ++m_sequence;
    return true;
}

void HttpConnection::finishBody()
{
    m_request.body = m_socket->read(m_bodyLength);
    // Reset before dispatch(), because a handler may answer at once and the loop then looks for a
    // new head.
    m_bodyLength = -1;
    dispatch();
}

void HttpConnection::dispatch()
{
    m_waiting = true;
    m_idleTimer.stop();
    const quint64 sequence = m_sequence;
    if (m_wrongMethod) {
        respond(sequence, m_server->errorResponse(405, QStringLiteral("Method not allowed.")));
        return;
    }
    if (!m_route) {
        respond(sequence, m_server->fallbackResponse(m_request));
        return;
    }
    if (!m_server->requestGate()) {
        handle(*m_route, m_request, sequence);
        return;
    }
    // The gate may continue much later, so the callback keeps its own copy of the request and a
    // QPointer that turns null if the connection has gone.
    m_server->requestGate()(m_request, [connection = QPointer<HttpConnection>(this),
                                        route = m_route, request = m_request, sequence] {
        if (connection)
            connection->handle(*route, request, sequence);
    });
}

void HttpConnection::handle(const HttpServer::Route &route, const HttpRequest &request,
                            quint64 sequence)
{
    try {
        route.handler(request, HttpResponder(this, sequence));
    } catch (const std::exception &error) {
        qCWarning(lcHttp) << "handler failed:" << error.what();
        // Has no effect if the handler answered before it threw, since respond() accepts one
        // answer per request.
        respond(sequence, m_server->errorResponse(500, QStringLiteral("Internal error.")));
    }
}

// Passes a handler's answer through the answer gate, if set. Errors raised by the connection
// itself call respond() directly and skip the gate.
void HttpConnection::answer(quint64 sequence, HttpResponse response)
{
    if (!m_server || !m_server->answerGate()) {
        respond(sequence, std::move(response));
        return;
    }
    m_server->answerGate()(
        m_request, std::move(response),
        [connection = QPointer<HttpConnection>(this), sequence](HttpResponse sent) {
            if (connection)
                connection->respond(sequence, std::move(sent));
        });
}

void HttpConnection::respond(quint64 sequence, HttpResponse response)
{
    // If request 7 is answered twice, the second answer finds m_waiting false, or finds m_sequence
    // at 8 once the next request has started, and is dropped.
    if (!m_waiting || sequence != m_sequence || !m_socket)
        return;
    m_waiting = false;
    writeResponse(response, !m_keepAlive);
    if (!m_keepAlive) {
        lingerAndClose();
        return;
    }
    m_idleTimer.start();
    // Input that came in while the answer was pending has already raised its readyRead. Queuing
    // avoids re-entering processInput() when a handler answers from inside it.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::processInput, Qt::QueuedConnection);
}

void HttpConnection::writeResponse(const HttpResponse &response, bool closeAfter)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      HttpResponse::reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    // 204 and 304 answers have no body, so they carry no length.
    if (response.status != 204 && response.status != 304) {
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    head += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    m_socket->write(head);
    // A HEAD answer carries the length of the body it leaves out.
    if (!response.body.isEmpty() && m_request.method != "HEAD")
        m_socket->write(response.body);
}

// Can be called before a request has been dispatched, so it sets m_waiting and takes a new
// sequence number to make respond() accept the error. With m_keepAlive false, respond() then
// closes the connection.
void HttpConnection::failAndClose(int status, const QString &message)
{
    m_keepAlive = false;
    m_waiting = true;
    ++m_sequence;
    respond(m_sequence, m_server ? m_server->errorResponse(status, message)
                                 : HttpResponse::json(status, QJsonObject{}));
}

void HttpConnection::lingerAndClose()
{
    // Close our sending side once the answer is out, but keep reading until the peer closes:
    // closing with unread input would reset the connection and could lose the answer.
    m_closing = true;
    m_socket->readAll();
    // Returns true once the write buffer is empty and the sending side is shut. A peer that has
    // not closed within five seconds after that is cut off.
    auto shutdownWrite = [this] {
        if (m_socket && m_socket->bytesToWrite() == 0) {
            ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
            QTimer::singleShot(5000, this, [this] {
                if (m_socket)
                    m_socket->abort();
            });
            return true;
        }
        return false;
    };
    if (!shutdownWrite()) {
        // The flag is shared and outlives this call, so later bytesWritten signals do not shut
        // down or start the timer again.
        auto done = std::make_shared<bool>(false);
        connect(m_socket, &QTcpSocket::bytesWritten, this, [shutdownWrite, done] {
            if (!*done)
                *done = shutdownWrite();
        });
    }
}

} // namespace corvane::service::http
