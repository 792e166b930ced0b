#pragma once

#include "voice/room/MediaRoom.h"

#include <QHash>
#include <QJsonObject>
#include <QWebSocket>

#include <functional>

namespace corvane::voice {

// The media room over the local service's relay: one WebSocket carrying Opus frames both ways
// and the room's events as JSON (docs/voice-relay.md).
class RelayRoom final : public MediaRoom
{
    Q_OBJECT
public:
    // `isUrlAllowed` is the network policy; a refused address fails the connection at once.
    explicit RelayRoom(std::function<bool(const QUrl &)> isUrlAllowed = {},
                       QObject *parent = nullptr);
    ~RelayRoom() override;

    void connectToRoom(const QUrl &url, const QString &token) override;
    void disconnectFromRoom() override;
    bool isConnected() const override { return m_connected; }
    RoomParticipant localParticipant() const override { return m_local; }
    QList<RoomParticipant> remoteParticipants() const override { return m_remotes.values(); }
    bool canSpeak() const override { return m_canSpeak; }
    void setMicrophoneEnabled(bool enabled) override;
    void publishAudio(QByteArrayView packet, bool voiceActivity) override;
    void setParticipantVolume(const QString &userId, double volume) override;
    double participantVolume(const QString &userId) const override;

private:
    void onEvent(const QJsonObject &event);
    void onFrame(const QByteArray &frame);
    void onSocketGone();
    RoomParticipant *participantFor(const QJsonObject &event);

    std::function<bool(const QUrl &)> m_isUrlAllowed;
    QWebSocket m_socket;
    bool m_connected = false;
    bool m_leaving = false;
    bool m_canSpeak = false;
    RoomParticipant m_local;
    QHash<quint16, RoomParticipant> m_remotes;
    QHash<QString, double> m_volumes;
    quint16 m_sequence = 0;
    quint32 m_timestamp = 0;
    QByteArray m_outgoing;
};

} // namespace corvane::voice
