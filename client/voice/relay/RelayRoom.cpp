#include "voice/relay/RelayRoom.h"

#include "voice/codec/AudioFormat.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QtEndian>

namespace corvane::voice {

Q_LOGGING_CATEGORY(lcRelayRoom, "corvane.voice")

namespace {

constexpr quint8 audioKind = 0x01;
constexpr quint8 voiceActivityFlag = 0x01;
constexpr qsizetype upHeaderSize = 8;
constexpr qsizetype downHeaderSize = 10;

RoomParticipant participantFrom(const QJsonObject &json)
{
    RoomParticipant participant;
    participant.sessionId = static_cast<quint16>(json.value(QStringLiteral("sid")).toInt());
    participant.userId = json.value(QStringLiteral("userId")).toString();
    participant.displayName = json.value(QStringLiteral("displayName")).toString();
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
    m_outgoing.reserve(upHeaderSize + maxOpusPacketBytes);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        onEvent(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this, &RelayRoom::onFrame);
    connect(&m_socket, &QWebSocket::disconnected, this, &RelayRoom::onSocketGone);
}

RelayRoom::~RelayRoom()
{
    m_socket.disconnect(this);
    m_socket.abort();
}

void RelayRoom::connectToRoom(const QUrl &url, const QString &token)
{
    if (m_isUrlAllowed && !m_isUrlAllowed(url)) {
        qCWarning(lcRelayRoom) << "media address refused by the network policy";
        QMetaObject::invokeMethod(
            this, [this] { emit connectFailed(QStringLiteral("address not allowed")); },
            Qt::QueuedConnection);
        return;
    }
    QUrl address(url);
    QUrlQuery query(address);
    query.removeAllQueryItems(QStringLiteral("access_token"));
    query.addQueryItem(QStringLiteral("access_token"), token);
    address.setQuery(query);
    m_leaving = false;
    m_socket.open(address);
}

void RelayRoom::disconnectFromRoom()
{
    m_leaving = true;
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.sendTextMessage(QStringLiteral(R"({"type":"leave"})"));
    m_socket.close();
    m_connected = false;
    m_remotes.clear();
}

void RelayRoom::setMicrophoneEnabled(bool enabled)
{
    if (m_local.microphoneEnabled == enabled)
        return;
    m_local.microphoneEnabled = enabled;
    if (!enabled)
        m_local.speaking = false;
    if (m_connected)
        m_socket.sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("mic")},
                                      {QStringLiteral("enabled"), enabled}})
                .toJson(QJsonDocument::Compact)));
}

void RelayRoom::publishAudio(QByteArrayView packet, bool voiceActivity)
{
    // The sequence and the clock run on while muted, so a listener sees the pause as time.
    const quint16 sequence = m_sequence++;
    const quint32 timestamp = m_timestamp;
    m_timestamp += packetSamples;
    if (!m_connected || !m_local.microphoneEnabled || packet.isEmpty() ||
        packet.size() > maxOpusPacketBytes)
        return;
    m_outgoing.resize(upHeaderSize + packet.size());
    auto *bytes = reinterpret_cast<uchar *>(m_outgoing.data());
    bytes[0] = audioKind;
    bytes[1] = voiceActivity ? voiceActivityFlag : 0;
    qToBigEndian<quint16>(sequence, bytes + 2);
    qToBigEndian<quint32>(timestamp, bytes + 4);
    std::copy(packet.begin(), packet.end(), m_outgoing.begin() + upHeaderSize);
    m_socket.sendBinaryMessage(m_outgoing);
}

void RelayRoom::setParticipantVolume(const QString &userId, double volume)
{
    volume = std::clamp(volume, 0.0, 2.0);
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
    if (type == QStringLiteral("ping")) {
        m_socket.sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("pong")},
                                      {QStringLiteral("id"), event.value(QStringLiteral("id"))}})
                .toJson(QJsonDocument::Compact)));
    } else if (type == QStringLiteral("welcome")) {
        const QJsonObject self = event.value(QStringLiteral("self")).toObject();
        const bool wanted = m_local.microphoneEnabled;
        m_local = participantFrom(self);
        m_canSpeak = self.value(QStringLiteral("canSpeak")).toBool();
        m_remotes.clear();
        for (const QJsonValue &value : event.value(QStringLiteral("participants")).toArray()) {
            const RoomParticipant participant = participantFrom(value.toObject());
            m_remotes.insert(participant.sessionId, participant);
        }
        m_connected = true;
        // The relay starts every microphone off; one enabled before the welcome is asked for.
        if (wanted)
            setMicrophoneEnabled(true);
        emit connected();
    } else if (type == QStringLiteral("joined")) {
        const RoomParticipant participant =
            participantFrom(event.value(QStringLiteral("participant")).toObject());
        m_remotes.insert(participant.sessionId, participant);
        emit participantConnected(participant);
        if (m_volumes.contains(participant.userId))
            emit participantVolumeChanged(participant.sessionId,
                                          m_volumes.value(participant.userId));
    } else if (type == QStringLiteral("left")) {
        const auto sessionId = static_cast<quint16>(event.value(QStringLiteral("sid")).toInt());
        if (const auto it = m_remotes.find(sessionId); it != m_remotes.end()) {
            const RoomParticipant gone = *it;
            m_remotes.erase(it);
            emit participantDisconnected(gone);
        }
    } else if (type == QStringLiteral("permission")) {
        m_canSpeak = event.value(QStringLiteral("canSpeak")).toBool();
        emit speakPermissionChanged(m_canSpeak);
    } else if (RoomParticipant *participant = participantFor(event)) {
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

void RelayRoom::onFrame(const QByteArray &frame)
{
    if (m_leaving)
        return;
    if (frame.size() <= downHeaderSize || static_cast<quint8>(frame[0]) != audioKind)
        return;
    const auto *bytes = reinterpret_cast<const uchar *>(frame.constData());
    emit audioReceived(qFromBigEndian<quint16>(bytes + 2), qFromBigEndian<quint16>(bytes + 4),
                       qFromBigEndian<quint32>(bytes + 6), frame.sliced(downHeaderSize));
}

void RelayRoom::onSocketGone()
{
    const bool wasConnected = m_connected;
    m_connected = false;
    m_remotes.clear();
    if (m_leaving)
        return;
    if (wasConnected) {
        qCInfo(lcRelayRoom) << "media connection lost";
        emit disconnected();
    } else {
        emit connectFailed(m_socket.closeReason().isEmpty() ? m_socket.errorString()
                                                            : m_socket.closeReason());
    }
}

} // namespace corvane::voice
