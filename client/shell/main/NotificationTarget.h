#pragma once

#include <QString>

#include <optional>

namespace corvane::shell {

// Where a clicked desktop notification leads, as read back from its extra data.
struct NotificationTarget
{
    QString notificationId;
    std::optional<QString> friendshipId;
    std::optional<QString> serverId;
    std::optional<QString> channelId;
    std::optional<QString> messageId;
    std::optional<QString> conversationId;
    std::optional<QString> conversationMessageId;
};

} // namespace corvane::shell
