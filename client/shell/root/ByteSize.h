#pragma once

#include <QString>

namespace corvane::shell {

// A byte count for the update screen: "0 B" for anything that is not a finite number above
// zero, else B (no decimals) or KB, MB, GB (one decimal) over steps of 1024.
QString formatByteSize(double bytes);

} // namespace corvane::shell
