/*
 * Forwards the hub's voice calls to a VoiceSession and keeps no state of its own.
 */
#pragma once

#include "realtime/events/EventCollaborators.h"
#include "voice/session/VoiceSession.h"

namespace corvane::voice {

// The voice session as the hub's events call it (server mute, moves, pings).
class VoiceHubActions final : public realtime::VoiceActions
{
public:
    explicit VoiceHubActions(VoiceSession &session)
        : m_session(session)
    {}
    void syncServerVoiceMuteState(const QString &serverId, bool isMuted) override
    {
        m_session.syncServerVoiceMuteState(serverId, isMuted);
    }
    QFuture<bool> joinVoiceChannel(const QString &channelId) override
    {
        return m_session.joinVoiceChannel(channelId);
    }
    // The returned future is dropped: the local teardown is done when this returns, but the
    // service's answer can't be awaited here.
    void leaveVoiceChannel() override { m_session.leaveActiveVoiceSession(); }
    void refreshConversationVoiceParticipants(const QString &conversationId) override
    {
        m_session.refreshConversationVoiceParticipants(conversationId);
    }

private:
    // Held by reference, so the session has to outlive this object.
    VoiceSession &m_session;
};

} // namespace corvane::voice
