/*
 * Runs a room over the relay: it keeps the local and remote participants in step with the relay's
 * events and sends the microphone's packets. The socket lives in a RelayLink on a network thread
 * of its own, so calls to it are posted there and its signals come back queued. Being connected
 * starts with the relay's welcome, not with the open socket. Packets skip that queue and go
 * through the link's ring; `m_sending` tells publishAudio() whether they may leave.
 */
#include "voice/relay/RelayRoom.h"

#include "voice/codec/AudioFormat.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QtEndian>

namespace corvane::voice {

Q_LOGGING_CATEGORY(lcRelayRoom, "corvane.voice")

namespace {

RoomParticipant participantFrom(const QJsonObject &json)
{
    RoomParticipant participant;
    participant.sessionId = static_cast<quint16>(json.value(QStringLiteral("sid")).toInt());
    participant.userId = json.value(QStringLiteral("userId")).toString();
    participant.displayName = json.value(QStringLiteral("displayName")).toString();
    // A missing "muted" counts as muted, so the microphone shows as off until the relay says
    // otherwise.
    participant.microphoneEnabled = !json.value(QStringLiteral("muted")).toBool(true);
    participant.speaking = json.value(QStringLiteral("speaking")).toBool();
    participant.connectionQuality =
        json.value(QStringLiteral("quality")).toString(QStringLiteral("unknown"));
    return participant;
}

} // namespace

RelayRoom::RelayRoom(std::function<bool(const QUrl &)> isUrlAllowed, QObject *parent)
    : MediaRoom(parent)
    , m_isUrlAllowed(std::move(isUrlAllowed))
{
    m_network.setObjectName(QStringLiteral("voice network"));
    m_network.start(QThread::HighPriority);
    // Made without a parent, as an object with one can't be moved to another thread.
    m_link = new RelayLink;
    m_link->moveToThread(&m_network);
    // Blocks until the socket and the wake exist, so the calls that follow find them ready.
    QMetaObject::invokeMethod(m_link, &RelayLink::setUp, Qt::BlockingQueuedConnection);
    connect(m_link, &RelayLink::eventReceived, this, &RelayRoom::onEvent);
    connect(m_link, &RelayLink::closed, this, &RelayRoom::onSocketGone);
}

RelayRoom::~RelayRoom()
{
    // Events already on their way must not reach a room being destroyed.
    m_link->disconnect(this);
    // The socket has to be deleted on its own thread, while that thread's event loop still runs;
    // hence before quit(). Calls posted earlier, such as a leave, run first.
    QMetaObject::invokeMethod(
        m_link, [link = m_link] { delete link; }, Qt::BlockingQueuedConnection);
    m_network.quit();
    m_network.wait();
}

void RelayRoom::connectToRoom(const QUrl &url, const QString &token)
{
    if (m_isUrlAllowed && !m_isUrlAllowed(url)) {
        qCWarning(lcRelayRoom) << "media address refused by the network policy";
        // Queued so the failure arrives after this call has returned, as a socket's failure does.
        QMetaObject::invokeMethod(
            this, [this] { emit connectFailed(QStringLiteral("address not allowed")); },
            Qt::QueuedConnection);
        return;
    }
    QUrl address(url);
    QUrlQuery query(address);
    // Drops a token already in the address, so that just the new one is sent.
    query.removeAllQueryItems(QStringLiteral("access_token"));
    query.addQueryItem(QStringLiteral("access_token"), token);
    address.setQuery(query);
    m_leaving = false;
    QMetaObject::invokeMethod(m_link, [link = m_link, address] { link->open(address); });
}

void RelayRoom::disconnectFromRoom()
{
    // Set first: events and the socket's close that are still queued are then ignored, and a
    // wanted leave isn't reported as a lost connection.
    m_leaving = true;
    m_connected = false;
    m_remotes.clear();
    // Must follow the change of `m_connected`, which it reads.
    updateSending();
    QMetaObject::invokeMethod(m_link, [link = m_link] { link->close(true); });
}

void RelayRoom::setMicrophoneEnabled(bool enabled)
{
    if (m_local.microphoneEnabled == enabled)
        return;
    m_local.microphoneEnabled = enabled;
    if (!enabled)
        m_local.speaking = false;
    updateSending();
    // Before the welcome the wish is just kept in `m_local`; onEvent() asks for it then.
    if (m_connected)
        sendEvent({{QStringLiteral("type"), QStringLiteral("mic")},
                   {QStringLiteral("enabled"), enabled}});
}

void RelayRoom::sendEvent(const QJsonObject &event)
{
    const QString text = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    QMetaObject::invokeMethod(m_link, [link = m_link, text] { link->sendText(text); });
}

void RelayRoom::updateSending()
{
    // Relaxed order is enough, as the flag guards no other data; a packet built during the change
    // may go either way.
    m_sending.store(m_connected && m_local.microphoneEnabled, std::memory_order_relaxed);
}

void RelayRoom::publishAudio(QByteArrayView packet, bool voiceActivity)
{
    // The sequence and the clock run on while muted, so a listener sees the pause as time.
    const quint16 sequence = m_sequence++;
    const quint32 timestamp = m_timestamp;
    // Fifty muted packets of 960 samples move the sequence by 50 and the clock by 48000, one
    // second. The sequence wraps from 65535 to 0, which JitterBuffer still takes as one step
    // ahead.
    m_timestamp += packetSamples;
    if (!m_sending.load(std::memory_order_relaxed) || packet.isEmpty() ||
        packet.size() > maxOpusPacketBytes)
        return;
    // Kind, flags, 16-bit sequence and 32-bit timestamp: 1 + 1 + 2 + 4 bytes fill the 8-byte
    // header.
    auto *bytes = reinterpret_cast<uchar *>(m_frame.bytes.data());
    bytes[0] = relayAudioKind;
    bytes[1] = voiceActivity ? relayVoiceActivityFlag : 0;
    qToBigEndian<quint16>(sequence, bytes + 2);
    qToBigEndian<quint32>(timestamp, bytes + 4);
    std::copy(packet.begin(), packet.end(), m_frame.bytes.begin() + relayUpHeaderSize);
    m_frame.size = static_cast<int>(relayUpHeaderSize + packet.size());
    // A full ring means the network thread is stuck; the packet is dropped like a lost one.
    if (m_link->outgoing().push(m_frame))
        m_link->wakeForFrames();
}

void RelayRoom::setAudioReceiver(AudioReceiver *receiver)
{
    // Blocks until the network thread has switched, so the previous receiver gets no more audio
    // once this returns. Calling it on the network thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_link, [link = m_link, receiver] { link->setReceiver(receiver); },
        Qt::BlockingQueuedConnection);
}

