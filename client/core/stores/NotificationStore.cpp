/*
 * Keeps the notification list sorted newest first, along with an unread total and per-channel tag
 * counts. Snapshots and setters bring in values from outside, upserts adjust the total by the
 * change in read state, and the mark-as-read methods edit items and counters in one update. The
 * counters can be set without the list, so they may cover notifications that are not listed; that
 * is why they are adjusted by differences and held at zero or above.
 */
#include "stores/NotificationStore.h"

#include <algorithm>
#include <limits>

namespace corvane {

namespace {

qint64 timeKey(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The smallest possible key puts unreadable times behind all others in the descending sort.
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Drops zero and negative counts, so a channel with nothing to show has no entry: {a: 2, b: 0}
// becomes {a: 2}.
QMap<QString, int> positiveOnly(const QMap<QString, int> &counts)
{
    QMap<QString, int> result;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value() > 0)
            result.insert(it.key(), it.value());
    }
    return result;
}

qsizetype countUnread(const QList<NotificationItem> &items)
{
    return std::count_if(items.begin(), items.end(),
                         [](const NotificationItem &i) { return !i.isRead; });
}

} // namespace

// An empty function, the default argument, would throw when called, so the system clock in UTC
// takes its place.
NotificationStore::NotificationStore(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{}

QString NotificationStore::now() const
{
    // Converting to UTC first keeps the written times uniform even when the clock returns local
    // time.
    return m_clock().toUTC().toString(Qt::ISODateWithMs);
}

QList<NotificationItem> NotificationStore::sortedNewestFirst(QList<NotificationItem> items)
{
    // Each time is parsed once and kept beside its item, instead of being parsed again in every
    // comparison of the sort. The items can be moved because the parameter is the function's own
    // copy.
    QList<std::pair<qint64, NotificationItem>> keyed;
    keyed.reserve(items.size());
    for (NotificationItem &item : items)
        keyed.append({timeKey(item.createdAt), std::move(item)});
    // The sort must be stable: only the time is compared, and items with equal times are to keep
    // their order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<NotificationItem> sorted;
    sorted.reserve(keyed.size());
    for (auto &entry : keyed)
        sorted.append(std::move(entry.second));
    return sorted;
}

void NotificationStore::applyCenterSnapshot(const NotificationCenterSnapshot &snapshot)
{
    update([&](NotificationState &s) {
        // Built from a default state, so nothing of the old one remains. The unread total is taken
        // from the snapshot and not counted from its items.
        NotificationState next;
        next.notifications = sortedNewestFirst(snapshot.notifications);
        next.channelTagCounts = positiveOnly(snapshot.channelTagCounts);
        next.unreadCount = std::max(0, snapshot.unreadCount);
        next.hydrated = true;
        return assign(s, next);
    });
}

void NotificationStore::setNotifications(const QList<NotificationItem> &items)
{
    update([&](NotificationState &s) {
        const QList<NotificationItem> sorted = sortedNewestFirst(items);
        // Separate constants make all three assignments run; chained directly with ||, the first
        // change would skip the rest. The total is counted from the given items here, and the tag
        // counts stay as they are.
        const bool a = assign(s.notifications, sorted);
        const bool b = assign(s.unreadCount, int(countUnread(sorted)));
        const bool c = assign(s.hydrated, true);
        return a || b || c;
    });
}

void NotificationStore::setUnreadCount(int count)
{
    update([&](NotificationState &s) {
        const bool a = assign(s.unreadCount, std::max(0, count));
        // A count alone is enough to mark the state hydrated, even before a list has been set.
        const bool b = assign(s.hydrated, true);
        return a || b;
    });
}

void NotificationStore::applyCountsSnapshot(int unreadCount,
                                            const QMap<QString, int> &channelTagCounts)
{
    update([&](NotificationState &s) {
        const bool a = assign(s.unreadCount, std::max(0, unreadCount));
        const bool b = assign(s.channelTagCounts, positiveOnly(channelTagCounts));
        const bool c = assign(s.hydrated, true);
        return a || b || c;
    });
}

void NotificationStore::upsertNotification(const NotificationItem &item)
{
    update([&](NotificationState &s) {
        // Edits a copy so that the sorted result can still be compared with the stored list.
        QList<NotificationItem> list = s.notifications;
        const auto existing = std::find_if(
            list.begin(), list.end(), [&](const NotificationItem &n) { return n.id == item.id; });
        // Tracks how the item moves the unread total: a new unread item or a read one turned
        // unread adds 1, an unread one turned read takes 1 away, anything else leaves it. With a
        // total of 5, an unread item coming back as read gives 4.
        int delta = 0;
        if (existing == list.end()) {
            if (!item.isRead)
                delta = 1;
            // Put in front so that the stable sort leaves a new item ahead of older entries with
            // the same time.
            list.prepend(item);
        } else {
            if (existing->isRead && !item.isRead)
                delta = 1;
            else if (!existing->isRead && item.isRead)
                delta = -1;
            *existing = item;
        }
        const bool a = assign(s.notifications, sortedNewestFirst(list));
        const bool b = assign(s.unreadCount, std::max(0, s.unreadCount + delta));
        const bool c = assign(s.hydrated, true);
        return a || b || c;
    });
}

void NotificationStore::removeNotification(const QString &id)
{
    update([&](NotificationState &s) {
        return s.notifications.removeIf([&](const NotificationItem &n) { return n.id == id; }) > 0;
    });
}

void NotificationStore::setChannelTagCounts(const QMap<QString, int> &counts)
{
    update([&](NotificationState &s) {
        const bool a = assign(s.channelTagCounts, positiveOnly(counts));
        const bool b = assign(s.hydrated, true);
        return a || b;
    });
}

void NotificationStore::setChannelTagCount(const QString &channelId, int count)
{
    update([&](NotificationState &s) {
        // Zero or less means no entry, as in positiveOnly; the result is true only if there was
        // one to remove.
        if (count <= 0)
            return s.channelTagCounts.remove(channelId) > 0;
        if (s.channelTagCounts.value(channelId, 0) == count)
            return false;
        s.channelTagCounts.insert(channelId, count);
        return true;
    });
}

void NotificationStore::incrementChannelTagCount(const QString &channelId, int by)
{
    update([&](NotificationState &s) {
        // A channel without an entry starts from 0, so adding 2 stores 2.
        const int next = std::max(0, s.channelTagCounts.value(channelId, 0) + by);
        if (s.channelTagCounts.contains(channelId) && s.channelTagCounts.value(channelId) == next)
            return false;
        s.channelTagCounts.insert(channelId, next);
        return true;
    });
}

void NotificationStore::decrementChannelTagCount(const QString &channelId, int by)
{
    update([&](NotificationState &s) {
        // A negative amount would raise the count, so it is refused along with zero.
        if (by <= 0 || !s.channelTagCounts.contains(channelId))
            return false;
        // A count of 3 less 1 is stored as 2, while 1 less 1 removes the entry.
        const int next = s.channelTagCounts.value(channelId) - by;
        if (next <= 0)
            s.channelTagCounts.remove(channelId);
        else
            s.channelTagCounts.insert(channelId, next);
        return true;
    });
}

void NotificationStore::markNotificationAsRead(const QString &id)
{
    // The clock is read before the update starts, so the time is fixed before the state is edited.
    const QString readAt = now();
    update([&](NotificationState &s) {
        for (NotificationItem &item : s.notifications) {
            // An item already read is skipped, so marking it twice does not lower the counters
            // twice.
            if (item.id != id || item.isRead)
                continue;
            item.isRead = true;
            // A read time that is already there is kept.
            if (!item.readAt)
                item.readAt = readAt;
            // The item's channel loses one tag along with the total. With a total of 3 and a tag
            // count of 1, the total becomes 2 and the channel's entry goes.
            if (item.channelId && s.channelTagCounts.contains(*item.channelId)) {
                const int next = s.channelTagCounts.value(*item.channelId) - 1;
                if (next <= 0)
                    s.channelTagCounts.remove(*item.channelId);
                else
                    s.channelTagCounts.insert(*item.channelId, next);
            }
            s.unreadCount = std::max(0, s.unreadCount - 1);
            return true;
        }
        return false;
    });
}

void NotificationStore::markChannelNotificationsAsRead(const QString &channelId)
{
    const QString readAt = now();
    update([&](NotificationState &s) {
        int marked = 0;
        for (NotificationItem &item : s.notifications) {
            // channelId is optional, and an empty one differs from any string, so items without a
            // channel are skipped.
            if (item.isRead || item.channelId != channelId)
                continue;
            item.isRead = true;
            if (!item.readAt)
                item.readAt = readAt;
            ++marked;
        }
        // The whole entry goes, whatever number was marked, since the channel now counts as read.
        // This alone is a change, because a count can exist without listed items.
        const bool removed = s.channelTagCounts.remove(channelId) > 0;
        // Only items marked here are subtracted: a total of 5 with two marked becomes 3.
        s.unreadCount = std::max(0, s.unreadCount - marked);
        return marked > 0 || removed;
    });
}

void NotificationStore::markConversationNotificationsAsRead(const QString &conversationId)
{
    const QString readAt = now();
    update([&](NotificationState &s) {
        int marked = 0;
        for (NotificationItem &item : s.notifications) {
            if (item.isRead || item.conversationId != conversationId)
                continue;
            item.isRead = true;
            if (!item.readAt)
                item.readAt = readAt;
            ++marked;
        }
        // Tag counts are keyed by channel id, so reading a conversation lowers only the total.
        s.unreadCount = std::max(0, s.unreadCount - marked);
        return marked > 0;
    });
}

void NotificationStore::markAllNotificationsAsRead()
{
    const QString readAt = now();
    update([&](NotificationState &s) {
        bool changed = false;
        for (NotificationItem &item : s.notifications) {
            if (item.isRead)
                continue;
            item.isRead = true;
            if (!item.readAt)
                item.readAt = readAt;
            changed = true;
        }
        // Has to be worked out before the counters are cleared. They may be non-zero with no
        // unread item listed, and clearing them is then a change of its own.
        changed = !s.channelTagCounts.isEmpty() || s.unreadCount != 0 || changed;
        s.channelTagCounts.clear();
        s.unreadCount = 0;
        return changed;
    });
}

void NotificationStore::reset()
{
    update([](NotificationState &s) { return assign(s, NotificationState{}); });
}

} // namespace corvane
