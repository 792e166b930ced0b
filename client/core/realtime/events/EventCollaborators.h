#pragma once

#include "api/ApiResult.h"
#include "records/ServerRecords.h"

#include <QFuture>
#include <QString>

namespace corvane {
struct NotificationItem;
}

namespace corvane::realtime {

// Raises a notification item on the desktop (the shell's notification service).
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;
    virtual void raiseNotification(const NotificationItem &item) = 0;
};

// The voice service calls the events make.
class VoiceActions
{
public:
    virtual ~VoiceActions() = default;
    virtual void syncServerVoiceMuteState(const QString &serverId, bool isMuted) = 0;
    // True once the user is in the new room; false when the move failed.
    virtual QFuture<bool> joinVoiceChannel(const QString &channelId) = 0;
    virtual void leaveVoiceChannel() = 0;
    virtual void refreshConversationVoiceParticipants(const QString &conversationId) = 0;
};

// The hub group subscriptions the client holds.
class RealtimeSubscriptions
{
public:
    virtual ~RealtimeSubscriptions() = default;
    virtual void leaveChannel(const QString &channelId) = 0;
    virtual void leaveServer(const QString &serverId) = 0;
};

// Reloads everything the client shows of a server into the stores (the shell's snapshot
// loader). Answers the server's channels once the stores hold them, or the failure that left
// the stores as they were; cancelling the answer abandons the load.
class ServerReloader
{
public:
    virtual ~ServerReloader() = default;
    virtual QFuture<api::ApiResult<QList<Channel>>> reloadServer(const QString &serverId) = 0;
};

// The full sign-out sequence.
class SignOutAction
{
public:
    virtual ~SignOutAction() = default;
    virtual void logout() = 0;
};

} // namespace corvane::realtime
