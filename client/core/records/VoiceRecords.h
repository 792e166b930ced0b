#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Records of voice rooms. Parsing rules as in UserRecords.h.

namespace corvane {

// Someone in a voice room. Required: `userId`. A participant read from a REST answer or a
// hub snapshot carries only who it is: the state fields start false and the label none, and
// the media room fills them in for the room the user is in.
struct VoiceParticipant
{
    QString userId;
    QString displayName;
    std::optional<QString> avatarUrl;
    bool isMuted = false;
    bool isSpeaking = false;
    bool isScreenSharing = false;
    std::optional<QString> screenShareLabel;

    static std::optional<VoiceParticipant> fromJson(const QJsonValue &value,
                                                    QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const VoiceParticipant &, const VoiceParticipant &) = default;
};

// Who is in one voice channel, as the server's voice-state answer lists it.
// Required: `channelId`.
struct VoiceChannelState
{
    QString channelId;
    QList<VoiceParticipant> participants;

    static std::optional<VoiceChannelState> fromJson(const QJsonValue &value,
                                                     QString *error = nullptr);
    friend bool operator==(const VoiceChannelState &, const VoiceChannelState &) = default;
};

} // namespace corvane
