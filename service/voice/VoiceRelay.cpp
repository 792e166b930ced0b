/*
 * Relays voice frames between the members of a room over WebSockets and keeps each of them
 * informed about the others. An HTTP upgrade is checked in mount(), handed to the upgrader,
 * checked again in accept() and becomes a Peer in attach(); from then on onText() and onBinary()
 * handle what it sends, and drop() is the way out. m_peers owns the peers by socket while m_rooms
 * lists the same peers by room, so both must change together. Two timers, running only while
 * somebody is connected, end stale speaking marks and measure link quality.
 */
#include "service/voice/VoiceRelay.h"

#include "service/api/ApiContext.h"
#include "service/api/Records.h"
#include "service/core/ApiError.h"
#include "service/http/HttpServer.h"
#include "service/voice/RelayFrames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>

namespace corvane::service::voice {

Q_LOGGING_CATEGORY(lcRelay, "corvane.service.voice")

struct VoiceRelay::Peer
{
    QWebSocket *socket = nullptr;
    // Sent as sid in events and as the sender field of forwarded frames, which is how a client
    // matches audio to a participant.
    quint16 sessionId = 0;
    QString userId;
    QString displayName;
    QString room;
    QString channelId; // empty in a conversation call
    QString serverId;
    bool micEnabled = false; // what the participant asks for
    bool canSpeak = false;   // what the relay allows
    // In now() time, like the other times below.
    qint64 permissionCheckedAt = 0;
    bool speaking = false;
    qint64 lastVoiceAt = 0;
    // Renewed by any text or binary message, even one that is then ignored.
    qint64 lastHeardAt = 0;
    // Covers the frames since the last probe().
    SequenceWindow window;
    // Stays -1 until the first matching pong.
    int roundTripMs = -1;
    quint32 pingId = 0;
    // 0 when no ping is waiting for its answer.
    qint64 pingSentAt = 0;
    QString quality = QStringLiteral("unknown");

    // Derived from both flags, so code that changes either one reads muted() first and passes the
    // old value to announceMute().
    bool muted() const { return !(micEnabled && canSpeak); }
};

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void send(QWebSocket *socket, const QJsonObject &event)
{
    socket->sendTextMessage(QString::fromUtf8(compact(event)));
}

// No WebSocket exists yet at this point, so the answer is written as plain HTTP.
// disconnectFromHost() waits until the pending bytes are written, and the socket deletes itself
// once disconnected.
void refuse(QTcpSocket *socket, int status, const QString &reason)
{
    const QByteArray body = reason.toUtf8();
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' +
                        http::HttpResponse::reasonPhrase(status) + "\r\n";
    answer += "Content-Type: text/plain; charset=utf-8\r\n";
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n" + body;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(answer);
    socket->disconnectFromHost();
}

// A Bearer header wins over the access_token parameter, even when the token after it is empty. The
// parameter serves clients such as browsers, whose WebSocket interface cannot set headers.
QByteArray tokenOf(const QUrlQuery &query, const QByteArray &authorization)
{
    if (authorization.startsWith("Bearer "))
        return authorization.mid(7).trimmed();
    return query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded).toLatin1();
}

} // namespace

