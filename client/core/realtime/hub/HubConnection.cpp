/*
 * Runs a client's connection to a hub. An attempt fetches a token, negotiates over HTTP, opens a
 * WebSocket and exchanges the handshake; after that, records flow from onTextFrame through
 * onRecord to onMessage. finishAttempt ends an attempt and reports to the callback given to
 * beginAttempt by start or the reconnect loop, while connectionLost ends an established
 * connection. Asynchronous callbacks remember the m_generation they belong to and do nothing once
 * it has moved on, so code that abandons a connection must raise it. Signals and finished promises
 * can run callers' code at once, so the order of steps around them matters.
 */
#include "realtime/hub/HubConnection.h"

#include "async/Async.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcHub, "corvane.signalr", QtWarningMsg)

namespace corvane::realtime {
namespace {

const QString notConnectedError =
    QStringLiteral("Cannot send data if the connection is not in the 'Connected' State.");
const QString connectionClosedError =
    QStringLiteral("Invocation canceled due to the underlying connection being closed.");
const QString stoppedError = QStringLiteral("The connection was stopped during negotiation.");

QFuture<HubOutcome> readyOutcome(HubOutcome outcome)
{
    return QtFuture::makeReadyFuture(std::move(outcome));
}

// Appends the negotiate step to the path and keeps the other query items: "/hub" and "/hub/" both
// become "/hub/negotiate". Removing negotiateVersion first keeps it from appearing twice when the
// hub address already carries one.
QUrl negotiateUrl(QUrl url)
{
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    url.setPath(path + QStringLiteral("negotiate"));
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("negotiateVersion"));
    query.addQueryItem(QStringLiteral("negotiateVersion"), QStringLiteral("1"));
    url.setQuery(query);
    return url;
}

QString negotiateFailure(const QString &detail)
{
    return QStringLiteral("Failed to complete negotiation with the server: ") + detail;
}

} // namespace

HubConnection::HubConnection(HubConnectionOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (!m_options.timers)
        m_options.timers = std::make_shared<QtHubTimerFactory>();
    m_handshakeTimer = m_options.timers->createTimer();
    m_keepAliveTimer = m_options.timers->createTimer();
    m_serverTimeoutTimer = m_options.timers->createTimer();
    m_reconnectTimer = m_options.timers->createTimer();
}

// Raising the generation first makes outstanding callbacks stale. The attempt's callback is
// dropped without being called, so no state change is signalled from a half-destroyed object;
// waiting invocations still get a failure.
HubConnection::~HubConnection()
{
    ++m_generation;
    stopTimers();
    m_reconnectTimer->stop();
    failPendingInvocations(connectionClosedError);
    m_attemptDone = nullptr;
    dropTransport();
}

