/*
 * Keeps the whole voice picture as one plain value, VoiceState, with VoiceStore as the Store over
 * it and methods that name the changes. The room, its participants and the screen shares sit
 * beside local switches such as mute, deafen and push to talk. People are held in separate
 * collections: one list for the joined room, and two maps keyed by channel id and by conversation
 * id. ParticipantPatch carries partial edits to a person, while the state structs compare member
 * by member.
 */
#pragma once

#include "records/VoiceRecords.h"
#include "stores/Store.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

namespace corvane {

// A published screen share. The tracks are owned by the media room; the store only names them.
struct ScreenShare
{
    QString userId;
    QString displayName;
    QString label;
    QString surfaceLabel;
    bool isLocal = false;
    QObject *videoTrack = nullptr;
    QObject *audioTrack = nullptr;

    // The track pointers compare by address, so a share whose track object was replaced is unequal
    // even when all its texts match.
    friend bool operator==(const ScreenShare &, const ScreenShare &) = default;
};

struct ScreenSharePreferences
{
    QString resolution = QStringLiteral("1080p");
    int frameRate = 30;
    bool includeAudio = false;
    QString contentHint = QStringLiteral("text");

    friend bool operator==(const ScreenSharePreferences &,
                           const ScreenSharePreferences &) = default;
};

// Changes to a participant; absent members keep the old value.
struct ParticipantPatch
{
    std::optional<QString> displayName;
    // Two optionals tell three cases apart: an empty outer one keeps the picture, an outer one
    // holding an empty inner one removes it, and an inner text replaces it. Assigning plain
    // std::nullopt gives the first case; the second needs an empty std::optional<QString>.
    std::optional<std::optional<QString>> avatarUrl;
    std::optional<bool> isMuted;
    std::optional<bool> isSpeaking;
    std::optional<bool> isScreenSharing;
    std::optional<std::optional<QString>> screenShareLabel;
};

struct VoiceState
{
    std::optional<QString> activeScope; // "channel" or "conversation" while in a room
    std::optional<QString> activeChannelId;
    std::optional<QString> activeConversationId;
    // A raw pointer does not turn null when the room is destroyed, so the owner has to clear it
    // here.
    QObject *room = nullptr; // owned by the voice service
    QList<VoiceParticipant> participants;
    QHash<QString, QList<VoiceParticipant>> channelParticipants;
    QHash<QString, QList<VoiceParticipant>> conversationParticipants;
    bool isMuted = false;
    bool isServerMuted = false;
    bool canPublishMicrophone = false;
    bool canShareScreen = false;
    bool manualMutePreference = false;
    bool pushToTalkPressed = false;
    bool isDeafened = false;
    bool connecting = false;
    QString connectionQuality = QStringLiteral("unknown");
    QList<ScreenShare> screenShares;
    std::optional<QString> activeScreenShareUserId;
    bool screenShareStarting = false;
    bool screenShareModalOpen = false;
    ScreenSharePreferences screenSharePreferences;

    // Entry order in the two maps does not matter, but the order inside each participant list
    // does. A new field joins the comparison by itself, and its type must be comparable or this
    // operator is deleted.
    friend bool operator==(const VoiceState &, const VoiceState &) = default;
};

// The voice room the user is in and who is in each voice channel and conversation call.
class VoiceStore : public Store<VoiceState>
{
public:
    VoiceStore() = default;

    void setRoom(QObject *room);
    void setActiveChannel(const std::optional<QString> &channelId);
    void setActiveConversation(const std::optional<QString> &conversationId);
    void setParticipants(const QList<VoiceParticipant> &participants);
    // The ids come beside the map so that a channel can be named even when the map has no entry
    // for it.
    void setChannelParticipantsSnapshot(const QStringList &channelIds,
                                        const QHash<QString, QList<VoiceParticipant>> &byChannel);
    void setConversationParticipantsSnapshot(
        const QStringList &conversationIds,
        const QHash<QString, QList<VoiceParticipant>> &byConversation);
    void updateUserProfile(const QString &userId, const ParticipantPatch &patch);
    void updateParticipant(const QString &userId, const ParticipantPatch &patch);
    void addParticipant(const VoiceParticipant &participant);
    void removeParticipant(const QString &userId);
    void upsertChannelParticipant(const QString &channelId, const VoiceParticipant &participant);
    void upsertConversationParticipant(const QString &conversationId,
                                       const VoiceParticipant &participant);
    void removeChannelParticipant(const QString &channelId, const QString &userId);
    void removeConversationParticipant(const QString &conversationId, const QString &userId);
    void setMuted(bool value);
    void setServerMuted(bool value);
    void setManualMutePreference(bool value);
    void setPushToTalkPressed(bool value);
    void setDeafened(bool value);
    void setConnecting(bool value);
    void setConnectionQuality(const QString &value);
    void setActiveScreenShare(const std::optional<QString> &userId);
    void setScreenShareStarting(bool value);
    void setScreenShareModalOpen(bool value);
    void setScreenSharePreferences(const ScreenSharePreferences &value);
    void setSessionPublishCapabilities(bool canPublishMicrophone, bool canShareScreen);
    void setScreenShares(const QList<ScreenShare> &shares);
    void resetConnection();
    void resetAll();
};

} // namespace corvane
