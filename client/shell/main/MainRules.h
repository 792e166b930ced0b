#pragma once

#include "servers/ServerInitials.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

// The small rules of the main layout: what a server button, a badge and a connection badge
// show, where the dock's menu goes and how wide the columns are. Pure functions, so the views
// bind to their results and the tables are checked without a window.

namespace corvane::shell {

// Shared with the server settings, which show the same initials.
using servers::serverInitials;

// A count on a badge: nothing at 0 or below, "99+" above 99, else the number.
QString countBadgeText(int count);

// Where a context menu opened at `pointer` is drawn so that it keeps 212 px from the right and
// 96 px from the bottom edge of a window of `window` size (never left of or above the window).
QPointF contextMenuPosition(const QPointF &pointer, const QSizeF &window);
inline constexpr qreal kContextMenuRightMargin = 212;
inline constexpr qreal kContextMenuBottomMargin = 96;

struct ConnectionBadge
{
    int bars = 0;
    QString variant; // "online", "neutral" or "offline"
    QString tooltip;

    friend bool operator==(const ConnectionBadge &, const ConnectionBadge &) = default;
};

// The hub badge of the user panel from the realtime store's status and latency; the tooltip in
// `locale` ("en" or "tr").
ConnectionBadge hubConnectionBadge(const QString &status, std::optional<int> latencyMs,
                                   const QString &locale);

// The voice badge: `inRoom` when the user is in any voice room, `conversationRoom` when that
// room is a conversation call.
ConnectionBadge voiceConnectionBadge(bool inRoom, bool connecting, const QString &quality,
                                     bool conversationRoom, const QString &locale);

// The columns of the page and the bottom rail for a window width.
struct GridColumns
{
    int columns = 3;        // 3, 2 (the right panel on a row of its own) or 1
    int leftWidth = 0;      // 0 in the one-column layout
    int rightWidth = 0;     // 0 when the right panel takes a row of its own
    int rightRowHeight = 0; // minimum height of that row

    friend bool operator==(const GridColumns &, const GridColumns &) = default;
};

GridColumns gridColumnsForWidth(int windowWidth);

} // namespace corvane::shell