void HubConnection::setState(State state)
{
    // Setting the same state again emits nothing, so listeners see real transitions only.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QFuture<HubOutcome> HubConnection::start()
{
    if (m_state != State::Disconnected) {
        return readyOutcome(HubOutcome::failure(QStringLiteral(
            "Cannot start a HubConnection that is not in the 'Disconnected' state.")));
    }
    auto promise = std::make_shared<QPromise<HubOutcome>>();
    promise->start();
    QFuture<HubOutcome> future = promise->future();
    setState(State::Connecting);
    // In both branches the state changes before the promise finishes, so code waiting on the
    // future already sees Connected or Disconnected when it continues.
    beginAttempt([this, promise](const QString &error) {
        if (error.isEmpty()) {
            setState(State::Connected);
            promise->addResult(HubOutcome::success());
        } else {
            setState(State::Disconnected);
            promise->addResult(HubOutcome::failure(error));
        }
        promise->finish();
    });
    return future;
}

void HubConnection::stop()
{
    if (m_state == State::Disconnected)
        return;
    // The close record has to go out before dropTransport takes the socket away. It is sent
    // directly, since sendRecord would also restart the keep-alive timer.
    if (m_state == State::Connected && m_socket)
        m_socket->sendTextMessage(QString::fromUtf8(hubProtocol::encodeClose()));
    const bool starting = m_state == State::Connecting;
    ++m_generation;
    m_reconnectTimer->stop();
    stopTimers();
    dropTransport();
    failPendingInvocations(connectionClosedError);
    // Emptied before it is called, so the callback is free to lead to a new attempt that stores
    // its own. During a reconnect it is discarded uncalled, and the ordinary Disconnected and
    // closed path below reports the end.
    auto done = std::exchange(m_attemptDone, nullptr);
    if (starting && done) {
        // The start in progress fails and sets the state; a stopped start is no closed connection.
        done(stoppedError);
        return;
    }
    setState(State::Disconnected);
    emit closed(QString());
}

QFuture<HubOutcome> HubConnection::invoke(const QString &method, const QJsonArray &arguments)
{
    if (m_state != State::Connected || !m_socket)
        return readyOutcome(HubOutcome::failure(notConnectedError));
    // Ids count up from "1" and are not reset by a reconnect, so a completion cannot be matched to
    // an invocation of an earlier connection. The promise is stored before the record is sent,
    // ready for its completion.
    const QString id = QString::number(++m_nextInvocationId);
    auto promise = std::make_shared<QPromise<HubOutcome>>();
    promise->start();
    m_pending.insert(id, promise);
    sendRecord(hubProtocol::encodeInvocation(id, method, arguments));
    return promise->future();
}

void HubConnection::on(const QString &target, Handler handler)
{
    // Targets are matched without regard to case, as hub servers do.
    m_handlers[target.toLower()].append(std::move(handler));
}

void HubConnection::beginAttempt(AttemptDone done)
{
    // The new number makes callbacks of earlier attempts stale. An attempt is expected to end in
    // finishAttempt, which calls the stored callback, unless stop or the destructor takes that
    // callback first.
    const quint64 generation = ++m_generation;
    m_attemptDone = std::move(done);
    m_connectionId.clear();
    if (!m_options.accessTokenFactory) {
        negotiate(generation, m_options.hubUrl, QString(), 0);
        return;
    }
    // The token may still be on its way when the connection is dropped (an interface reload
    // during the start): the answer then reaches nobody. The token source is shared, so it is
    // left running.
    async::whenFinished(
        m_options.accessTokenFactory(), this, [this, generation](std::optional<QString> token) {
            // A token source that gave up answers "no token", as an empty text
            // does.
            if (generation == m_generation)
                negotiate(generation, m_options.hubUrl, token.value_or(QString()), 0);
        });
}

// Posts the negotiate request and calls itself again for a redirect, with the same generation and
// a raised count. The url passed along is the hub's address without the negotiate step, because
// openTransport builds the socket address from it. The address check runs again on each hop.
void HubConnection::negotiate(quint64 generation, QUrl url, QString token, int redirects)
{
    const QUrl target = negotiateUrl(url);
    if (m_options.isUrlAllowed && !m_options.isUrlAllowed(target)) {
        finishAttempt(negotiateFailure(QStringLiteral("the hub address is not allowed.")));
        return;
    }
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = m_options.network->post(request, QByteArray());
    connect(
        reply, &QNetworkReply::finished, this, [this, reply, generation, url, token, redirects] {
            // Comes before the generation check so that the reply of an abandoned attempt is
            // released too.
            reply->deleteLater();
            if (generation != m_generation)
                return;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 401) {
                finishAttempt(
                    negotiateFailure(QStringLiteral("Error: Unauthorized: Status code '401'")));
                return;
            }
            // A missing status attribute converts to 0: no HTTP answer came at all, so the network
            // error text is the one that explains the failure.
            if (status == 0) {
                finishAttempt(negotiateFailure(reply->errorString()));
                return;
            }
            if (status < 200 || status > 299) {
                const QString reason =
                    reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
                finishAttempt(negotiateFailure(
                    QStringLiteral("Error: %1: Status code '%2'").arg(reason).arg(status)));
                return;
            }
            const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
            if (!document.isObject()) {
                finishAttempt(negotiateFailure(QStringLiteral("the answer is not JSON.")));
                return;
            }
            const QJsonObject answer = document.object();
            if (answer.value(QStringLiteral("error")).isString()) {
                finishAttempt(answer.value(QStringLiteral("error")).toString());
                return;
            }
            if (answer.value(QStringLiteral("url")).isString()) {
                // The count starts at 0, so with a limit of 10 ten redirects are followed and an
                // eleventh fails the attempt.
                if (redirects >= m_options.maxNegotiateRedirects) {
                    finishAttempt(
                        negotiateFailure(QStringLiteral("Negotiate redirection limit exceeded.")));
                    return;
                }
                const QUrl next(answer.value(QStringLiteral("url")).toString());
                const QJsonValue nextToken = answer.value(QStringLiteral("accessToken"));
                // A redirect may bring its own token; without one the current token is carried on
                // to the next address.
                negotiate(generation, next, nextToken.isString() ? nextToken.toString() : token,
                          redirects + 1);
                return;
            }
            const QJsonValue transports = answer.value(QStringLiteral("availableTransports"));
            // An answer without a transport list skips this check, whereas an empty list fails the
            // attempt, as WebSockets is then not among the entries.
            if (transports.isArray()) {
                bool webSockets = false;
                for (const QJsonValue &entry : transports.toArray()) {
                    webSockets = webSockets ||
                                 entry.toObject().value(QStringLiteral("transport")).toString() ==
                                     QStringLiteral("WebSockets");
                }
                if (!webSockets) {
                    finishAttempt(
                        QStringLiteral("Unable to connect to the server with any of the available "
                                       "transports."));
                    return;
                }
            }
            // From version 1 on, the socket is opened with the connection token; older answers
            // have just the connection id, which serves both purposes. m_connectionId takes the id
            // in either case, and that is what reconnected reports.
            const bool versioned = answer.value(QStringLiteral("negotiateVersion")).toInt() >= 1;
            const QString connectionToken = answer
                                                .value(versioned ? QStringLiteral("connectionToken")
                                                                 : QStringLiteral("connectionId"))
                                                .toString();
            m_connectionId = answer.value(QStringLiteral("connectionId")).toString();
            if (connectionToken.isEmpty()) {
                finishAttempt(negotiateFailure(QStringLiteral("no connection token.")));
                return;
            }
            openTransport(generation, url, connectionToken, token);
        });
}