void RelayRoom::setParticipantVolume(const QString &userId, double volume)
{
    volume = std::clamp(volume, 0.0, 2.0);
    // Kept by user, not by session, so the volume holds when someone leaves and rejoins, and can
    // be set before they join. A user with two sessions gets the signal for each.
    m_volumes.insert(userId, volume);
    for (const RoomParticipant &participant : std::as_const(m_remotes)) {
        if (participant.userId == userId)
            emit participantVolumeChanged(participant.sessionId, volume);
    }
}

double RelayRoom::participantVolume(const QString &userId) const
{
    return m_volumes.value(userId, 1.0);
}

RoomParticipant *RelayRoom::participantFor(const QJsonObject &event)
{
    // The pointer returned leads into `m_local` or `m_remotes` and is good only until the map
    // changes.
    const auto sessionId = static_cast<quint16>(event.value(QStringLiteral("sid")).toInt());
    if (sessionId == m_local.sessionId)
        return &m_local;
    const auto it = m_remotes.find(sessionId);
    return it == m_remotes.end() ? nullptr : &*it;
}

void RelayRoom::onEvent(const QJsonObject &event)
{
    if (m_leaving)
        return;
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("welcome")) {
        const QJsonObject self = event.value(QStringLiteral("self")).toObject();
        // Read before `m_local` is replaced by the relay's view, which would lose the wish.
        const bool wanted = m_local.microphoneEnabled;
        m_local = participantFrom(self);
        m_canSpeak = self.value(QStringLiteral("canSpeak")).toBool();
        // The welcome carries the full list, so entries from an earlier connection must not
        // remain.
        m_remotes.clear();
        for (const QJsonValue &value : event.value(QStringLiteral("participants")).toArray()) {
            const RoomParticipant participant = participantFrom(value.toObject());
            m_remotes.insert(participant.sessionId, participant);
        }
        m_connected = true;
        updateSending();
        // The relay starts every microphone off; one enabled before the welcome is asked for.
        if (wanted)
            setMicrophoneEnabled(true);
        emit connected();
    } else if (type == QStringLiteral("joined")) {
        const RoomParticipant participant =
            participantFrom(event.value(QStringLiteral("participant")).toObject());
        m_remotes.insert(participant.sessionId, participant);
        emit participantConnected(participant);
        // Comes after participantConnected, so a listener that adds its source there has one to
        // apply the volume to.
        if (m_volumes.contains(participant.userId))
            emit participantVolumeChanged(participant.sessionId,
                                          m_volumes.value(participant.userId));
    } else if (type == QStringLiteral("left")) {
        const auto sessionId = static_cast<quint16>(event.value(QStringLiteral("sid")).toInt());
        if (const auto it = m_remotes.find(sessionId); it != m_remotes.end()) {
            // Copied because the erase destroys the entry the signal still needs.
            const RoomParticipant gone = *it;
            m_remotes.erase(it);
            emit participantDisconnected(gone);
        }
    } else if (type == QStringLiteral("permission")) {
        m_canSpeak = event.value(QStringLiteral("canSpeak")).toBool();
        emit speakPermissionChanged(m_canSpeak);
    } else if (RoomParticipant *participant = participantFor(event)) {
        // The local microphone follows setMicrophoneEnabled() alone; a "mute" about ourselves
        // falls through to the return and raises no signal.
        if (type == QStringLiteral("mute") && participant != &m_local)
            participant->microphoneEnabled = !event.value(QStringLiteral("muted")).toBool();
        else if (type == QStringLiteral("speaking"))
            participant->speaking = event.value(QStringLiteral("speaking")).toBool();
        else if (type == QStringLiteral("quality"))
            participant->connectionQuality = event.value(QStringLiteral("quality")).toString();
        else
            return;
        emit participantChanged(*participant);
    }
}

void RelayRoom::onSocketGone(const QString &reason)
{
    // Saved before the reset, as it decides the signal below: a socket that closes before the
    // welcome is a failed connect, one that closes after it a lost connection.
    const bool wasConnected = m_connected;
    m_connected = false;
    m_remotes.clear();
    updateSending();
    if (m_leaving)
        return;
    if (wasConnected) {
        qCInfo(lcRelayRoom) << "media connection lost";
        emit disconnected();
    } else {
        emit connectFailed(reason);
    }
}

} // namespace corvane::voice
