/*
 * Turns notification JSON into NotificationItem values and back, and maps the service's type texts
 * to the smaller set of kinds the client uses. The parser settles the raw service text first and
 * derives the kind from it, so a kind stored beside rawType is not consulted. Writing flattens the
 * actor into the item, and the parser accepts that shape as well as a nested actor.
 */
#include "records/NotificationRecords.h"

#include "records/JsonReader.h"

#include <QHash>

namespace corvane {

using json::ObjectReader;

QString notificationKind(const QString &serviceType)
{
    // Built once, on the first call, and only read afterwards. Keys match exactly, and several
    // share one kind: user_tagged and role_tagged both give channelTag.
    static const QHash<QString, QString> kinds{
        {QStringLiteral("user_tagged"), QStringLiteral("channelTag")},
        {QStringLiteral("role_tagged"), QStringLiteral("channelTag")},
        {QStringLiteral("reply_received"), QStringLiteral("reply")},
        {QStringLiteral("message_reacted"), QStringLiteral("reaction")},
        {QStringLiteral("conversation_message_reacted"), QStringLiteral("reaction")},
        {QStringLiteral("friend_request_received"), QStringLiteral("friendRequest")},
        {QStringLiteral("friend_request_accepted"), QStringLiteral("friendAccepted")},
        {QStringLiteral("conversation_message_received"), QStringLiteral("conversation")},
        {QStringLiteral("conversation_member_added"), QStringLiteral("conversation")},
        {QStringLiteral("conversation_voice_ping"), QStringLiteral("conversationVoicePing")},
    };
    // An empty or unlisted text yields system, so a new service type still gets a kind. The
    // client's own kind names are not keys: channelTag passed in here would give system.
    return kinds.value(serviceType, QStringLiteral("system"));
}

std::optional<NotificationItem> NotificationItem::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "NotificationItem");
    NotificationItem n;
    n.id = r.id("id");
    // The client's own form carries the service text as `rawType`; the service's in `type`.
    n.rawType = r.has("rawType") ? r.text("rawType") : r.text("type");
    // Derived from rawType rather than read: a stored item with type channelTag and rawType
    // user_tagged maps to channelTag again.
    n.type = notificationKind(n.rawType);
    n.friendshipId = r.nullableId("friendshipId");
    n.serverId = r.nullableId("serverId");
    n.serverName = r.nullableText("serverName");
    n.channelId = r.nullableId("channelId");
    n.channelName = r.nullableText("channelName");
    n.messageId = r.nullableId("messageId");
    n.conversationId = r.nullableId("conversationId");
    n.conversationName = r.nullableText("conversationName");
    n.conversationMessageId = r.nullableId("conversationMessageId");
    if (r.has("actor")) {
        ObjectReader actor(r.object().value(QStringLiteral("actor")), "actor");
        // For a null actor the three actor fields stay unset: the reader built over it is not
        // asked for its result, and the flattened keys are not tried.
        if (!r.object().value(QStringLiteral("actor")).isNull()) {
            n.actorId = actor.nullableId("userId");
            n.actorDisplayName = actor.nullableText("displayName");
            n.actorAvatarUrl = actor.nullableText("avatarUrl");
            // The nested reader keeps its own error state, apart from that of r, so a bad actor
            // has to fail the item here. The prefix makes the message name the item as well as the
            // field.
            if (!actor.ok()) {
                if (error)
                    *error = QStringLiteral("NotificationItem.") + actor.error();
                return std::nullopt;
            }
        }
    } else {
        n.actorId = r.nullableId("actorId");
        n.actorDisplayName = r.nullableText("actorDisplayName");
        n.actorAvatarUrl = r.nullableText("actorAvatarUrl");
    }
    n.title = r.text("title");
    n.body = r.text("body");
    // Not read from the JSON: preview follows body on each parse, so a different preview written
    // by toJson does not come back.
    n.preview = n.body;
    n.isRead = r.boolean("isRead", false);
    n.createdAt = r.text("createdAt");
    n.readAt = r.nullableText("readAt");
    return r.finish(std::move(n), error);
}

QJsonObject NotificationItem::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), type},
        {QStringLiteral("rawType"), rawType},
        {QStringLiteral("friendshipId"), json::nullable(friendshipId)},
        {QStringLiteral("serverId"), json::nullable(serverId)},
        {QStringLiteral("serverName"), json::nullable(serverName)},
        {QStringLiteral("channelId"), json::nullable(channelId)},
        {QStringLiteral("channelName"), json::nullable(channelName)},
        {QStringLiteral("messageId"), json::nullable(messageId)},
        {QStringLiteral("conversationId"), json::nullable(conversationId)},
        {QStringLiteral("conversationName"), json::nullable(conversationName)},
        {QStringLiteral("conversationMessageId"), json::nullable(conversationMessageId)},
        {QStringLiteral("actorId"), json::nullable(actorId)},
        {QStringLiteral("actorDisplayName"), json::nullable(actorDisplayName)},
        {QStringLiteral("actorAvatarUrl"), json::nullable(actorAvatarUrl)},
        {QStringLiteral("title"), title},
        {QStringLiteral("body"), body},
        {QStringLiteral("preview"), preview},
        {QStringLiteral("isRead"), isRead},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("readAt"), json::nullable(readAt)},
    };
}

} // namespace corvane
