#pragma once

#include <QString>

namespace corvane::presence {

// The text when it is "online", "idle", "dnd" or "offline", else "offline".
QString normalizePresence(const QString &status);

// The own presence as shown: "offline" while the hub is "disconnected" or in "error",
// otherwise the preference (normalised, so an unknown preference never shows).
QString presenceForConnection(const QString &hubStatus, const QString &preference);

// A stored preference as read back: one of the four values, else "online".
QString preferenceOrOnline(const QString &stored);

struct PresenceStyle
{
    QString labelKey; // localisation key, e.g. "presence.dnd"
    QString colour;   // "#rrggbb"

    friend bool operator==(const PresenceStyle &, const PresenceStyle &) = default;
};

// Label and colour of a presence; unknown values look offline.
PresenceStyle presenceStyle(const QString &presence);

} // namespace corvane::presence
