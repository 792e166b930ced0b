/*
 * Recognises and writes messages that carry an invite code, and judges from a preview's expiry and
 * use count how the invite stands. The status key and the usable flag rest on the same two tests,
 * so they agree for the same preview and time.
 */
#include "social/invites/InviteMessage.h"

#include <QStringList>

namespace corvane::social {

namespace {

bool expired(const api::InvitePreview &preview, const QDateTime &now)
{
    // A missing, empty or unparsable date never expires. An invite is expired from the exact
    // moment of its date on.
    if (!preview.expiresAt || preview.expiresAt->isEmpty())
        return false;
    const QDateTime at = QDateTime::fromString(*preview.expiresAt, Qt::ISODateWithMs);
    return at.isValid() && at <= now;
}

bool usedUp(const api::InvitePreview &preview)
{
    // A limit of 0 or none means unlimited; with a limit of 5, the fifth use exhausts the invite.
    return preview.maxUses && *preview.maxUses > 0 && preview.useCount >= *preview.maxUses;
}

} // namespace

QString inviteCodeOf(const QString &content)
{
    const QString text = content.trimmed();
    if (!text.startsWith(kInvitePrefix))
        return {};
    return text.mid(kInvitePrefix.size()).trimmed();
}

QString inviteMessageText(const QString &code)
{
    return kInvitePrefix + code.trimmed();
}

QString inviteStatusKey(const api::InvitePreview &preview, const QDateTime &now)
{
    // Expiry is tested first, so an invite both expired and used up reads as expired.
    if (expired(preview, now))
        return QStringLiteral("social.inviteCard.expired");
    if (usedUp(preview))
        return QStringLiteral("social.inviteCard.maxUsesReached");
    if (preview.expiresAt && !preview.expiresAt->isEmpty())
        return QStringLiteral("social.inviteCard.temporary");
    return QStringLiteral("social.inviteCard.permanent");
}

bool inviteUsable(const api::InvitePreview &preview, const QDateTime &now)
{
    return !expired(preview, now) && !usedUp(preview);
}

QString serverInitials(const QString &name)
{
    QString initials;
    // "my cool server" gives "MC"; a name of only spaces gives an empty text.
    for (const QString &word : name.split(u' ', Qt::SkipEmptyParts).mid(0, 2))
        initials.append(word.left(1).toUpper());
    return initials;
}

} // namespace corvane::social
