#pragma once

#include <QString>

#include <optional>

namespace corvane::messaging {

// A message time in milliseconds since the epoch; none when the text is not an ISO-8601 time.
std::optional<qint64> messageTimeMs(const QString &isoTime);

// Consecutive messages of one author form a group while each follows the previous within five
// minutes (exactly five minutes apart still does). A new day starts a new group too, so a group
// never hangs under a day line without its author; so does the unread divider (TimelineModel).
inline constexpr qint64 kGroupGapMs = 300000;

struct GroupInput
{
    QString authorId;
    std::optional<qint64> createdMs;
    qint64 day = 0; // the local calendar day, for the day lines
};

bool startsGroup(const GroupInput *previous, const GroupInput &current);

// The point from which messages count as new for the signed-in user.
struct UnreadPoint
{
    QString ownUserId;
    QString firstUnreadMessageId;
    std::optional<qint64> firstUnreadAtMs;
    std::optional<qint64> joinedAtMs; // the user's joining of the server
};

struct UnreadInput
{
    QString id;
    QString authorId;
    std::optional<qint64> createdMs;
};

bool isUnreadRecent(const UnreadInput &message, const UnreadPoint &point);

// The local calendar day of a time (a Julian day number), for the day lines; 0 when unknown.
qint64 localDay(std::optional<qint64> ms);

} // namespace corvane::messaging