void HubConnection::openTransport(quint64 generation, const QUrl &url,
                                  const QString &connectionToken, const QString &token)
{
    QUrl socketUrl = url;
    // https becomes wss and other schemes become ws. Host, path and existing query items stay, and
    // the result is checked again below because it differs from the negotiate address.
    socketUrl.setScheme(url.scheme() == QStringLiteral("https") ? QStringLiteral("wss")
                                                                : QStringLiteral("ws"));
    QUrlQuery query(socketUrl);
    query.addQueryItem(QStringLiteral("id"), connectionToken);
    if (!token.isEmpty())
        query.addQueryItem(QStringLiteral("access_token"), token);
    socketUrl.setQuery(query);
    if (m_options.isUrlAllowed && !m_options.isUrlAllowed(socketUrl)) {
        finishAttempt(QStringLiteral("The hub's WebSocket address is not allowed."));
        return;
    }

    // A new socket starts from nothing: a partial record left in the framer would corrupt the
    // first new one, and a handshake flag still set would make onRecord parse the handshake answer
    // as a message.
    dropTransport();
    m_framer.clear();
    m_handshakeDone = false;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_socket, &QWebSocket::connected, this, [this, generation] {
        if (generation != m_generation)
            return;
        // The time-out runs from the moment the socket is open, so it measures the wait for the
        // handshake answer and not the time taken to connect.
        m_handshakeTimer->start(m_options.handshakeTimeoutMs, [this, generation] {
            if (generation == m_generation)
                finishAttempt(QStringLiteral("Server timeout elapsed without receiving a "
                                             "handshake answer."));
        });
        m_socket->sendTextMessage(QString::fromUtf8(hubProtocol::handshakeRequest()));
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this,
            [this, generation](const QString &frame) {
                if (generation == m_generation)
                    onTextFrame(frame);
            });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, [generation, this] {
        if (generation == m_generation)
            qCWarning(lcHub) << "ignoring a binary frame: this connection speaks the JSON protocol";
    });
    connect(m_socket, &QWebSocket::disconnected, this, [this, generation] {
        if (generation == m_generation)
            onTransportClosed();
    });

    QNetworkRequest request(socketUrl);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    m_socket->open(request);
}

