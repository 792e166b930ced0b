/*
 * Turns an invite's optional expiry text and the caller's clock into a dictionary key plus
 * numbers, leaving the translation to whoever shows it.
 */
#include "servers/invites/InviteLifetime.h"

namespace corvane::servers {

InviteLifetime inviteLifetime(const std::optional<QString> &expiresAt, const QDateTime &now)
{
    const QDateTime at =
        expiresAt ? QDateTime::fromString(*expiresAt, Qt::ISODateWithMs) : QDateTime();
    if (!at.isValid())
        return {QStringLiteral("serverSettings.invites.lifetimeUnlimited"), {}};
    const qint64 remainingMs = now.msecsTo(at);
    if (remainingMs <= 0)
        return {QStringLiteral("serverSettings.invites.lifetimeExpired"), {}};
    // Adding 59999 before dividing rounds up, so 1 ms left counts as one minute and the
    // minutes-only text never shows zero. With 90061000 ms left, minutes is 1502: 1 day and 1 hour
    // are shown, the rest of 2 is dropped.
    const qint64 minutes = (remainingMs + 59999) / 60000;
    const qint64 days = minutes / 1440;
    const qint64 hours = (minutes % 1440) / 60;
    const qint64 rest = minutes % 60;
    if (days > 0)
        return {QStringLiteral("serverSettings.invites.lifetimeDaysHours"),
                {{QStringLiteral("days"), days}, {QStringLiteral("hours"), hours}}};
    if (hours > 0)
        return {QStringLiteral("serverSettings.invites.lifetimeHoursMinutes"),
                {{QStringLiteral("hours"), hours}, {QStringLiteral("minutes"), rest}}};
    return {QStringLiteral("serverSettings.invites.lifetimeMinutes"),
            {{QStringLiteral("minutes"), rest}}};
}

} // namespace corvane::servers
