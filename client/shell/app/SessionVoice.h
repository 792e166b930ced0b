/*
 * Adapts one voice session to three interfaces, so that each user depends only on the calls it
 * needs. Calls go straight to the session, and the object keeps no voice state of its own.
 */
#pragma once

#include "shell/app/SignOut.h"
#include "shell/main/VoiceControl.h"
#include "social/call/ConversationCallControl.h"
#include "voice/session/VoiceSession.h"

namespace corvane::shell {

// The instance's voice session as navigation, the sign-out and a conversation's call use it.
class SessionVoice final : public VoiceControl,
                           public VoiceExit,
                           public social::ConversationCallControl
{
public:
    // The session is held by reference and must outlive this object.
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
    // Drops the session's future: a caller on this path cannot wait for the room to be left,
    // whereas leaveVoiceChannel() returns it.
    void leaveVoiceRoom() override { m_session.leaveActiveVoiceSession(); }
    std::optional<VoiceResume> resumeRecord() const override
    {
        // Copies the scope, room and server into navigation's own record type; no stored record
        // gives nullopt.
        const auto record = m_session.readResume();
        if (!record)
            return std::nullopt;
        return VoiceResume{record->scope, record->roomId, record->serverId};
    }
    QFuture<void> leaveVoiceChannel() override { return m_session.leaveActiveVoiceSession(); }
    QFuture<void> leaveActiveVoiceSession() override { return m_session.leaveActiveVoiceSession(); }
    QFuture<api::ApiStatus> pingConversationVoice(const QString &conversationId) override
    {
        return m_session.pingConversationVoice(conversationId);
    }
    void refreshConversationVoiceParticipants(const QString &conversationId) override
    {
        m_session.refreshConversationVoiceParticipants(conversationId);
    }

private:
    voice::VoiceSession &m_session;
};

} // namespace corvane::shell
