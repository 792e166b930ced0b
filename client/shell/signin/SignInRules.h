#pragma once

#include <QString>

namespace corvane::shell::signin {

// Each rule answers the dictionary key of what is wrong with the value, or an empty text when
// the value is acceptable.

// Sign-in: the user name or e-mail as typed.
QString identifierProblem(const QString &identifier);
// Both modes: present and at least 8 characters.
QString passwordProblem(const QString &password);
// Register: 3 to 32 characters of runs of a-z and 0-9 joined by single ".", "_" or "-".
QString usernameProblem(const QString &username);
// Register: optional, at most 64 characters.
QString displayNameProblem(const QString &displayName);
// Register: present and shaped like an e-mail address.
QString emailProblem(const QString &email);

// What the username field keeps of typed text: every character lower-cased, whatever the
// interface language (a Turkish dotless ı would never pass the pattern).
QString normaliseUsername(const QString &typed);

bool isEmailAddress(const QString &text);

} // namespace corvane::shell::signin
