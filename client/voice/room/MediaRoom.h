#pragma once

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace corvane::voice {

// A participant as the media room knows it. `sessionId` tells the audio of one connection from
// another's, `userId` names the person.
struct RoomParticipant
{
    quint16 sessionId = 0;
    QString userId;
    QString displayName;
    bool microphoneEnabled = false;
    bool speaking = false;
    QString connectionQuality = QStringLiteral("unknown");

    friend bool operator==(const RoomParticipant &, const RoomParticipant &) = default;
};

// Where a room hands the audio it receives. Called on the room's network thread, never the GUI
// thread, so that a busy interface delays no packet: it only hands the packet on.
class AudioReceiver
{
public:
    virtual ~AudioReceiver() = default;
    virtual void receiveAudio(quint16 sessionId, quint16 sequence, quint32 timestamp,
                              QByteArrayView packet) = 0;
};

// One voice room as the voice session uses it: connect with the join answer's address and
// token, the participants and their changes, the local microphone's state and packets, each
// remote participant's playback volume and the link's quality. The relay of the local service
// is one implementation; another media server can be another.
class MediaRoom : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Ends in `connected` or `connectFailed`.
    virtual void connectToRoom(const QUrl &url, const QString &token) = 0;
    // A leave: ends the connection without `disconnected`.
    virtual void disconnectFromRoom() = 0;
    virtual bool isConnected() const = 0;

    virtual RoomParticipant localParticipant() const = 0;
    virtual QList<RoomParticipant> remoteParticipants() const = 0;
    // Whether the room lets the local participant be heard (permission, server mute).
    virtual bool canSpeak() const = 0;

    virtual void setMicrophoneEnabled(bool enabled) = 0;
    // One 20 ms Opus packet of the microphone; dropped while the microphone is off. Called from
    // one thread at a time, the audio engine's own: it neither blocks nor allocates.
    virtual void publishAudio(QByteArrayView packet, bool voiceActivity) = 0;
    // Where the remote participants' packets go from now on (none: dropped). Once this returns
    // the previous receiver is called no more.
    virtual void setAudioReceiver(AudioReceiver *receiver) = 0;

    // 0 to 2.0; 1.0 for anyone never set.
    virtual void setParticipantVolume(const QString &userId, double volume) = 0;
    virtual double participantVolume(const QString &userId) const = 0;

signals:
    void connected();
    void connectFailed(const QString &reason);
    // The connection ended without a leave.
    void disconnected();
    void participantConnected(const corvane::voice::RoomParticipant &participant);
    void participantDisconnected(const corvane::voice::RoomParticipant &participant);
    // Microphone, speaking or quality of a participant, the local one included.
    void participantChanged(const corvane::voice::RoomParticipant &participant);
    void speakPermissionChanged(bool canSpeak);
    void participantVolumeChanged(quint16 sessionId, double volume);
};

} // namespace corvane::voice
