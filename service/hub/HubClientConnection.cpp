/*
 * Takes one client's socket through three states: awaiting the handshake, open and ended. Received
 * chunks are cut into records, and the state decides whether a record is read as the handshake or
 * as a hub message. A periodic tick applies the time limits. Refusals, time-outs, closes from
 * either side and lost sockets all lead to end, which lets go of the socket and tells the host
 * once.
 */
#include "service/hub/HubClientConnection.h"

#include "service/hub/HubLog.h"

#include <QTimer>

namespace corvane::service::hub {
namespace {
// How long a socket may take to finish closing after its connection has ended.
constexpr std::chrono::seconds closeGracePeriod{5};
} // namespace
} // namespace corvane::service::hub

namespace corvane::service::hub {

// One clock reading fills all three times. Members are initialised in the order of their
// declaration, so m_clock has to stay declared after the times: the clock must be called before it
// is moved from.
HubClientConnection::HubClientConnection(QWebSocket *socket, QString connectionId, QString userId,
                                         HubClientConnectionHost &host, qsizetype maxRecordSize,
                                         HubClock clock)
    : m_socket(socket)
    , m_connectionId(std::move(connectionId))
    , m_userId(std::move(userId))
    , m_host(host)
    , m_reader(maxRecordSize)
    , m_openedAt(clock())
    , m_lastReceived(m_openedAt)
    , m_lastSent(m_openedAt)
    , m_clock(std::move(clock))
{
    socket->setParent(this);
    // A frame may not be larger than a record may grow; anything bigger is refused by the
    // socket before it is held in memory.
    socket->setMaxAllowedIncomingFrameSize(quint64(maxRecordSize) + 1);
    // The extra byte leaves room for the record separator, which the reader does not count.
    socket->setMaxAllowedIncomingMessageSize(quint64(maxRecordSize) + 1);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString &text) { receive(text.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray &bytes) { receive(bytes); });
    connect(socket, &QWebSocket::disconnected, this, &HubClientConnection::end);
}

HubClientConnection::~HubClientConnection()
{
    // Cuts the signals before the base class deletes the child socket; a disconnected signal at
    // that point would run end on members that are already gone. The host is not told of a
    // destruction.
    if (m_socket)
        m_socket->disconnect(this);
}

void HubClientConnection::send(const QString &records)
{
    if (m_state != State::Open || !m_socket)
        return;
    m_socket->sendTextMessage(records);
    m_lastSent = m_clock();
}

void HubClientConnection::sendCompletion(const QString &invocationId,
                                         const std::optional<QJsonValue> &result,
                                         const std::optional<QString> &error)
{
    send(encodeCompletion(invocationId, result, error));
}

void HubClientConnection::close(const std::optional<QString> &error, bool allowReconnect)
{
    if (m_state == State::Ended)
        return;
    if (m_state == State::Open)
        send(encodeClose(error, allowReconnect));
    // If the socket emits disconnected during this call, the slot has already run end, and the
    // state check there turns the call below into a no-op.
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    end();
}

void HubClientConnection::abort()
{
    if (m_socket)
        m_socket->abort();
    end();
}

void HubClientConnection::tick(qint64 nowMs, const HubTimings &timings)
{
    switch (m_state) {
    case State::AwaitingHandshake:
        // Measured from the opening and not from the last received bytes, so partial data does not
        // extend the wait. With the default 15000 ms, a connection opened at 1000 is refused by
        // the first tick at 16000 or later.
        if (nowMs - m_openedAt >= timings.handshakeTimeout.count()) {
            qCInfo(lcServiceHub) << "connection" << m_connectionId << "sent no handshake in time";
            if (m_socket)
                m_socket->sendTextMessage(QString::fromUtf8(
                    encodeHandshakeResponse(QStringLiteral("Handshake was canceled."))));
            // The state is not Open, so no Close record follows the handshake answer.
            close(std::nullopt);
        }
        break;
    case State::Open:
        // Checked before the ping, so a silent client is closed and not pinged again. Only
        // received data counts: with the default 30000 ms, a client last heard at 5000 is closed
        // by the first tick from 35000 on.
        if (nowMs - m_lastReceived >= timings.clientTimeout.count()) {
            qCInfo(lcServiceHub) << "connection" << m_connectionId << "timed out";
            close(QStringLiteral(
                      "Server timeout elapsed without receiving a message from the client."),
                  true);
        } else if (nowMs - m_lastSent >= timings.keepAliveInterval.count()) {
            // Sending any record moves m_lastSent, so a connection with steady outgoing traffic
            // gets no pings.
            send(encodePing());
        }
        break;
    case State::Ended:
        break;
    }
}

