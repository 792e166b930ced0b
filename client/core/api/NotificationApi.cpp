/*
 * Reads the notification centre and marks parts of it as read. The reads pass their answers
 * through lenient normalisers that yield a value whatever the JSON holds, so a strange body gives
 * an empty list or 0 instead of an error. getCenter starts the three reads together and joins them
 * into one snapshot, one error or a cancelled future. The marking calls differ just in the body
 * they build and share a single endpoint through markRead.
 */
#include "api/NotificationApi.h"

#include "api/ApiCall.h"
#include "api/CatalogueRecords.h"
#include "api/Normalizers.h"
#include "async/Async.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace corvane::api {

using namespace Qt::StringLiterals;

namespace {

// Keeps the first failure of the centre's reads, in the order they were asked for.
template<typename T>
void noteFailure(std::optional<ApiError> &first, const ApiResult<T> &result)
{
    if (!first && !result.ok())
        first = result.error();
}

} // namespace

// Fractions are cut toward zero (2.7 gives 2) and negative numbers pass through, unlike in
// positiveCount. NaN is sorted out first because std::clamp would hand it on to the cast, where
// converting it to int is undefined.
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
    // The lambda leaves the problem text untouched: its optional is filled in every case, so
    // parsing cannot fail this read.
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
    using Snapshot = ApiResult<NotificationCenterSnapshot>;
    // All three requests are started before anything waits, so their order here does not delay the
    // later ones.
    QFuture<ApiResult<QList<NotificationItem>>> items = getNotifications();
    QFuture<ApiResult<QMap<QString, int>>> tags = getChannelTagCounts();
    QFuture<ApiResult<int>> unread = getUnreadCount();
    // Shared, because the promise has to outlive this function: the continuation below fills it
    // after getCenter has returned.
    auto promise = std::make_shared<QPromise<Snapshot>>();
    promise->start();
    QFuture<Snapshot> result = promise->future();
    // Copies of a QFuture share one state, so cancelling the captured copies cancels the reads
    // themselves.
    onAnswerCancelled(result, [items, tags, unread]() mutable {
        items.cancel();
        tags.cancel();
        unread.cancel();
    });
    // Launch::Sync runs the continuation in the thread that finishes the last read, or right here
    // when all are already done.
    async::allFinished(items, tags, unread)
        .then(QtFuture::Launch::Sync, [promise, items, tags, unread] {
            // A read cut short (a forced sign-out, or nobody waits any more) leaves the
            // snapshot cancelled.
            if (promise->isCanceled() || items.isCanceled() || tags.isCanceled() ||
                unread.isCanceled()) {
                promise->future().cancel();
                promise->finish();
                return;
            }
            std::optional<ApiError> failure;
            // The order of these calls sets which error is reported: if tags and unread both fail,
            // the one from tags is kept.
            noteFailure(failure, items.result());
            noteFailure(failure, tags.result());
            noteFailure(failure, unread.result());
            if (failure) {
                promise->addResult(Snapshot(*failure));
            } else {
                // Reached just when all three succeeded, so value() has something to return each
                // time.
                NotificationCenterSnapshot snapshot;
                snapshot.notifications = items.result().value();
                snapshot.channelTagCounts = tags.result().value();
                snapshot.unreadCount = unread.result().value();
                promise->addResult(Snapshot(std::move(snapshot)));
            }
            promise->finish();
        });
    return result;
}

// The body selects what is marked: a list of ids, a channel, a conversation or everything.
QFuture<ApiStatus> NotificationApi::markRead(const QJsonObject &body)
{
    return perform(m_client, {.method = "POST", .pattern = u"/notifications/read"_s, .body = body});
}

QFuture<ApiStatus> NotificationApi::markAsRead(const QString &notificationId)
{
    // Sent as a list of one, so id "a" gives {"notificationIds": ["a"]}.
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
