#pragma once

#include <QString>

namespace corvane::servers {

// The code in what the user pasted: a bare code, a web invite link or a corvane:// invite
// link. The text after "invite/" (any case) up to a "/", "?" or "#" is the code; text without
// such a part is taken as a code as it stands (trimmed).
QString extractInviteCode(const QString &text);

} // namespace corvane::servers
