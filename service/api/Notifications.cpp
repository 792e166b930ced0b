/*
 * Stores per-user notifications and delivers them both over HTTP and as live events. notifyUser
 * inserts a row, reads it back, publishes it to the recipient and then publishes fresh counts; the
 * routes list rows, return counts and mark rows as read, after which the counts go out again. Both
 * paths build their JSON and counts with the same helpers, so a pushed notification has the same
 * shape as a listed one. The state lives in the notifications table, and counts are queried from
 * it on each call.
 */
#include "service/api/Notifications.h"

#include "service/api/Records.h"

namespace corvane::service {

namespace {

// Null and empty text both become JSON null, because a default QJsonValue is null. records::text
// differs: it keeps an empty string as an empty string.
QJsonValue nullable(const QVariant &value)
{
    return value.isNull() || value.toString().isEmpty() ? QJsonValue()
                                                        : QJsonValue(value.toString());
}

// Expects a full notifications row. The actor and up to three names are looked up on top, so one
// row can cost four further queries. Names are read at call time, so an old notification shows a
// server's present name.
QJsonObject notificationJson(ApiContext &ctx, const QSqlRecord &row)
{
    QJsonValue actor = QJsonValue::Null;
    // The actor stays null when no user row matches actor_id; title and body are sent regardless.
    if (const auto user = records::userRow(ctx, row.value(QStringLiteral("actor_id")).toString())) {
        actor = QJsonObject{
            {QStringLiteral("userId"), user->value(QStringLiteral("id")).toString()},
            {QStringLiteral("displayName"), user->value(QStringLiteral("display_name")).toString()},
            {QStringLiteral("avatarUrl"), records::text(*user, QStringLiteral("avatar_url"))}};
    }
    // Skips the query when the id column is null, and sends a null or empty name as null.
    auto nameOf = [&](const QString &sql, const QString &column) {
        const QVariant id = row.value(column);
        return id.isNull() ? QJsonValue() : nullable(ctx.db.scalar(sql, {id}));
    };
    // The table has one message_id column for both kinds of message, and conversation_id decides
    // which key carries it. With conversation_id c1 and message_id m1, messageId is null and
    // conversationMessageId is m1; without a conversation it is the other way round.
    const bool conversation = !row.value(QStringLiteral("conversation_id")).isNull();
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("type"), row.value(QStringLiteral("type")).toString()},
        {QStringLiteral("friendshipId"), nullable(row.value(QStringLiteral("friendship_id")))},
        {QStringLiteral("serverId"), nullable(row.value(QStringLiteral("server_id")))},
        {QStringLiteral("serverName"),
         nameOf(QStringLiteral("SELECT name FROM servers WHERE id = ?"),
                QStringLiteral("server_id"))},
        {QStringLiteral("channelId"), nullable(row.value(QStringLiteral("channel_id")))},
        {QStringLiteral("channelName"),
         nameOf(QStringLiteral("SELECT name FROM channels WHERE id = ?"),
                QStringLiteral("channel_id"))},
        {QStringLiteral("messageId"),
         conversation ? QJsonValue() : nullable(row.value(QStringLiteral("message_id")))},
        {QStringLiteral("conversationId"), nullable(row.value(QStringLiteral("conversation_id")))},
        {QStringLiteral("conversationName"),
         nameOf(QStringLiteral("SELECT name FROM conversations WHERE id = ?"),
                QStringLiteral("conversation_id"))},
        {QStringLiteral("conversationMessageId"),
         conversation ? nullable(row.value(QStringLiteral("message_id"))) : QJsonValue()},
        {QStringLiteral("actor"), actor},
        {QStringLiteral("title"), row.value(QStringLiteral("title")).toString()},
        {QStringLiteral("body"), row.value(QStringLiteral("body")).toString()},
        {QStringLiteral("isRead"), row.value(QStringLiteral("is_read")).toBool()},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
        {QStringLiteral("readAt"), records::text(row, QStringLiteral("read_at"))},
    };
}

// Covers unread tags, direct or through a role, grouped by channel. A channel with none is absent
// from the array instead of listed with 0, so a reader must treat a missing channel as zero.
QJsonArray channelTagCounts(ApiContext &ctx, const QString &userId)
{
    QJsonArray result;
    const auto rows = ctx.db.all(
        QStringLiteral(
            "SELECT channel_id, COUNT(*) FROM notifications WHERE user_id = ? AND is_read = 0 "
            "AND type IN ('user_tagged', 'role_tagged') AND channel_id IS NOT NULL GROUP BY "
            "channel_id"),
        {userId});
    for (const QSqlRecord &row : rows)
        result.append(QJsonObject{{QStringLiteral("channelId"), row.value(0).toString()},
                                  {QStringLiteral("count"), row.value(1).toInt()}});
    return result;
}

// Counts unread rows of every type, so the total can exceed the sum of channelTagCounts.
int unreadCount(ApiContext &ctx, const QString &userId)
{
    return ctx.db
        .scalar(
            QStringLiteral("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND is_read = 0"),
            {userId})
        .toInt();
}

