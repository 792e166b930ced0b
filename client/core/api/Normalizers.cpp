#include "Normalizers.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace corvane::api {

namespace {

std::optional<qint64> positiveCount(const QJsonValue &value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double count = value.toDouble();
    // Anything above zero shows a badge, so a fraction rounds up; values beyond the exact
    // range of a double (and NaN) cannot be a real count.
    if (!(count > 0.0 && count <= 9007199254740992.0)) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::ceil(count));
}

QMap<QString, qint64> tagCountsFromList(const QJsonArray &list)
{
    QMap<QString, qint64> counts;
    for (const QJsonValue &element : list) {
        const QJsonObject entry = element.toObject();
        const QJsonValue channelId = entry.value(QStringLiteral("channelId"));
        const QJsonValue count = entry.value(QStringLiteral("count"));
        if (!channelId.isString() || !count.isDouble()) {
            continue;
        }
        if (std::optional<qint64> positive = positiveCount(count)) {
            counts.insert(channelId.toString(), *positive);
        } else {
            counts.remove(channelId.toString());
        }
    }
    return counts;
}

QJsonValue textOrNull(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value : QJsonValue();
}

QJsonValue boolOr(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value : QJsonValue(fallback);
}

std::optional<QString> textMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isString()) {
        return value.toString();
    }
    return std::nullopt;
}

} // namespace

QMap<QString, qint64> normalizeChannelTagCounts(const QJsonValue &answer)
{
    // The wrapper may nest (an object holding an object holding the counts); a bounded depth
    // keeps hostile input from recursing without end.
    QJsonValue current = answer;
    for (int depth = 0; depth < 8; ++depth) {
        if (current.isArray()) {
            return tagCountsFromList(current.toArray());
        }
        if (!current.isObject()) {
            return {};
        }
        const QJsonObject object = current.toObject();
        if (object.contains(QStringLiteral("channelTagCounts"))) {
            current = object.value(QStringLiteral("channelTagCounts"));
            continue;
        }
        QMap<QString, qint64> counts;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (std::optional<qint64> positive = positiveCount(it.value())) {
                counts.insert(it.key(), *positive);
            }
        }
        return counts;
    }
    return {};
}

QString notificationKind(const QString &rawType)
{
    static const QHash<QString, QString> kinds = {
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
    return kinds.value(rawType, QStringLiteral("system"));
}

std::optional<QJsonObject> normalizeNotificationJson(const QJsonValue &element)
{
    const QJsonObject source = element.toObject();
    const QJsonValue id = source.value(QStringLiteral("id"));
    if (!element.isObject() || !id.isString()) {
        return std::nullopt;
    }
    QJsonObject item;
    item.insert(QStringLiteral("id"), id);
    const QJsonValue rawType = textOrNull(source, QStringLiteral("type"));
    item.insert(QStringLiteral("type"), notificationKind(rawType.toString()));
    item.insert(QStringLiteral("rawType"), rawType.isString() ? rawType : QJsonValue(QString()));
    for (const char *key :
         {"friendshipId", "serverId", "serverName", "channelId", "channelName", "messageId",
          "conversationId", "conversationName", "conversationMessageId", "createdAt", "readAt"}) {
        const QString name = QString::fromLatin1(key);
        item.insert(name, textOrNull(source, name));
    }
    const QJsonObject actor = source.value(QStringLiteral("actor")).toObject();
    item.insert(QStringLiteral("actorId"), textOrNull(actor, QStringLiteral("userId")));
    item.insert(QStringLiteral("actorDisplayName"),
                textOrNull(actor, QStringLiteral("displayName")));
    item.insert(QStringLiteral("actorAvatarUrl"), textOrNull(actor, QStringLiteral("avatarUrl")));
    const QString title = source.value(QStringLiteral("title")).toString();
    const QString body = source.value(QStringLiteral("body")).toString();
    item.insert(QStringLiteral("title"), title);
    item.insert(QStringLiteral("body"), body);
    item.insert(QStringLiteral("preview"), body);
    item.insert(QStringLiteral("isRead"), boolOr(source, QStringLiteral("isRead"), false));
    return item;
}

QJsonArray notificationElements(const QJsonValue &answer)
{
    if (answer.isArray()) {
        return answer.toArray();
    }
    const QJsonValue wrapped = answer.toObject().value(QStringLiteral("notifications"));
    return wrapped.isArray() ? wrapped.toArray() : QJsonArray();
}

QJsonArray normalizePinnedMessages(const QJsonValue &answer)
{
    if (answer.isArray()) {
        return answer.toArray();
    }
    const QJsonObject object = answer.toObject();
    for (const QString &key : {QStringLiteral("messages"), QStringLiteral("items")}) {
        const QJsonValue list = object.value(key);
        if (list.isArray()) {
            return list.toArray();
        }
    }
    return {};
}

QString messageExcerpt(const QString &content, qsizetype attachmentCount, qsizetype limit,
                       const Translate &translate)
{
    const QString text = content.trimmed();
    if (text.isEmpty()) {
        if (attachmentCount > 0) {
            return translate(QStringLiteral("chat.attachmentCount"),
                             {{QStringLiteral("count"), attachmentCount}});
        }
        return translate(QStringLiteral("chat.contentUnavailable"), {});
    }
    if (text.size() <= limit) {
        return text;
    }
    qsizetype keep = std::max<qsizetype>(limit - 3, 0);
    // Never cut a surrogate pair in half: the excerpt would end in a broken character.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate()) {
        --keep;
    }
    return text.left(keep) + QStringLiteral("...");
}

SearchResultsJson normalizeSearchResultsJson(const QJsonValue &answer, const Translate &translate)
{
    SearchResultsJson page;
    QJsonArray elements;
    const QJsonObject object = answer.toObject();
    if (answer.isObject() && object.value(QStringLiteral("messages")).isArray()) {
        elements = object.value(QStringLiteral("messages")).toArray();
        page.nextCursor = textMember(object, QStringLiteral("beforeMessageId"));
    } else if (answer.isArray()) {
        elements = answer.toArray();
    } else if (answer.isObject()) {
        for (const QString &key :
             {QStringLiteral("results"), QStringLiteral("messages"), QStringLiteral("items")}) {
            if (object.value(key).isArray()) {
                elements = object.value(key).toArray();
                break;
            }
        }
        for (const QString &key : {QStringLiteral("nextCursor"), QStringLiteral("beforeMessageId"),
                                   QStringLiteral("cursor")}) {
            if (std::optional<QString> cursor = textMember(object, key)) {
                page.nextCursor = cursor;
                break;
            }
        }
    } else {
        return page;
    }

    for (const QJsonValue &element : elements) {
        const QJsonObject entry = element.toObject();
        const QJsonValue nested = entry.value(QStringLiteral("message"));
        const QJsonObject message =
            (nested.isUndefined() || nested.isNull()) ? entry : nested.toObject();
        if (!message.value(QStringLiteral("id")).isString()) {
            continue;
        }
        SearchResultJson result;
        result.message = message;
        const QJsonValue excerpt = entry.value(QStringLiteral("excerpt"));
        if (excerpt.isString() && !excerpt.toString().trimmed().isEmpty()) {
            result.excerpt = excerpt.toString();
        } else {
            result.excerpt = messageExcerpt(
                message.value(QStringLiteral("content")).toString(),
                message.value(QStringLiteral("attachments")).toArray().size(), 180, translate);
        }
        page.results.append(std::move(result));
    }
    return page;
}

} // namespace corvane::api
