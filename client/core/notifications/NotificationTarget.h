#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace corvane {
struct NotificationItem;
}

namespace corvane::notifications {

// Where a clicked desktop notification leads. It travels as the notification's extra data,
// marked with `kind` "notification" so that data of any other origin is never taken for one.
struct NotificationTarget
{
    QString notificationId;
    std::optional<QString> friendshipId;
    std::optional<QString> serverId;
    std::optional<QString> channelId;
    std::optional<QString> messageId;
    std::optional<QString> conversationId;
    std::optional<QString> conversationMessageId;

    static NotificationTarget fromItem(const NotificationItem &item);
    // The extra data: `kind` and every field that is set.
    QVariantMap toExtra() const;
    // None unless `kind` is "notification" and `notificationId` is text. Fields that are not
    // text are left unset.
    static std::optional<NotificationTarget> fromExtra(const QVariantMap &extra);

    friend bool operator==(const NotificationTarget &, const NotificationTarget &) = default;
};

} // namespace corvane::notifications
