#pragma once

#include <QString>

namespace corvane::servers {

// The first letter of each blank-separated word, the first two words only, upper-cased: what a
// server without an icon shows in the dock and in its settings.
QString serverInitials(const QString &name);

} // namespace corvane::servers
