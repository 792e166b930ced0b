#pragma once

#include <QString>

#include <optional>

// Small records the interface builds itself; they never travel over the wire.

namespace corvane {

// Someone typing in a channel or conversation (`channelId` holds either id).
struct TypingEntry
{
    QString channelId;
    QString userId;
    QString username;
    QString displayName;

    friend bool operator==(const TypingEntry &, const TypingEntry &) = default;
};

// A message to scroll to once its channel is shown. `source` is "reply" (search and reply
// jumps) or "notification" (notification clicks).
struct JumpTarget
{
    std::optional<QString> serverId;
    QString channelId;
    QString messageId;
    QString source = QStringLiteral("reply");

    friend bool operator==(const JumpTarget &, const JumpTarget &) = default;
};

} // namespace corvane
