#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace corvane::servers {

// How long an invite has left, as a dictionary key and its values: permanent, expired, or the
// remaining minutes rounded up and shown as days and hours, hours and minutes, or minutes.
// Worked out when shown; it does not tick.
struct InviteLifetime
{
    QString key;
    QVariantMap values;

    friend bool operator==(const InviteLifetime &, const InviteLifetime &) = default;
};

InviteLifetime inviteLifetime(const std::optional<QString> &expiresAt, const QDateTime &now);

} // namespace corvane::servers
