#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Records of the notification centre. Parsing rules as in UserRecords.h.

namespace corvane {

// The client's kind of a notification ("channelTag", "reply", "reaction", "friendRequest",
// "friendAccepted", "conversation", "conversationVoicePing" or "system") for the service's
// type text.
QString notificationKind(const QString &serviceType);

// One entry of the notification centre. Required: `id`.
//
// fromJson reads the service's form (service type text in `type`, the actor nested under
// `actor`) as well as the client's own form written by toJson (mapped `type` beside
// `rawType`, the actor flattened), so a stored item reads back unchanged.
struct NotificationItem
{
    QString id;
    QString type = QStringLiteral("system");
    QString rawType;
    std::optional<QString> friendshipId;
    std::optional<QString> serverId;
    std::optional<QString> serverName;
    std::optional<QString> channelId;
    std::optional<QString> channelName;
    std::optional<QString> messageId;
    std::optional<QString> conversationId;
    std::optional<QString> conversationName;
    std::optional<QString> conversationMessageId;
    std::optional<QString> actorId;
    std::optional<QString> actorDisplayName;
    std::optional<QString> actorAvatarUrl;
    QString title;
    QString body;
    QString preview;
    bool isRead = false;
    QString createdAt;
    std::optional<QString> readAt;

    static std::optional<NotificationItem> fromJson(const QJsonValue &value,
                                                    QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const NotificationItem &, const NotificationItem &) = default;
};

// What the notification centre loads at once.
struct NotificationCenterSnapshot
{
    QList<NotificationItem> notifications;
    QMap<QString, int> channelTagCounts;
    int unreadCount = 0;

    friend bool operator==(const NotificationCenterSnapshot &,
                           const NotificationCenterSnapshot &) = default;
};

} // namespace corvane
