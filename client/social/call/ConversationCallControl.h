#pragma once

#include "api/ApiResult.h"

#include <QFuture>
#include <QString>

namespace corvane::social {

// The voice session as a conversation's call uses it. The shell answers it with the instance's
// own session, so this library never reaches into the voice area.
class ConversationCallControl
{
public:
    virtual ~ConversationCallControl() = default;
    // True once connected; a failure has been told to the user already.
    virtual QFuture<bool> joinConversationVoice(const QString &conversationId) = 0;
    virtual QFuture<void> leaveActiveVoiceSession() = 0;
    virtual QFuture<api::ApiStatus> pingConversationVoice(const QString &conversationId) = 0;
    virtual void refreshConversationVoiceParticipants(const QString &conversationId) = 0;
};

} // namespace corvane::social
