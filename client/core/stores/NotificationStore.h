#pragma once

#include "records/NotificationRecords.h"
#include "stores/Store.h"

#include <QDateTime>
#include <QList>
#include <QMap>

#include <functional>

namespace corvane {

struct NotificationState
{
    QList<NotificationItem> notifications; // newest first
    QMap<QString, int> channelTagCounts;   // channel id to unread mentions
    int unreadCount = 0;
    bool hydrated = false;

    friend bool operator==(const NotificationState &, const NotificationState &) = default;
};

// The notification centre's items and counters.
class NotificationStore : public Store<NotificationState>
{
public:
    using Clock = std::function<QDateTime()>;

    // `clock` gives the time written as `readAt` when an item is read here.
    explicit NotificationStore(Clock clock = {});

    void applyCenterSnapshot(const NotificationCenterSnapshot &snapshot);
    void setNotifications(const QList<NotificationItem> &items);
    void setUnreadCount(int count);
    void applyCountsSnapshot(int unreadCount, const QMap<QString, int> &channelTagCounts);
    void upsertNotification(const NotificationItem &item);
    void removeNotification(const QString &id);
    void setChannelTagCounts(const QMap<QString, int> &counts);
    void setChannelTagCount(const QString &channelId, int count);
    void incrementChannelTagCount(const QString &channelId, int by = 1);
    void decrementChannelTagCount(const QString &channelId, int by = 1);
    void markNotificationAsRead(const QString &id);
    void markChannelNotificationsAsRead(const QString &channelId);
    void markConversationNotificationsAsRead(const QString &conversationId);
    void markAllNotificationsAsRead();
    void reset();

    // Newest `createdAt` first; equal times keep their order. Unreadable times sort last.
    static QList<NotificationItem> sortedNewestFirst(QList<NotificationItem> items);

private:
    QString now() const;

    Clock m_clock;
};

} // namespace corvane
