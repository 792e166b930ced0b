/*
 * Divides a byte count by 1024 until it is below 1024 or the unit is GB, then rounds it for
 * display.
 */
#include "shell/root/ByteSize.h"

#include <array>
#include <cmath>

namespace corvane::shell {

namespace {

// Halves round up, as the update screen's figures always did.
QString fixed(double value, int decimals)
{
    // With one decimal, 1.25 becomes 12.5, then 13, then 1.3.
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::floor(value * scale + 0.5) / scale, 'f', decimals);
}

} // namespace

QString formatByteSize(double bytes)
{
    if (!std::isfinite(bytes) || bytes <= 0)
        return QStringLiteral("0 B");
    static const std::array<QString, 4> units{QStringLiteral("B"), QStringLiteral("KB"),
                                              QStringLiteral("MB"), QStringLiteral("GB")};
    std::size_t unit = 0;
    double value = bytes;
    // 1536 stops at 1.5 KB; the second test keeps 2048 GB from running past the last unit.
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    return fixed(value, unit == 0 ? 0 : 1) + u' ' + units.at(unit);
}

} // namespace corvane::shell
