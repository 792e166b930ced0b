#pragma once

#include "shell/app/SignOut.h"
#include "shell/main/VoiceControl.h"
#include "voice/session/VoiceSession.h"

namespace corvane::shell {

// The instance's voice session as navigation and the sign-out call it.
class SessionVoice final : public VoiceControl, public VoiceExit
{
public:
    explicit SessionVoice(voice::VoiceSession &session)
        : m_session(session)
    {}
    QFuture<bool> joinVoiceChannel(const QString &channelId) override
    {
        return m_session.joinVoiceChannel(channelId);
    }
    QFuture<bool> joinConversationVoice(const QString &conversationId) override
    {
        return m_session.joinConversationVoice(conversationId);
    }
    void leaveVoiceRoom() override { m_session.leaveActiveVoiceSession(); }
    std::optional<VoiceResume> resumeRecord() const override
    {
        const auto record = m_session.readResume();
        if (!record)
            return std::nullopt;
        return VoiceResume{record->scope, record->roomId, record->serverId};
    }
    QFuture<void> leaveVoiceChannel() override { return m_session.leaveActiveVoiceSession(); }

private:
    voice::VoiceSession &m_session;
};

} // namespace corvane::shell
