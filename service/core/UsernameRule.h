#pragma once

#include <QString>

namespace corvane::service {

// The registration rule the client's form applies too: 3 to 32 characters, runs of a-z and
// 0-9 joined by single ".", "_" or "-", starting and ending with a letter or digit.
bool isValidUsername(const QString &username);

} // namespace corvane::service
