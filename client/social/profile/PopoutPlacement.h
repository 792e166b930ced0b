#pragma once

#include "stores/ViewRequestStores.h"

#include <QPointF>
#include <QSizeF>

namespace corvane::social {

// Where the member pop-out's top-left corner goes: 24 pixels above the anchor's top, kept 16
// pixels inside the window; right of the anchor (18 pixels away) when that leaves 16 pixels to
// the window's right edge, else left of it, kept inside the window.
QPointF popoutPosition(const AnchorRect &anchor, const QSizeF &card, const QSizeF &window);

} // namespace corvane::social
