#pragma once

#include "service/api/ApiRouter.h"

namespace corvane::service {

struct NotificationDraft
{
    QString type; // the service's type text, e.g. "user_tagged"
    QString actorId;
    QString serverId;
    QString channelId;
    QString messageId;
    QString conversationId;
    QString friendshipId;
    QString title;
    QString body;
};

// Stores a notification for `userId` and tells that user's connections (NotificationCreated,
// then NotificationCountsUpdated).
void notifyUser(ApiContext &ctx, const QString &userId, const NotificationDraft &draft);
void publishNotificationCounts(ApiContext &ctx, const QString &userId);
void registerNotificationRoutes(ApiRouter &router);

} // namespace corvane::service