VoiceRelay::VoiceRelay(ApiContext &ctx, RelayTimings timings, QObject *parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_timings(timings)
    , m_upgrader(QStringLiteral("corvane-media"), QWebSocketServer::NonSecureMode)
{
    m_clock.start();
    connect(&m_upgrader, &QWebSocketServer::newConnection, this, [this] {
        // One signal may find several connections waiting, so the queue is emptied. The TCP socket
        // gets its new owner before accept() can close the WebSocket.
        while (QWebSocket *socket = m_upgrader.nextPendingConnection()) {
            handOverSocketOf(socket);
            accept(socket);
        }
    });
    // A third of the hold time keeps a speaking mark from staying much too long: a hold of 300 ms
    // is looked at every 100 ms. Both timers are only set up here; attach() starts them and drop()
    // stops them.
    m_tick.setInterval(std::max(10, m_timings.speakingHoldMs / 3));
    connect(&m_tick, &QTimer::timeout, this, &VoiceRelay::tick);
    m_probe.setInterval(m_timings.pingIntervalMs);
    connect(&m_probe, &QTimer::timeout, this, &VoiceRelay::probe);
}

VoiceRelay::~VoiceRelay()
{
    // The sockets are children and go with the relay; none may report back while it goes.
    for (auto &[socket, peer] : m_peers)
        socket->disconnect(this);
}

void VoiceRelay::mount(http::HttpServer &server, const QString &path)
{
    // check() compares request paths with this prefix, so it is set before any route can run.
    m_path = path;
    auto route = [this](QTcpSocket *socket, const http::HttpRequest &request) {
        const auto checked =
            check(request.path, tokenOf(request.query, request.header("authorization")));
        if (const auto *refusal = std::get_if<Refusal>(&checked)) {
            qCInfo(lcRelay) << "media upgrade refused with" << refusal->status;
            socket->setParent(this);
            refuse(socket, refusal->status, refusal->reason);
            return;
        }
        // The socket must be in m_upgrading before the upgrader gets it, because
        // handOverSocketOf() looks for it there.
        holdUntilUpgraded(socket);
        m_upgrader.handleConnection(socket);
    };
    server.webSocketRoute(path + QStringLiteral("/channel/{id}"), route);
    server.webSocketRoute(path + QStringLiteral("/conversation/{id}"), route);
}

// Goes from the token to the room and then compares with the path, so the caller's path never
// chooses the room. An unusable token gives 401; a valid one for another room, or for a room the
// user is not in, gives 403.
std::variant<MediaGrant, VoiceRelay::Refusal> VoiceRelay::check(const QString &path,
                                                                const QByteArray &token) const
{
    const auto grant = verifyMediaToken(m_ctx.tokens, token);
    if (!grant)
        return Refusal{401, QStringLiteral("The media token is missing, invalid or expired.")};
    if (path != m_path + u'/' + roomPath(grant->room))
        return Refusal{403, QStringLiteral("The media token is for another room.")};
    // A token outlives a leave; only a member the REST side has in the room comes in.
    if (roomOf(m_ctx, grant->userId) != grant->room)
        return Refusal{403, QStringLiteral("Join the room before connecting to it.")};
    return *grant;
}

// As with the hub, neither the upgrader nor its WebSocket deletes the TCP socket under it: the
// relay holds it until the WebSocket exists, which then takes it along.
void VoiceRelay::holdUntilUpgraded(QTcpSocket *socket)
{
    socket->setParent(this);
    // Frames of 20 ms go out as they come: never held back to be sent with the next.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_upgrading.append(socket);
    // Deletes the socket only if it was still waiting. After the handover it is no longer in the
    // list and belongs to its WebSocket.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (m_upgrading.removeAll(socket) > 0)
            socket->deleteLater();
    });
}

void VoiceRelay::handOverSocketOf(QWebSocket *webSocket)
{
    // The loop dereferences each entry, so null ones go first.
    m_upgrading.removeAll(nullptr);
    for (qsizetype i = 0; i < m_upgrading.size(); ++i) {
        QTcpSocket *socket = m_upgrading.at(i);
        // The remote address and port together tell which waiting TCP connection this WebSocket
        // was made from.
        if (socket->peerPort() == webSocket->peerPort() &&
            socket->peerAddress() == webSocket->peerAddress()) {
            m_upgrading.removeAt(i);
            socket->setParent(webSocket);
            return;
        }
    }
}

void VoiceRelay::accept(QWebSocket *socket)
{
    socket->setParent(this);
    const QUrlQuery query(socket->requestUrl());
    // Checked again: the room may have changed between the upgrade request and now.
    const auto checked = check(socket->requestUrl().path(),
                               tokenOf(query, socket->request().rawHeader("Authorization")));
    if (const auto *refusal = std::get_if<Refusal>(&checked)) {
        // A refused socket never enters m_peers, so drop() will not delete it and it has to
        // arrange that itself before closing.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, refusal->reason);
        return;
    }
    attach(socket, std::get<MediaGrant>(checked));
}

