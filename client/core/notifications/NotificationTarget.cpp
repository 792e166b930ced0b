/*
 * Converts a notification's ids to and from the variant map that travels with a desktop
 * notification. fromItem() fills a target from a record, toExtra() writes it out, and fromExtra()
 * checks and rebuilds it when it comes back. Both map directions walk the same field table, so a
 * target that goes out and returns unchanged compares equal.
 */
#include "notifications/NotificationTarget.h"

#include "records/NotificationRecords.h"

#include <array>
#include <utility>

namespace corvane::notifications {

namespace {

const QString kKind = QStringLiteral("kind");
const QString kKindValue = QStringLiteral("notification");
const QString kNotificationId = QStringLiteral("notificationId");

using Field = std::optional<QString> NotificationTarget::*;

// The one place that pairs map keys with optional members. A new optional id needs an entry here,
// a larger array size and a line in fromItem().
const std::array<std::pair<const char *, Field>, 6> &optionalFields()
{
    static const std::array<std::pair<const char *, Field>, 6> fields{{
        {"friendshipId", &NotificationTarget::friendshipId},
        {"serverId", &NotificationTarget::serverId},
        {"channelId", &NotificationTarget::channelId},
        {"messageId", &NotificationTarget::messageId},
        {"conversationId", &NotificationTarget::conversationId},
        {"conversationMessageId", &NotificationTarget::conversationMessageId},
    }};
    return fields;
}

bool isText(const QVariant &value)
{
    // Tests the stored type itself, because toString() would also turn a number such as 42 into
    // text.
    return value.metaType().id() == QMetaType::QString;
}

} // namespace

NotificationTarget NotificationTarget::fromItem(const NotificationItem &item)
{
    NotificationTarget target;
    target.notificationId = item.id;
    target.friendshipId = item.friendshipId;
    target.serverId = item.serverId;
    target.channelId = item.channelId;
    target.messageId = item.messageId;
    target.conversationId = item.conversationId;
    target.conversationMessageId = item.conversationMessageId;
    return target;
}

QVariantMap NotificationTarget::toExtra() const
{
    QVariantMap extra{{kKind, kKindValue}, {kNotificationId, notificationId}};
    for (const auto &[name, field] : optionalFields()) {
        // Tests whether the optional is set, not whether its text is empty: an empty string is
        // still written.
        if (const std::optional<QString> &value = this->*field)
            extra.insert(QString::fromLatin1(name), *value);
    }
    return extra;
}

std::optional<NotificationTarget> NotificationTarget::fromExtra(const QVariantMap &extra)
{
    const QVariant kind = extra.value(kKind);
    const QVariant id = extra.value(kNotificationId);
    // A missing key yields an invalid variant, which is not text, so it is rejected here too.
    if (!isText(kind) || kind.toString() != kKindValue || !isText(id))
        return std::nullopt;
    NotificationTarget target;
    target.notificationId = id.toString();
    for (const auto &[name, field] : optionalFields()) {
        const QVariant value = extra.value(QString::fromLatin1(name));
        if (isText(value))
            target.*field = value.toString();
    }
    return target;
}

} // namespace corvane::notifications
