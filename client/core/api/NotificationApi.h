#pragma once

#include "api/ApiResult.h"
#include "records/NotificationRecords.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace corvane::api {

// notificationApi: the notification centre. Its answers are normalised leniently (the service
// has answered in several shapes), so only transport and HTTP errors fail these reads.
class NotificationApi
{
public:
    explicit NotificationApi(ApiClient &client)
        : m_client(client)
    {}

    QFuture<ApiResult<QList<NotificationItem>>> getNotifications();
    QFuture<ApiResult<int>> getUnreadCount();
    QFuture<ApiResult<QMap<QString, int>>> getChannelTagCounts();
    // The three reads above in parallel; fails as a whole when any of them fails.
    QFuture<ApiResult<NotificationCenterSnapshot>> getCenter();

    QFuture<ApiStatus> markAsRead(const QString &notificationId);
    QFuture<ApiStatus> markNotificationsAsRead(const QStringList &notificationIds);
    QFuture<ApiStatus> markChannelAsRead(const QString &channelId);
    QFuture<ApiStatus> markConversationAsRead(const QString &conversationId);
    QFuture<ApiStatus> markAllAsRead();

private:
    QFuture<ApiStatus> markRead(const QJsonObject &body);

    ApiClient &m_client;
};

// Body of POST /notifications/read for a list of notifications (also used outside the module).
QJsonObject markNotificationsReadBody(const QStringList &notificationIds);
// `unreadCount` of the answer when it is a number, else 0.
int unreadCountOf(const QJsonValue &answer);

} // namespace corvane::api
