/*
 * Admits clients to the hub, tracks their connections and delivers events to groups. A client may
 * first negotiate for a short-lived token, which is kept pending and is spent when its WebSocket
 * is admitted; a client without one is admitted on its access token alone. An attached connection
 * joins its user's group and counts as open only after the handshake, and from then on its
 * invocations go to the hub methods. When it ends, it leaves the set, the groups and the open
 * count together. Presence hears only of a user's first connection opening and last one ending.
 */
#include "service/hub/HubServer.h"

#include "service/hub/HubLog.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUuid>
#include <QWebSocket>

#include <sodium.h>

namespace corvane::service::hub {

namespace {

// Makes 24 random bytes into 32 characters of URL-safe Base64, so the token can stand in a query
// string without escaping.
QString randomToken()
{
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Milliseconds since this call, from a timer that copies of the returned clock share, so their
// readings can be compared with each other.
HubClock defaultClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] {
        return timer->elapsed();
    };
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

HubServer::HubServer(TokenVerifier verifier, HubDirectory &directory, HubPresence *presence,
                     HubSettings settings, HubClock clock, QObject *parent)
    : QObject(parent)
    , m_verifier(std::move(verifier))
    , m_presence(presence)
    , m_settings(settings)
    , m_clock(clock ? std::move(clock) : defaultClock())
    , m_methods(directory, m_groups,
                [this](const QString &group, const QString &target, const QJsonArray &arguments,
                       const QString &exceptUserId) {
                    deliver(m_groups.members({group}), encodeInvocation(target, arguments),
                            exceptUserId);
                })
{
    // Must precede the first token. A positive result means the library was already initialised,
    // so only a negative one is fatal.
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    // With an interval of zero or less the timer never starts, and tick() runs only if something
    // else calls it.
    if (m_settings.tickInterval.count() > 0) {
        m_ticker.setInterval(m_settings.tickInterval);
        connect(&m_ticker, &QTimer::timeout, this, &HubServer::tick);
        m_ticker.start();
    }
}

HubServer::~HubServer()
{
    // Deleted here, while the groups they are listed in still exist.
    const QSet<HubClientConnection *> connections = std::exchange(m_connections, {});
    // The member set was emptied first, so a connectionEnded() call made during the deletion finds
    // nothing and returns at once.
    qDeleteAll(connections);
}

// Takes the access token from the Authorization header, with the scheme in any case, or else from
// the query. The query is used when the header is absent, has another scheme or is just the
// prefix. A header with only blanks after the prefix yields an empty token and is refused without
// a look at the query.
std::optional<QString> HubServer::authenticate(const QUrlQuery &query,
                                               const QByteArray &authorization) const
{
    QString token;
    static const QByteArray bearer = QByteArrayLiteral("bearer ");
    if (authorization.size() > bearer.size() &&
        authorization.first(bearer.size()).toLower() == bearer) {
        token = QString::fromLatin1(authorization.sliced(bearer.size()).trimmed());
    } else if (query.hasQueryItem(QStringLiteral("access_token"))) {
        token = query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    }
    if (token.isEmpty())
        return std::nullopt;
    return m_verifier(token);
}

HubHttpReply HubServer::negotiate(const QUrlQuery &query, const QByteArray &authorization)
{
    const auto userId = authenticate(query, authorization);
    if (!userId)
        return {401, QByteArrayLiteral("text/plain; charset=utf-8"),
                QByteArrayLiteral("Unauthorized")};

    const QString connectionId = randomToken();
    const QString connectionToken = randomToken();
    // The entry ties the token to the user who negotiated, so check() can refuse it to anybody
    // else.
    m_pending.insert(connectionToken,
                     {connectionId, *userId, now() + m_settings.negotiationLifetime.count()});
    const QJsonArray transports{
        QJsonObject{{QStringLiteral("transport"), QStringLiteral("WebSockets")},
                    {QStringLiteral("transferFormats"),
                     QJsonArray{QStringLiteral("Text"), QStringLiteral("Binary")}}}};
    return {200, QByteArrayLiteral("application/json"),
            json({{QStringLiteral("negotiateVersion"), 1},
                  {QStringLiteral("connectionId"), connectionId},
                  {QStringLiteral("connectionToken"), connectionToken},
                  {QStringLiteral("availableTransports"), transports}})};
}

// Decides on admission without changing anything, so precheck() and admit() can both apply the
// same rules to one request.
std::variant<HubAdmission, HubRefusal> HubServer::check(const QUrlQuery &query,
                                                        const QByteArray &authorization) const
{
    const auto userId = authenticate(query, authorization);
    if (!userId)
        return HubRefusal{401, QStringLiteral("Unauthorized")};

    if (!query.hasQueryItem(QStringLiteral("id"))) {
        // A client told to use WebSockets only may skip negotiate.
        return HubAdmission{randomToken(), *userId};
    }
    const QString token = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    const auto pending = m_pending.constFind(token);
    // The expiry moment itself is already too late: an entry made at 1000 with a lifetime of 500
    // is refused from 1500 on, even if tick() has not erased it yet.
    if (pending == m_pending.cend() || pending->expiresAt <= now())
        return HubRefusal{404, QStringLiteral("No Connection with that ID")};
    // The refusal leaves the entry in place, so its owner can still connect with it.
    if (pending->userId != *userId) {
        qCWarning(lcServiceHub) << "a connection token was presented by another user";
        return HubRefusal{403, QStringLiteral("Forbidden")};
    }
    return HubAdmission{pending->connectionId, pending->userId};
}

// Answers before the upgrade, while an HTTP status can still be sent. It must not spend the token,
// because admit() looks it up again once the WebSocket exists.
std::optional<HubRefusal> HubServer::precheck(const QUrlQuery &query,
                                              const QByteArray &authorization) const
{
    const auto checked = check(query, authorization);
    if (const auto *refusal = std::get_if<HubRefusal>(&checked))
        return *refusal;
    return std::nullopt;
}

std::variant<HubAdmission, HubRefusal> HubServer::admit(const QUrlQuery &query,
                                                        const QByteArray &authorization)
{
    auto checked = check(query, authorization);
    if (std::holds_alternative<HubAdmission>(checked) && query.hasQueryItem(QStringLiteral("id"))) {
        // Single use: the token is spent by the connection it opened.
        m_pending.remove(query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded));
    }
    return checked;
}

// The connection is tracked from here on but is in no group yet, so published events pass it by
// until handshakeCompleted().
void HubServer::attach(const HubAdmission &admission, QWebSocket *socket)
{
    auto *connection = new HubClientConnection(socket, admission.connectionId, admission.userId,
                                               *this, m_settings.maxMessageSize, m_clock);
    connection->setParent(this);
    m_connections.insert(connection);
    qCDebug(lcServiceHub) << "connection" << admission.connectionId << "attached";
}

void HubServer::acceptWebSocket(QWebSocket *socket)
{
    const QUrlQuery query(socket->requestUrl());
    // Checked again in full, since the token may have expired or been spent by another socket
    // after precheck(). The refusal now has to travel as a WebSocket close.
    const auto admitted = admit(query, socket->request().rawHeader("Authorization"));
    if (const auto *refusal = std::get_if<HubRefusal>(&admitted)) {
        qCInfo(lcServiceHub) << "WebSocket refused with" << refusal->status;
        // Kept until the peer hangs up, at the latest until the hub goes.
        socket->setParent(this);
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, refusal->reason);
        return;
    }
    attach(std::get<HubAdmission>(admitted), socket);
}

