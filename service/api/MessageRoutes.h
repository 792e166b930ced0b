#pragma once

#include "service/api/ApiRouter.h"

namespace corvane::service {

// Channel messages: pages, sending (mentions and replies notify), edits, deletion, reactions,
// pins, search, context, read states, reports and slash commands.
void registerMessageRoutes(ApiRouter &router);

// Shared with conversations: a page of messages from `column` = `ownerId`, oldest first.
QJsonObject messagePage(ApiContext &ctx, const QString &column, const QString &ownerId,
                        const QString &before, int limit, const QString &viewerId);
QJsonObject messageContext(ApiContext &ctx, const QString &column, const QString &ownerId,
                           const QString &messageId, int before, int after,
                           const QString &viewerId);
QJsonObject messageById(ApiContext &ctx, const QString &messageId, const QString &viewerId);
int pageLimit(const http::HttpRequest &request, const QString &name, int fallback, int maximum);
QString messageContent(const QJsonObject &in, bool allowEmpty);
// Adds or removes the caller's reaction; answers the message's reactions.
QJsonArray changeReaction(ApiCall &call, const QString &messageId, bool add);
// The people who reacted with the emoji named by the query (`unicodeEmoji` or `customEmojiId`):
// one entry for that emoji with its users, the caller marked; empty when nobody did.
QJsonArray reactionDetails(ApiCall &call, const QString &messageId);

} // namespace corvane::service
