#include "social/profile/PopoutPlacement.h"

#include <algorithm>

namespace corvane::social {

namespace {

constexpr double kMargin = 16;
constexpr double kGap = 18;
constexpr double kLift = 24;

// Like std::clamp, except that an upper bound below the lower one counts as the lower one.
double keep(double value, double low, double high)
{
    return std::max(low, std::min(value, std::max(low, high)));
}

} // namespace

QPointF popoutPosition(const AnchorRect &anchor, const QSizeF &card, const QSizeF &window)
{
    const double top = keep(anchor.top - kLift, kMargin, window.height() - card.height() - kMargin);
    const double right = anchor.right + kGap;
    if (right + card.width() <= window.width() - kMargin)
        return {right, top};
    const double left =
        keep(anchor.left - card.width() - kGap, kMargin, window.width() - card.width() - kMargin);
    return {left, top};
}

} // namespace corvane::social
