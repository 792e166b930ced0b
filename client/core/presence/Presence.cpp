/*
 * Turns raw presence, preference and hub status texts into values that can be shown. Unknown text
 * falls back to offline for display, but to online when it is a stored preference.
 */
#include "presence/Presence.h"

#include "stores/PresenceStore.h"

namespace corvane::presence {

QString normalizePresence(const QString &status)
{
    return PresenceStore::isPresence(status) ? status : QStringLiteral("offline");
}

QString presenceForConnection(const QString &hubStatus, const QString &preference)
{
    // Any other hub status, such as "connecting", leaves the preference visible.
    if (hubStatus == QLatin1String("disconnected") || hubStatus == QLatin1String("error"))
        return QStringLiteral("offline");
    return normalizePresence(preference);
}

QString preferenceOrOnline(const QString &stored)
{
    // A stored "away" becomes "online" here, where normalizePresence would make it "offline".
    return PresenceStore::isPresence(stored) ? stored : QStringLiteral("online");
}

PresenceStyle presenceStyle(const QString &presence)
{
    const QString value = normalizePresence(presence);
    if (value == QLatin1String("online"))
        return {QStringLiteral("presence.online"), QStringLiteral("#7bd3ff")};
    if (value == QLatin1String("idle"))
        return {QStringLiteral("presence.idle"), QStringLiteral("#f6c760")};
    if (value == QLatin1String("dnd"))
        return {QStringLiteral("presence.dnd"), QStringLiteral("#ff8f8f")};
    // After normalising, only "offline" is left at this point.
    return {QStringLiteral("presence.offline"), QStringLiteral("#8e97ab")};
}

} // namespace corvane::presence
