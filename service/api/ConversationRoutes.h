#pragma once

#include "service/api/ApiRouter.h"

namespace corvane::service {

// Direct and group conversations and their messages.
void registerConversationRoutes(ApiRouter &router);

// The direct conversation of two users, made on first use.
QString ensureDirectConversation(ApiContext &ctx, const QString &a, const QString &b);
void requireConversationMember(ApiContext &ctx, const QString &conversationId,
                               const QString &userId);
QStringList conversationMemberIds(ApiContext &ctx, const QString &conversationId);
// A message from `authorId` in the conversation, told to its members as a hub event.
QString postConversationMessage(ApiContext &ctx, const QString &conversationId,
                                const QString &authorId, const QString &content,
                                const QJsonValue &linkPreview);

} // namespace corvane::service
