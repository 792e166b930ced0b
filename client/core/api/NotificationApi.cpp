#include "NotificationApi.h"

#include "ApiCall.h"
#include "CatalogueRecords.h"
#include "Normalizers.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace corvane::api {

using namespace Qt::StringLiterals;

namespace {

// Collects the three reads of the centre; the first failure settles the whole snapshot.
struct CenterJoin
{
    QPromise<ApiResult<NotificationCenterSnapshot>> promise;
    NotificationCenterSnapshot snapshot;
    int pending = 3;
    bool settled = false;

    template<typename T, typename Apply>
    void arrive(const ApiResult<T> &result, Apply apply)
    {
        if (settled) {
            return;
        }
        if (!result.ok()) {
            settle(ApiResult<NotificationCenterSnapshot>(result.error()));
            return;
        }
        apply(result.value());
        if (--pending == 0) {
            settle(ApiResult<NotificationCenterSnapshot>(snapshot));
        }
    }

    void settle(ApiResult<NotificationCenterSnapshot> result)
    {
        settled = true;
        promise.addResult(std::move(result));
        promise.finish();
    }

    // A read that never completes (forced sign-out) leaves the snapshot cancelled.
    void cancel()
    {
        if (!settled) {
            settled = true;
            promise.future().cancel();
            promise.finish();
        }
    }
};

} // namespace

int unreadCountOf(const QJsonValue &answer)
{
    const QJsonValue count = answer.toObject().value(u"unreadCount"_s);
    if (!count.isDouble() || std::isnan(count.toDouble())) {
        return 0;
    }
    const double value = count.toDouble();
    constexpr double top = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, -top, top));
}

QJsonObject markNotificationsReadBody(const QStringList &notificationIds)
{
    return QJsonObject{{u"notificationIds"_s, QJsonArray::fromStringList(notificationIds)}};
}

QFuture<ApiResult<QList<NotificationItem>>> NotificationApi::getNotifications()
{
    return fetch<QList<NotificationItem>>(m_client, {.pattern = u"/notifications"_s},
                                          [](const QJsonValue &value, QString &) {
                                              return std::optional(normalizeNotifications(value));
                                          });
}

QFuture<ApiResult<int>> NotificationApi::getUnreadCount()
{
    return fetch<int>(
        m_client, {.pattern = u"/notifications/unread-count"_s},
        [](const QJsonValue &value, QString &) { return std::optional(unreadCountOf(value)); });
}

QFuture<ApiResult<QMap<QString, int>>> NotificationApi::getChannelTagCounts()
{
    return fetch<QMap<QString, int>>(m_client, {.pattern = u"/notifications/channel-tag-counts"_s},
                                     [](const QJsonValue &value, QString &) {
                                         return std::optional(normalizeChannelTagCounts(value));
                                     });
}

QFuture<ApiResult<NotificationCenterSnapshot>> NotificationApi::getCenter()
{
    auto join = std::make_shared<CenterJoin>();
    join->promise.start();
    QFuture<ApiResult<NotificationCenterSnapshot>> result = join->promise.future();
    getNotifications()
        .then(QtFuture::Launch::Sync,
              [join](const ApiResult<QList<NotificationItem>> &items) {
                  join->arrive(items, [&](const QList<NotificationItem> &value) {
                      join->snapshot.notifications = value;
                  });
              })
        .onCanceled([join] { join->cancel(); });
    getChannelTagCounts()
        .then(QtFuture::Launch::Sync,
              [join](const ApiResult<QMap<QString, int>> &counts) {
                  join->arrive(counts, [&](const QMap<QString, int> &value) {
                      join->snapshot.channelTagCounts = value;
                  });
              })
        .onCanceled([join] { join->cancel(); });
    getUnreadCount()
        .then(QtFuture::Launch::Sync,
              [join](const ApiResult<int> &count) {
                  join->arrive(count, [&](int value) { join->snapshot.unreadCount = value; });
              })
        .onCanceled([join] { join->cancel(); });
    return result;
}

QFuture<ApiStatus> NotificationApi::markRead(const QJsonObject &body)
{
    return perform(m_client, {.method = "POST", .pattern = u"/notifications/read"_s, .body = body});
}

QFuture<ApiStatus> NotificationApi::markAsRead(const QString &notificationId)
{
    return markNotificationsAsRead({notificationId});
}

QFuture<ApiStatus> NotificationApi::markNotificationsAsRead(const QStringList &notificationIds)
{
    return markRead(markNotificationsReadBody(notificationIds));
}

QFuture<ApiStatus> NotificationApi::markChannelAsRead(const QString &channelId)
{
    return markRead({{u"channelId"_s, channelId}});
}

QFuture<ApiStatus> NotificationApi::markConversationAsRead(const QString &conversationId)
{
    return markRead({{u"conversationId"_s, conversationId}});
}

QFuture<ApiStatus> NotificationApi::markAllAsRead()
{
    return markRead({{u"markAll"_s, true}});
}

} // namespace corvane::api