// Ends an attempt, with an empty error meaning success. Failure raises the generation and drops
// the socket; success leaves the generation alone, since the socket's handlers were bound to it
// and must keep working.
void HubConnection::finishAttempt(const QString &error)
{
    m_handshakeTimer->stop();
    if (!error.isEmpty()) {
        ++m_generation;
        dropTransport();
    }
    // The member is cleared before the call because the callback can run callers' code that stops
    // the connection or starts another. The timers are started beforehand for the same reason: a
    // stop from within the callback then finds them running and ends them.
    auto done = std::move(m_attemptDone);
    m_attemptDone = nullptr;
    if (error.isEmpty()) {
        restartKeepAlive();
        restartServerTimeout();
    }
    if (done)
        done(error);
}

void HubConnection::onTextFrame(const QString &frame)
{
    // Any text frame counts as a sign of life, whatever it contains. Before the handshake is done,
    // the handshake timer keeps watch instead.
    if (m_handshakeDone)
        restartServerTimeout();
    const QList<QByteArray> records = m_framer.feed(frame.toUtf8());
    for (const QByteArray &record : records) {
        // A record can end the connection, as a close message or a refused handshake does. A
        // changed generation reveals this, and the remaining records of the frame are dropped.
        const quint64 generation = m_generation;
        onRecord(record);
        if (generation != m_generation)
            return; // the record ended this connection; the rest belongs to nobody
    }
}

void HubConnection::onRecord(const QByteArray &record)
{
    if (!m_handshakeDone) {
        const QString error = hubProtocol::parseHandshakeResponse(record);
        if (!error.isEmpty()) {
            finishAttempt(error);
            return;
        }
        // Set before finishAttempt, whose callback may run callers' code. Records that follow the
        // handshake answer in the same frame are then already read as messages.
        m_handshakeDone = true;
        finishAttempt(QString());
        return;
    }
    HubParseError error;
    const std::optional<HubMessage> message = hubProtocol::parseMessage(record, &error);
    // Without a reason the record is passed over silently; with one it is logged. Neither case
    // ends the connection.
    if (!message) {
        if (!error.reason.isEmpty())
            qCWarning(lcHub) << "skipping a malformed hub message:" << error.reason;
        return;
    }
    onMessage(*message);
}

void HubConnection::onMessage(const HubMessage &message)
{
    switch (message.type) {
    case HubMessage::Type::Invocation: {
        // This is a copy of the list, so a handler may register further handlers for the same
        // target without disturbing the loop; those take part from the next invocation on.
        const auto handlers = m_handlers.value(message.target.toLower());
        if (handlers.isEmpty()) {
            qCWarning(lcHub) << "no client method with the name" << message.target;
            return;
        }
        QPointer<HubConnection> self(this);
        for (const Handler &handler : handlers) {
            handler(message.arguments);
            if (!self)
                return;
        }
        return;
    }
    case HubMessage::Type::Completion: {
        // Taking the entry out means a promise is finished once. A second completion with the same
        // id finds nothing and is merely logged.
        const auto promise = m_pending.take(message.invocationId);
        if (!promise) {
            qCWarning(lcHub) << "completion for an unknown invocation" << message.invocationId;
            return;
        }
        promise->addResult(message.hasError ? HubOutcome::failure(message.error)
                                            : HubOutcome::success(message.result));
        promise->finish();
        return;
    }
    case HubMessage::Type::Close: {
        const QString error =
            message.hasError ? QStringLiteral("Server returned an error on close: ") + message.error
                             : QString();
        connectionLost(error, message.allowReconnect);
        return;
    }
    default:
        return; // pings only keep the connection alive
    }
}

void HubConnection::onTransportClosed()
{
    // A socket that closes before the handshake fails the attempt rather than losing a connection,
    // so start gets its error and the reconnect loop moves on to its next delay.
    if (!m_handshakeDone) {
        finishAttempt(m_socket ? QStringLiteral("WebSocket failed to connect: ") +
                                     m_socket->errorString()
                               : QStringLiteral("WebSocket closed before the handshake."));
        return;
    }
    const QString reason = m_socket ? m_socket->closeReason() : QString();
    const int code = m_socket ? int(m_socket->closeCode()) : 1006;
    connectionLost(QStringLiteral("WebSocket closed with status code: %1 (%2).")
                       .arg(code)
                       .arg(reason.isEmpty() ? QStringLiteral("no reason given") : reason),
                   true);
}

