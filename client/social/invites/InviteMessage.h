#pragma once

#include "api/WireRecords.h"

#include <QDateTime>
#include <QString>

namespace corvane::social {

// A message that carries a server invite: its text, trimmed, starts with this prefix and a
// code follows.
inline constexpr QLatin1StringView kInvitePrefix{"corvane-invite:"};

// The invite code of a message, empty for ordinary text (also when nothing but spaces
// follows the prefix).
QString inviteCodeOf(const QString &content);

// The message text that carries an invite code.
QString inviteMessageText(const QString &code);

// How an invite stands at `now`: the dictionary key of its status line.
QString inviteStatusKey(const api::InvitePreview &preview, const QDateTime &now);
bool inviteUsable(const api::InvitePreview &preview, const QDateTime &now);

// The first letters of the first two words, upper case.
QString serverInitials(const QString &name);

} // namespace corvane::social