void VoiceRelay::attach(QWebSocket *socket, const MediaGrant &grant)
{
    // A second connection of the same member (an interface reload) replaces the first.
    if (Peer *previous = find(grant.room, grant.userId)) {
        // Copied out first, because drop() destroys the Peer. The false keeps the member in the
        // room's roster, which the new connection still relies on.
        QWebSocket *old = previous->socket;
        drop(old, false);
    }
    auto peer = std::make_unique<Peer>();
    peer->socket = socket;
    peer->sessionId = m_nextSessionId++;
    // The 16-bit counter wraps after 65535, and 0 is skipped.
    if (m_nextSessionId == 0)
        m_nextSessionId = 1;
    peer->userId = grant.userId;
    peer->room = grant.room;
    peer->lastHeardAt = now();
    // A storage failure does not end the connection; without a display name the user id is shown.
    try {
        if (const auto user = records::userRow(m_ctx, grant.userId))
            peer->displayName = user->value(QStringLiteral("display_name")).toString();
        if (grant.room.startsWith(QStringLiteral("channel:"))) {
            // The prefix is 8 characters long: channel:42 gives 42.
            peer->channelId = grant.room.mid(8);
            peer->serverId =
                m_ctx.db
                    .scalar(QStringLiteral("SELECT server_id FROM channels WHERE id = ?"),
                            {peer->channelId})
                    .toString();
        }
    } catch (const ApiError &) {
    }
    if (peer->displayName.isEmpty())
        peer->displayName = grant.userId;
    Peer &added = *peer;
    refreshPermission(added);

    // Collected before the newcomer is added to the room, so the welcome lists only the others.
    // For the same reason the joined event below does not reach the newcomer.
    QJsonArray others;
    for (const Peer *other : m_rooms.value(grant.room))
        others.append(describe(*other));
    QJsonObject self = describe(added);
    self.insert(QStringLiteral("canSpeak"), added.canSpeak);
    send(socket, {{QStringLiteral("type"), QStringLiteral("welcome")},
                  {QStringLiteral("self"), self},
                  {QStringLiteral("participants"), others}});
    broadcast(grant.room, {{QStringLiteral("type"), QStringLiteral("joined")},
                           {QStringLiteral("participant"), describe(added)}});

    // The room list holds plain pointers to peers that m_peers owns; drop() removes both entries.
    m_rooms[grant.room].append(&added);
    m_peers.emplace(socket, std::move(peer));
    // The handlers capture the socket and look the peer up each time, so a message arriving after
    // a drop finds nothing instead of a destroyed Peer.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
        if (const auto it = m_peers.find(socket); it != m_peers.end())
            onText(*it->second, text);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray &message) {
                if (const auto it = m_peers.find(socket); it != m_peers.end())
                    onBinary(*it->second, message);
            });
    // A lost connection counts as leaving, hence true.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket, true); });
    if (!m_tick.isActive())
        m_tick.start();
    if (!m_probe.isActive())
        m_probe.start();
    // Gives the newcomer a ping at once instead of after a full interval. It probes everybody, so
    // the current loss window of the other peers ends early too.
    probe();
}

void VoiceRelay::onText(Peer &peer, const QString &text)
{
    peer.lastHeardAt = now();
    // Text that is not a JSON object becomes an empty one, whose empty type matches no branch.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("mic")) {
        const bool wasMuted = peer.muted();
        // A missing or non-boolean value reads as false and turns the microphone off.
        peer.micEnabled = message.value(QStringLiteral("enabled")).toBool();
        if (!peer.micEnabled)
            setSpeaking(peer, false);
        announceMute(peer, wasMuted);
    } else if (type == QStringLiteral("pong")) {
        // Only the latest ping counts, and clearing pingSentAt below keeps a repeated pong from
        // being measured again.
        if (static_cast<quint32>(message.value(QStringLiteral("id")).toDouble(-1)) == peer.pingId &&
            peer.pingSentAt > 0) {
            peer.roundTripMs = static_cast<int>(now() - peer.pingSentAt);
            peer.pingSentAt = 0;
        }
    } else if (type == QStringLiteral("leave")) {
        // Closing is enough: the disconnected signal leads to drop(), which does the rest.
        peer.socket->close(QWebSocketProtocol::CloseCodeNormal);
    }
}