// Turns an unset draft field into SQL NULL. The `channel_id IS NOT NULL` filter and the isNull
// checks in notificationJson rely on this: an empty string stored as conversation_id would make a
// channel notification look like a conversation one.
QVariant orNull(const QString &value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

void notifyUser(ApiContext &ctx, const QString &userId, const NotificationDraft &draft)
{
    const QString id = ApiContext::newId();
    // A null QString would be bound as SQL NULL, so title and body are replaced by empty text
    // first. The body is cut to 300 UTF-16 units: a 450-unit message keeps its first 300.
    ctx.db.exec(QStringLiteral("INSERT INTO notifications (id, user_id, type, actor_id, server_id, "
                               "channel_id, message_id, "
                               "conversation_id, friendship_id, title, body, created_at) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, userId, draft.type, orNull(draft.actorId), orNull(draft.serverId),
                 orNull(draft.channelId), orNull(draft.messageId), orNull(draft.conversationId),
                 orNull(draft.friendshipId),
                 draft.title.isNull() ? QStringLiteral("") : draft.title,
                 (draft.body.isNull() ? QStringLiteral("") : draft.body.left(300)), ctx.now()});
    // Reading the row back picks up columns the INSERT leaves out, such as is_read, before the
    // JSON is built.
    if (const auto row =
            ctx.db.one(QStringLiteral("SELECT * FROM notifications WHERE id = ?"), {id}))
        ctx.publish({groups::user(userId)}, QStringLiteral("NotificationCreated"),
                    notificationJson(ctx, *row));
    publishNotificationCounts(ctx, userId);
}

// Sends complete totals, not differences, so call it after the table has changed; the receiver can
// simply replace its old numbers.
void publishNotificationCounts(ApiContext &ctx, const QString &userId)
{
    ctx.publish({groups::user(userId)}, QStringLiteral("NotificationCountsUpdated"),
                {{QStringLiteral("unreadCount"), unreadCount(ctx, userId)},
                 {QStringLiteral("channelTagCounts"), channelTagCounts(ctx, userId)}});
}

void registerNotificationRoutes(ApiRouter &router)
{
    router.get(QStringLiteral("/notifications"), [](ApiCall &call) {
        QJsonArray result;
        // Returns the newest 100 rows, read and unread alike. The unread count has no such limit
        // and can be higher than what this list shows.
        const auto rows = call.ctx.db.all(
            QStringLiteral(
                "SELECT * FROM notifications WHERE user_id = ? ORDER BY created_at DESC LIMIT 100"),
            {call.userId});
        for (const QSqlRecord &row : rows)
            result.append(notificationJson(call.ctx, row));
        return ok(result);
    });
    router.get(QStringLiteral("/notifications/unread-count"), [](ApiCall &call) {
        return ok(QJsonObject{{QStringLiteral("unreadCount"), unreadCount(call.ctx, call.userId)}});
    });
    router.get(QStringLiteral("/notifications/channel-tag-counts"),
               [](ApiCall &call) { return ok(channelTagCounts(call.ctx, call.userId)); });
    router.post(QStringLiteral("/notifications/read"), [](ApiCall &call) {
        const QJsonObject &in = call.body();
        const QString now = call.ctx.now();
        // The user_id condition keeps callers to their own rows, and `is_read = 0` preserves the
        // read_at of rows that were read earlier. The trailing space lets the branches append a
        // further AND.
        const QString update = QStringLiteral(
            "UPDATE notifications SET is_read = 1, read_at = ? WHERE user_id = ? AND is_read = 0 ");
        // The first selector found wins: markAll, then channelId, conversationId and
        // notificationIds. A body with markAll true and a channelId therefore marks everything.
        if (body::boolean(in, QStringLiteral("markAll"), false)) {
            call.ctx.db.exec(update, {now, call.userId});
        } else if (const auto channelId = body::optionalString(in, QStringLiteral("channelId"))) {
            call.ctx.db.exec(update + QStringLiteral("AND channel_id = ?"),
                             {now, call.userId, *channelId});
        } else if (const auto conversationId =
                       body::optionalString(in, QStringLiteral("conversationId"))) {
            call.ctx.db.exec(update + QStringLiteral("AND conversation_id = ?"),
                             {now, call.userId, *conversationId});
        } else if (in.contains(QStringLiteral("notificationIds"))) {
            // Runs one UPDATE per id; all share the same `now`, so rows marked together get equal
            // read_at values.
            for (const QString &id : body::stringList(in, QStringLiteral("notificationIds")))
                call.ctx.db.exec(update + QStringLiteral("AND id = ?"), {now, call.userId, id});
        } else {
            // Throwing here leaves before the counts are published, so a body without a selector
            // changes nothing.
            throw ApiError::badRequest(QStringLiteral(
                "Say what to mark: notificationIds, channelId, conversationId or markAll."));
        }
        publishNotificationCounts(call.ctx, call.userId);
        return noContent();
    });
}

} // namespace corvane::service
