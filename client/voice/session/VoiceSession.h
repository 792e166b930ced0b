#pragma once

#include "api/ApiResult.h"
#include "api/CatalogueRecords.h"
#include "stores/Store.h"
#include "voice/session/VoiceResume.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {
class SessionStorage;
struct Stores;
namespace api {
struct Catalogue;
}
} // namespace corvane

namespace corvane::voice {

class AudioEngine;
class MediaRoom;
struct RoomParticipant;

// The one voice room of an interface instance: joins and leaves through the REST side, connects
// the media room, keeps the voice store equal to it, applies the microphone rule (deafen,
// manual mute, server mute, push-to-talk), sets each participant's volume from the settings and
// remembers the room for a reload. Going with its instance (a reload) drops the connection
// without a leave, so the next instance rejoins.
class VoiceSession : public QObject
{
    Q_OBJECT
public:
    struct Collaborators
    {
        Stores &stores;
        api::Catalogue &catalogue;
        SessionStorage &sessionStorage;
        std::function<QString(const QString &key)> translate;
        std::function<std::unique_ptr<MediaRoom>()> makeRoom; // the relay room when empty
        AudioEngine *audio = nullptr; // none: the room is joined without sound
    };

    explicit VoiceSession(Collaborators collaborators, QObject *parent = nullptr);
    ~VoiceSession() override;

    // True once connected.
    QFuture<bool> joinVoiceChannel(const QString &channelId);
    QFuture<bool> joinConversationVoice(const QString &conversationId);
    // Ends when the service has answered the leave request (or at once with no room).
    QFuture<void> leaveActiveVoiceSession();
    void toggleDeafen();
    void toggleMicrophoneMute();
    void applyPushToTalkState(bool pressed);
    void syncServerVoiceMuteState(const QString &serverId, bool muted);
    QFuture<api::ApiStatus> pingConversationVoice(const QString &conversationId);
    void refreshConversationVoiceParticipants(const QString &conversationId);
    std::optional<VoiceResumeRecord> readResume() const;

    MediaRoom *room() const { return m_room.get(); }
    bool isMicrophoneEnabled() const { return m_appliedMicrophone.value_or(false); }

signals:
    void microphoneEnabledChanged(bool enabled);

private:
    enum class Scope
    {
        Channel,
        Conversation
    };
    QFuture<bool> join(Scope scope, const QString &roomId);
    void connectRoom(Scope scope, const QString &roomId, const api::VoiceJoinAnswer &answer,
                     const std::shared_ptr<QPromise<bool>> &promise);
    void onConnected(Scope scope, const QString &roomId);
    void failJoin(Scope scope, const QString &roomId);
    void wireRoom();
    void dropRoom();
    void resetMicrophoneFlags();
    void syncMicrophone();
    bool serverMuted() const;
    std::optional<QString> owningServerOf(const QString &channelId) const;
    double playbackVolumeOf(const QString &userId) const;
    void applyVolumes();
    void applyAudioSettings();
    VoiceParticipant recordOf(const RoomParticipant &participant) const;
    void onParticipantChanged(const RoomParticipant &participant);
    void toast(const QString &type, const QString &key);

    Collaborators m_c;
    std::unique_ptr<MediaRoom> m_room;
    bool m_microphonePublished = false;
    std::optional<bool> m_appliedMicrophone;
    bool m_manualMute = false;
    bool m_pushToTalkPressed = false;
    quint64 m_joinGeneration = 0;
    Subscription m_settingsWatch;
};

} // namespace corvane::voice