void VoiceRelay::onBinary(Peer &peer, const QByteArray &message)
{
    const qint64 at = now();
    peer.lastHeardAt = at;
    const auto frame = readUpFrame(message);
    if (!frame)
        return;
    // Picks up permission changes that were not announced through speakPermissionChanged(). Tying
    // it to the interval keeps the database from being asked for each frame.
    if (at - peer.permissionCheckedAt >= m_timings.permissionRecheckMs)
        refreshPermission(peer);
    // The microphone state is enforced here as well: frames sent while it is off are counted as
    // refused and go to nobody.
    if (!peer.canSpeak || !peer.micEnabled) {
        ++m_refusedFrames;
        emit frameRefused(peer.userId);
        return;
    }
    peer.window.arrived(frame->sequence);
    if (frame->voiceActivity) {
        peer.lastVoiceAt = at;
        setSpeaking(peer, true);
    }
    // Built once, as the bytes are the same for each receiver.
    const QByteArray forwarded = downFrame(*frame, peer.sessionId);
    for (const Peer *other : m_rooms.value(peer.room)) {
        if (other != &peer)
            other->socket->sendBinaryMessage(forwarded);
    }
}

// Ends one connection; a socket that is no longer in m_peers is ignored, so a second call does no
// harm. With leaveRoster the user also leaves the room on the REST side, but only if that side
// still has them in this room: somebody who has already joined another one stays there.
void VoiceRelay::drop(QWebSocket *socket, bool leaveRoster)
{
    const auto it = m_peers.find(socket);
    if (it == m_peers.end())
        return;
    // Taken out of the map before anything is sent, so lookups no longer find the peer, while this
    // pointer keeps it alive for the events below.
    std::unique_ptr<Peer> peer = std::move(it->second);
    m_peers.erase(it);
    QList<Peer *> &members = m_rooms[peer->room];
    members.removeAll(peer.get());
    if (members.isEmpty())
        m_rooms.remove(peer->room);
    // Removes the relay's own handlers, so that closing the socket does not come back into drop().
    socket->disconnect(this);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // A socket that is already disconnected will not signal it again, so its deletion is scheduled
    // directly.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    else
        socket->close(QWebSocketProtocol::CloseCodeNormal);
    // The peer has left m_rooms by now, so only those who remain are told.
    broadcast(peer->room, {{QStringLiteral("type"), QStringLiteral("left")},
                           {QStringLiteral("sid"), peer->sessionId},
                           {QStringLiteral("userId"), peer->userId}});
    qCInfo(lcRelay) << "participant left a media room";
    // A dropped socket leaves the room for everyone, as the leave call does.
    if (leaveRoster && roomOf(m_ctx, peer->userId) == peer->room)
        leaveRoom(m_ctx, peer->userId);
    if (m_peers.empty()) {
        m_tick.stop();
        m_probe.stop();
    }
}

void VoiceRelay::participantLeft(const QString &room, const QString &userId)
{
    // Passes false because the leave was already made through the API. A user without a media
    // connection needs nothing.
    if (Peer *peer = find(room, userId))
        drop(peer->socket, false);
}

void VoiceRelay::speakPermissionChanged(const QString &serverId, const QString &userId)
{
    for (auto &[socket, peer] : m_peers) {
        if (peer->userId == userId && peer->serverId == serverId)
            refreshPermission(*peer);
    }
}

void VoiceRelay::refreshPermission(Peer &peer)
{
    // Conversation calls have no channel permissions, so everyone in one may speak.
    bool canSpeak = true;
    if (!peer.channelId.isEmpty()) {
        try {
            canSpeak =
                m_ctx.permissions.hasChannel(peer.channelId, peer.userId,
                                             QStringLiteral("Speak")) &&
                !m_ctx.db
                     .scalar(
                         QStringLiteral(
                             "SELECT is_muted FROM members WHERE server_id = ? AND user_id = ?"),
                         {peer.serverId, peer.userId})
                     .toBool();
        } catch (const ApiError &) {
            // When the permission cannot be read the peer is silenced; a later check can restore
            // it.
            canSpeak = false;
        }
    }
    // Stamped after a failure or an unchanged result too, so the next check by onBinary() waits
    // the full interval.
    peer.permissionCheckedAt = now();
    if (canSpeak == peer.canSpeak)
        return;
    const bool wasMuted = peer.muted();
    peer.canSpeak = canSpeak;
    // Speaking ends before the mute is announced, so the room does not see a muted participant
    // still speaking.
    if (!canSpeak)
        setSpeaking(peer, false);
    if (!peer.socket || !m_peers.contains(peer.socket))
        return; // still joining: the welcome carries it
    send(peer.socket, {{QStringLiteral("type"), QStringLiteral("permission")},
                       {QStringLiteral("canSpeak"), canSpeak}});
    announceMute(peer, wasMuted);
}

