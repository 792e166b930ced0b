#pragma once

#include <QString>

#include <optional>

namespace corvane {
class SessionStorage;
}

namespace corvane::voice {

// The room to rejoin after a reload of the interface, kept in the run's session storage.
struct VoiceResumeRecord
{
    QString scope; // "channel" or "conversation"
    QString roomId;
    std::optional<QString> serverId; // the channel's server; none for a conversation

    friend bool operator==(const VoiceResumeRecord &, const VoiceResumeRecord &) = default;
};

inline const QString voiceResumeKey = QStringLiteral("corvane.voice.resume");

std::optional<VoiceResumeRecord> readVoiceResume(const SessionStorage &storage);
void writeVoiceResume(SessionStorage &storage, const VoiceResumeRecord &record);
void removeVoiceResume(SessionStorage &storage);

} // namespace corvane::voice