void HubServer::publish(const QStringList &groups, const QString &target,
                        const QJsonArray &arguments)
{
    // The empty user id means that nobody is skipped.
    deliver(m_groups.members(groups), encodeInvocation(target, arguments), {});
}

void HubServer::deliver(const QList<HubClientConnection *> &connections, const QByteArray &records,
                        const QString &exceptUserId)
{
    // Decoded once: the socket wants text, and a group may hold hundreds of connections.
    const QString text = QString::fromUtf8(records);
    for (HubClientConnection *connection : connections) {
        if (exceptUserId.isEmpty() || connection->userId() != exceptUserId)
            connection->send(text);
    }
}

void HubServer::tick()
{
    const qint64 at = now();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->expiresAt <= at)
            it = m_pending.erase(it);
        else
            ++it;
    }
    // A tick may end connections, which changes the set.
    const QSet<HubClientConnection *> connections = m_connections;
    for (HubClientConnection *connection : connections) {
        // An earlier connection's tick may have ended this one, so the copied pointer is used only
        // while the live set still holds it.
        if (m_connections.contains(connection))
            connection->tick(at, m_settings.timings);
    }
}

qsizetype HubServer::openConnectionCount(const QString &userId) const
{
    // A user without open connections has no entry and yields 0.
    return m_openByUser.value(userId);
}

// Unites the groups of all the user's open connections, since each connection joins groups on its
// own.
QSet<QString> HubServer::groupsOfUser(const QString &userId) const
{
    QSet<QString> groups;
    for (HubClientConnection *connection : m_connections) {
        if (connection->userId() == userId && connection->isOpen())
            groups.unite(m_groups.groupsOf(connection));
    }
    return groups;
}

void HubServer::dropAllConnections()
{
    // Aborting ends a connection, which takes it out of the set.
    const QSet<HubClientConnection *> connections = m_connections;
    for (HubClientConnection *connection : connections) {
        if (m_connections.contains(connection))
            connection->abort();
    }
}

// Two connections of one user take the count through 1, 2, 1 and 0. Presence is told at the first
// 1 and at the 0, not in between. The lookup creates a missing count as zero.
void HubServer::handshakeCompleted(HubClientConnection &connection)
{
    // Only now may events reach it: nothing can precede the handshake answer.
    m_groups.add(groups::user(connection.userId()), &connection);
    int &open = m_openByUser[connection.userId()];
    if (++open == 1 && m_presence)
        m_presence->userConnected(connection.userId());
}

void HubServer::invocationReceived(HubClientConnection &connection, const HubMessage &message)
{
    // The observer sees the call before it runs, including calls that then fail.
    if (m_observer)
        m_observer(connection.userId(), message.target, message.arguments);
    const MethodOutcome outcome = m_methods.invoke(connection, message.target, message.arguments);
    if (outcome.error)
        qCInfo(lcServiceHub) << "invocation of" << message.target << "failed:" << *outcome.error;
    // Without an invocation id the client expects no answer, so a failure shows only in the log.
    if (message.invocationId)
        connection.sendCompletion(*message.invocationId, outcome.result, outcome.error);
}

void HubServer::connectionEnded(HubClientConnection &connection)
{
    // Only the first report of an end passes, so the count below is not lowered twice for one
    // connection.
    if (!m_connections.remove(&connection))
        return;
    m_groups.removeConnection(&connection);
    const auto open = m_openByUser.find(connection.userId());
    // A connection that ended before its handshake was never counted and must not lower the count
    // of the user's other connections.
    if (open != m_openByUser.end() && connection.wasOpened()) {
        if (--*open == 0) {
            m_openByUser.erase(open);
            if (m_presence)
                m_presence->userDisconnected(connection.userId());
        }
    }
    qCDebug(lcServiceHub) << "connection" << connection.connectionId() << "ended";
    // Deletion is deferred so that the object outlives the call that reported its end.
    connection.deleteLater();
}

} // namespace corvane::service::hub