void VoiceRelay::setSpeaking(Peer &peer, bool speaking)
{
    // onBinary() calls this for each voiced frame; only a change gets past here, so a long
    // sentence causes one event.
    if (peer.speaking == speaking)
        return;
    peer.speaking = speaking;
    // A peer still joining is unknown to the room and must not be announced yet.
    if (m_peers.contains(peer.socket))
        broadcast(peer.room, {{QStringLiteral("type"), QStringLiteral("speaking")},
                              {QStringLiteral("sid"), peer.sessionId},
                              {QStringLiteral("userId"), peer.userId},
                              {QStringLiteral("speaking"), speaking}});
}

void VoiceRelay::announceMute(Peer &peer, bool wasMuted)
{
    // Being allowed to speak while the microphone is off changes nothing for the others: muted()
    // is true before and after.
    if (peer.muted() == wasMuted)
        return;
    broadcast(peer.room, {{QStringLiteral("type"), QStringLiteral("mute")},
                          {QStringLiteral("sid"), peer.sessionId},
                          {QStringLiteral("userId"), peer.userId},
                          {QStringLiteral("muted"), peer.muted()}});
}

void VoiceRelay::tick()
{
    const qint64 at = now();
    for (auto &[socket, peer] : m_peers) {
        // With a hold of 300 ms and the last voiced frame at 1000, the mark ends at the first tick
        // from 1300 on. Short pauses between words therefore do not make it flicker.
        if (peer->speaking && at - peer->lastVoiceAt >= m_timings.speakingHoldMs)
            setSpeaking(*peer, false);
    }
}

void VoiceRelay::probe()
{
    const qint64 at = now();
    for (auto &[socket, peer] : m_peers) {
        // Read before the reset below, which starts the next window. A window without frames has a
        // loss of 0, so a muted participant is judged by round trip and silence alone.
        const QString quality =
            linkQuality(peer->window.lossRatio(), peer->roundTripMs, at - peer->lastHeardAt);
        peer->window.reset();
        if (quality != peer->quality) {
            peer->quality = quality;
            broadcast(peer->room, {{QStringLiteral("type"), QStringLiteral("quality")},
                                   {QStringLiteral("sid"), peer->sessionId},
                                   {QStringLiteral("userId"), peer->userId},
                                   {QStringLiteral("quality"), quality}});
        }
        // A new id retires an unanswered ping. roundTripMs keeps its last value then, and a peer
        // that stops answering shows up through its silence instead.
        peer->pingId += 1;
        peer->pingSentAt = at;
        send(socket, {{QStringLiteral("type"), QStringLiteral("ping")},
                      {QStringLiteral("id"), static_cast<double>(peer->pingId)}});
    }
}

void VoiceRelay::broadcast(const QString &room, const QJsonObject &event)
{
    // Serialized once for the whole room.
    const QString text = QString::fromUtf8(compact(event));
    // value() gives an empty list for an unknown room and, unlike the [] operator, adds no entry
    // for it.
    for (const Peer *peer : m_rooms.value(room))
        peer->socket->sendTextMessage(text);
}

QJsonObject VoiceRelay::describe(const Peer &peer) const
{
    return {{QStringLiteral("sid"), peer.sessionId},
            {QStringLiteral("userId"), peer.userId},
            {QStringLiteral("displayName"), peer.displayName},
            {QStringLiteral("muted"), peer.muted()},
            {QStringLiteral("speaking"), peer.speaking},
            {QStringLiteral("quality"), peer.quality}};
}

VoiceRelay::Peer *VoiceRelay::find(const QString &room, const QString &userId) const
{
    // attach() drops an earlier connection of the same user in the room, so the first match is the
    // only one.
    for (Peer *peer : m_rooms.value(room)) {
        if (peer->userId == userId)
            return peer;
    }
    return nullptr;
}

int VoiceRelay::participantCount(const QString &room) const
{
    // Counts media connections, not the members the REST side has in the room.
    return static_cast<int>(m_rooms.value(room).size());
}

} // namespace corvane::service::voice