// Ends an established connection. The socket is dropped before the waiting invocations fail, so a
// caller that invokes again in response gets the not-connected failure, although the state has not
// changed yet. Reconnecting needs a Connected state, permission from whoever reports the loss and
// at least one delay; otherwise closed is emitted.
void HubConnection::connectionLost(const QString &error, bool allowReconnect)
{
    ++m_generation;
    stopTimers();
    dropTransport();
    failPendingInvocations(connectionClosedError);
    if (m_state == State::Connected && allowReconnect && !m_options.reconnectDelaysMs.isEmpty()) {
        m_reconnectAttempt = 0;
        setState(State::Reconnecting);
        emit reconnecting(error);
        // A listener may have called stop during the signals above, in which case no attempt must
        // be scheduled.
        if (m_state == State::Reconnecting)
            scheduleReconnect(error);
        return;
    }
    setState(State::Disconnected);
    emit closed(error);
}

// Waits for the next delay, makes an attempt and, through its callback, comes back here after a
// failure. With the default delays 0, 1000, 3000, 5000 and 10000, the fifth failure finds
// m_reconnectAttempt at 5, the size of the list, and closes with "after 5 failed attempts" and the
// last error. connectionLost resets the count, so each loss starts again at the first delay.
void HubConnection::scheduleReconnect(const QString &error)
{
    if (m_reconnectAttempt >= m_options.reconnectDelaysMs.size()) {
        setState(State::Disconnected);
        emit closed(
            QStringLiteral("Reconnect retries have been exhausted after %1 failed attempts. "
                           "Last error: %2")
                .arg(m_reconnectAttempt)
                .arg(error));
        return;
    }
    const int delay = m_options.reconnectDelaysMs.at(m_reconnectAttempt++);
    const quint64 generation = m_generation;
    m_reconnectTimer->start(delay, [this, generation] {
        // stop raises the generation and leaves the Reconnecting state, so a timer callback that
        // still arrives begins nothing.
        if (generation != m_generation || m_state != State::Reconnecting)
            return;
        beginAttempt([this](const QString &attemptError) {
            if (m_state != State::Reconnecting)
                return;
            if (attemptError.isEmpty()) {
                setState(State::Connected);
                emit reconnected(m_connectionId);
                return;
            }
            qCWarning(lcHub) << "reconnect attempt failed:" << attemptError;
            scheduleReconnect(attemptError);
        });
    });
}

void HubConnection::sendRecord(const QByteArray &record)
{
    if (!m_socket)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(record));
    // Whatever is sent here postpones the next ping, so pings go out only after a full interval
    // without sending.
    restartKeepAlive();
}

void HubConnection::restartKeepAlive()
{
    const quint64 generation = m_generation;
    // The timer keeps itself going: the ping passes through sendRecord, which starts it again.
    // Once the generation or state no longer fits, nothing is sent and the chain ends.
    m_keepAliveTimer->start(m_options.keepAliveIntervalMs, [this, generation] {
        if (generation == m_generation && m_state == State::Connected)
            sendRecord(hubProtocol::encodePing());
    });
}

void HubConnection::restartServerTimeout()
{
    const quint64 generation = m_generation;
    // Silence for the whole period, 30000 ms by default, is treated like a lost connection and may
    // lead to a reconnect.
    m_serverTimeoutTimer->start(m_options.serverTimeoutMs, [this, generation] {
        if (generation == m_generation)
            connectionLost(QStringLiteral("Server timeout elapsed without receiving a message "
                                          "from the server."),
                           true);
    });
}

// Leaves the reconnect timer out; stop and the destructor end that one themselves.
void HubConnection::stopTimers()
{
    m_handshakeTimer->stop();
    m_keepAliveTimer->stop();
    m_serverTimeoutTimer->stop();
}

// Detaches the socket before aborting it, so the disconnected signal that abort can cause does not
// come back as a lost connection. Deletion is deferred because this can run inside one of the
// socket's own signals. Calling it without a socket does nothing.
void HubConnection::dropTransport()
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HubConnection::failPendingInvocations(const QString &reason)
{
    // The table is moved out first, since finishing a promise can run code that reaches m_pending
    // again while this loop is still going.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &promise : pending) {
        promise->addResult(HubOutcome::failure(reason));
        promise->finish();
    }
}

} // namespace corvane::realtime
