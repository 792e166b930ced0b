#include "messaging/timeline/TimelineRules.h"

#include <QDateTime>

namespace corvane::messaging {

std::optional<qint64> messageTimeMs(const QString &isoTime)
{
    if (isoTime.isEmpty())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(isoTime, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

bool startsGroup(const GroupInput *previous, const GroupInput &current)
{
    if (!previous || previous->authorId != current.authorId)
        return true;
    if (previous->day != current.day)
        return true;
    if (!previous->createdMs || !current.createdMs)
        return true;
    return *current.createdMs - *previous->createdMs > kGroupGapMs;
}

bool isUnreadRecent(const UnreadInput &message, const UnreadPoint &point)
{
    if (!point.ownUserId.isEmpty() && message.authorId == point.ownUserId)
        return false;
    if (!message.createdMs)
        return false;
    if (point.joinedAtMs && *message.createdMs <= *point.joinedAtMs)
        return false;
    if (!point.firstUnreadMessageId.isEmpty() && message.id == point.firstUnreadMessageId)
        return true;
    return point.firstUnreadAtMs && *message.createdMs > *point.firstUnreadAtMs;
}

qint64 localDay(std::optional<qint64> ms)
{
    if (!ms)
        return 0;
    return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime().date().toJulianDay();
}

} // namespace corvane::messaging
