/*
 * Reads voice participants and channel lists from JSON, and writes participants back. Reading
 * takes only the identity fields while writing adds the live state, so a round trip loses it: a
 * participant written with isMuted true comes back with false.
 */
#include "records/VoiceRecords.h"

#include "records/JsonReader.h"

namespace corvane {

using json::ObjectReader;

std::optional<VoiceParticipant> VoiceParticipant::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "VoiceParticipant");
    VoiceParticipant p;
    p.userId = r.id("userId");
    p.displayName = r.text("displayName");
    p.avatarUrl = r.nullableText("avatarUrl");
    return r.finish(std::move(p), error);
}

QJsonObject VoiceParticipant::toJson() const
{
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("avatarUrl"), json::nullable(avatarUrl)},
        {QStringLiteral("isMuted"), isMuted},
        {QStringLiteral("isSpeaking"), isSpeaking},
        {QStringLiteral("isScreenSharing"), isScreenSharing},
        {QStringLiteral("screenShareLabel"), json::nullable(screenShareLabel)},
    };
}

std::optional<VoiceChannelState> VoiceChannelState::fromJson(const QJsonValue &value,
                                                             QString *error)
{
    ObjectReader r(value, "VoiceChannelState");
    VoiceChannelState s;
    s.channelId = r.id("channelId");
    // Entries are parsed as VoiceParticipant, so the people of a freshly read channel start
    // unmuted, not speaking and not sharing, whatever the JSON says.
    s.participants = r.list<VoiceParticipant>("participants");
    return r.finish(std::move(s), error);
}

} // namespace corvane