void HubClientConnection::receive(QByteArrayView chunk)
{
    if (m_state == State::Ended)
        return;
    // Any bytes count as a sign of life, even a piece of a record.
    m_lastReceived = m_clock();
    QList<QByteArray> records;
    const bool withinLimit = m_reader.append(chunk, records);
    // Records completed ahead of an oversized one are still handled before the connection is
    // closed for it.
    for (const QByteArray &record : std::as_const(records)) {
        if (!handleRecord(record))
            return;
    }
    if (!withinLimit) {
        qCWarning(lcServiceHub) << "connection" << m_connectionId << "sent an oversized message";
        close(QStringLiteral("Connection closed with an error. The maximum message size "
                             "was exceeded."));
    }
}

// False once the connection has ended, so the records after it are dropped.
bool HubClientConnection::handleRecord(const QByteArray &record)
{
    if (m_state == State::AwaitingHandshake) {
        completeHandshake(record);
        // When this is true, records that came in the same chunk behind the handshake are handled
        // as hub messages.
        return m_state == State::Open;
    }
    if (m_state != State::Open)
        return false;

    const auto parsed = parseHubMessage(record);
    if (const QString *error = std::get_if<QString>(&parsed)) {
        qCWarning(lcServiceHub) << "connection" << m_connectionId
                                << "sent an invalid hub message:" << *error;
        close(QStringLiteral("Connection closed with an error. ") + *error);
        return false;
    }
    const HubMessage &message = std::get<HubMessage>(parsed);
    switch (MessageType(message.type)) {
    case MessageType::Invocation:
        m_host.invocationReceived(*this, message);
        break;
    case MessageType::StreamInvocation:
        // Without an id there is nothing to address a completion to, so such a call is dropped
        // silently.
        if (message.invocationId) {
            sendCompletion(*message.invocationId, std::nullopt,
                           QStringLiteral("Streaming hub methods are not supported."));
        }
        break;
    case MessageType::Close:
        qCDebug(lcServiceHub) << "connection" << m_connectionId << "closed by the client";
        close(std::nullopt);
        break;
    // These need no reply; receiving them has already refreshed m_lastReceived.
    case MessageType::Ping:
    case MessageType::Completion:
    case MessageType::StreamItem:
    case MessageType::CancelInvocation:
        break;
    default:
        qCDebug(lcServiceHub) << "connection" << m_connectionId << "sent unknown message type"
                              << message.type;
        break;
    }
    // The state is read again because the host may have closed the connection while handling the
    // invocation.
    return m_state == State::Open;
}

void HubClientConnection::completeHandshake(const QByteArray &record)
{
    const auto parsed = parseHandshake(record);
    std::optional<QString> error;
    if (const QString *parseError = std::get_if<QString>(&parsed))
        error = *parseError;
    else
        error = checkHandshake(std::get<HandshakeRequest>(parsed));

    if (!m_socket)
        return;
    // Written to the socket directly, because send drops everything until the state is Open.
    m_socket->sendTextMessage(QString::fromUtf8(encodeHandshakeResponse(error)));
    m_lastSent = m_clock();
    if (error) {
        qCInfo(lcServiceHub) << "connection" << m_connectionId << "handshake refused:" << *error;
        close(std::nullopt);
        return;
    }
    // Set before the host is told, so that the host can already send from within its callback.
    m_state = State::Open;
    m_wasOpened = true;
    m_host.handshakeCompleted(*this);
}

void HubClientConnection::end()
{
    if (m_state == State::Ended)
        return;
    // Set first, so that a signal or call caused by the steps below finds the connection ended and
    // the host is not told twice.
    m_state = State::Ended;
    if (QWebSocket *socket = m_socket.data()) {
        // The socket outlives this connection until its close handshake is done, so the last
        // records written to it (a Close or a refused handshake) still reach the client. The
        // hub keeps it meanwhile: a hub that goes first takes it along.
        socket->disconnect(this);
        socket->setParent(parent());
        // A socket that is already unconnected will emit no further disconnected signal to delete
        // it by.
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->deleteLater();
        } else {
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            // Bounds the wait for a peer that never completes the close. The socket is also the
            // timer's context, so the lambda does not run if the socket is deleted sooner.
            QTimer::singleShot(closeGracePeriod, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
        }
        m_socket.clear();
    }
    // Comes after the state and the pointer are settled, so a host that calls send from here has
    // it ignored.
    m_host.connectionEnded(*this);
}

} // namespace corvane::service::hub
