#pragma once

#include "voice/relay/RelayLink.h"
#include "voice/room/MediaRoom.h"

#include <QHash>
#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <functional>

namespace corvane::voice {

// The media room over the local service's relay: one WebSocket carrying Opus frames both ways
// and the room's events as JSON (docs/voice-relay.md). The socket lives on a network thread of
// the room's own (`RelayLink`); the room's state lives here, on the GUI thread.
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
    void setAudioReceiver(AudioReceiver *receiver) override;
    void setParticipantVolume(const QString &userId, double volume) override;
    double participantVolume(const QString &userId) const override;

private:
    void onEvent(const QJsonObject &event);
    void onSocketGone(const QString &reason);
    RoomParticipant *participantFor(const QJsonObject &event);
    void sendEvent(const QJsonObject &event);
    // Whether published packets go out: connected, with the microphone on.
    void updateSending();

    std::function<bool(const QUrl &)> m_isUrlAllowed;
    QThread m_network;
    RelayLink *m_link = nullptr;
    std::atomic<bool> m_sending{false};
    bool m_connected = false;
    bool m_leaving = false;
    bool m_canSpeak = false;
    RoomParticipant m_local;
    QHash<quint16, RoomParticipant> m_remotes;
    QHash<QString, double> m_volumes;
    // The publishing thread's alone.
    quint16 m_sequence = 0;
    quint32 m_timestamp = 0;
    RelayFrame m_frame;
};

} // namespace corvane::voice
