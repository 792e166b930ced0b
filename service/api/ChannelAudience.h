#pragma once

#include <QStringList>

namespace corvane::service {

class ApiContext;

// The hub groups a channel's events go to: the user group of every member of its server who
// may view it. A member sees new messages, edits, deletions and reactions in every channel
// they can open, whichever one is on screen, and a member the channel is hidden from gets
// nothing of it. Sorted, so the same audience is always the same list.
QStringList channelAudience(const ApiContext &ctx, const QString &channelId);

} // namespace corvane::service
