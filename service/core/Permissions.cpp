/*
 * Works out what a user may do in a server or channel from membership, ownership, roles and
 * overwrites. Server permissions are the base, and channel permissions start from them and then
 * apply the category's and the channel's overwrites. The yes-or-no checks look a name up in those
 * sets, and the require methods turn a refusal into an ApiError. Nothing is cached here: each call
 * reads the database again, so a changed role counts from the next call.
 */
#include "service/core/Permissions.h"

#include "service/core/ApiError.h"
#include "service/storage/Database.h"

namespace corvane::service {

namespace permission {

// The order of this list is also the order in which names are stored. A name that is missing here
// is dropped by store().
const QStringList &all()
{
    static const QStringList names = {
        QStringLiteral("Administrator"),    QStringLiteral("ManageServerSettings"),
        QStringLiteral("CreateInvites"),    QStringLiteral("ManageInvites"),
        QStringLiteral("CreateChannels"),   QStringLiteral("EditChannels"),
        QStringLiteral("DeleteChannels"),   QStringLiteral("ManageChannelOrder"),
        QStringLiteral("ManageRoles"),      QStringLiteral("KickMembers"),
        QStringLiteral("MuteMembers"),      QStringLiteral("MoveMembers"),
        QStringLiteral("ManageMessages"),   QStringLiteral("AddReactions"),
        QStringLiteral("ManageReactions"),  QStringLiteral("ManageCustomEmoji"),
        QStringLiteral("UseExternalEmoji"), QStringLiteral("BanMembers"),
        QStringLiteral("TimeoutMembers"),   QStringLiteral("ViewChannel"),
        QStringLiteral("SendMessages"),     QStringLiteral("ReadMessageHistory"),
        QStringLiteral("Connect"),          QStringLiteral("Speak"),
        QStringLiteral("Stream"),
    };
    return names;
}

bool isKnown(const QString &name)
{
    return all().contains(name);
}

// Empty parts are skipped and repeats collapse, so "Speak,,Speak" gives one name. Names that all()
// does not list are kept.
QSet<QString> parse(const QString &stored)
{
    const QStringList parts = stored.split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(parts.begin(), parts.end());
}

QString store(const QSet<QString> &names)
{
    // Never a null string: SQLite would store NULL, not an empty list.
    const QString joined = ordered(names).join(u',');
    // An empty set leads here, and so does one that holds only unknown names.
    return joined.isNull() ? QStringLiteral("") : joined;
}

QStringList ordered(const QSet<QString> &names)
{
    QStringList result;
    // Walking all() instead of the set gives a fixed order, since a QSet has none, so equal sets
    // are stored as equal text.
    for (const QString &name : all()) {
        if (names.contains(name))
            result.append(name);
    }
    return result;
}

} // namespace permission

namespace {
QSet<QString> everything()
{
    return QSet<QString>(permission::all().begin(), permission::all().end());
}
} // namespace

bool Permissions::isMember(const QString &serverId, const QString &userId) const
{
    return m_db
        .one(QStringLiteral("SELECT 1 FROM members WHERE server_id = ? AND user_id = ?"),
             {serverId, userId})
        .has_value();
}

bool Permissions::isOwner(const QString &serverId, const QString &userId) const
{
    return m_db
        .one(QStringLiteral("SELECT 1 FROM servers WHERE id = ? AND owner_id = ?"),
             {serverId, userId})
        .has_value();
}

QSet<QString> Permissions::serverPermissions(const QString &serverId, const QString &userId) const
{
    // Membership comes before ownership, so an owner without a member row gets nothing either.
    if (!isMember(serverId, userId))
        return {};
    if (isOwner(serverId, userId))
        return everything();
    QSet<QString> result;
    // The default role counts for each member without a row in member_roles. Roles only add up:
    // one role cannot take away what another grants, and their positions play no part.
    const auto rows = m_db.all(
        QStringLiteral("SELECT permissions FROM roles WHERE server_id = ? AND (is_default = 1 "
                       "OR id IN (SELECT role_id FROM member_roles WHERE server_id = ? "
                       "AND user_id = ?))"),
        {serverId, serverId, userId});
    for (const QSqlRecord &row : rows)
        result.unite(permission::parse(row.value(0).toString()));
    // Administrator is widened to the full list, so callers can look for the name they need
    // without treating administrators apart.
    if (result.contains(QStringLiteral("Administrator")))
        return everything();
    return result;
}

QSet<QString> Permissions::channelPermissions(const QString &channelId, const QString &userId) const
{
    const auto channel = m_db.one(
        QStringLiteral("SELECT server_id, category_id FROM channels WHERE id = ?"), {channelId});
    if (!channel)
        return {};
    const QString serverId = channel->value(0).toString();
    QSet<QString> result = serverPermissions(serverId, userId);
    // An empty set ends here, so an overwrite that allows something to everyone cannot let in a
    // non-member. Administrators and owners end here too, so no overwrite can deny them anything.
    if (result.isEmpty() || result.contains(QStringLiteral("Administrator")))
        return result;
    const auto roleRows = m_db.all(
        QStringLiteral("SELECT role_id FROM member_roles WHERE server_id = ? AND user_id = ?"),
        {serverId, userId});
    QSet<QString> roleIds;
    for (const QSqlRecord &row : roleRows)
        roleIds.insert(row.value(0).toString());

    // Applies the overwrites of one scope, a category or a channel, to `result`. A channel without
    // a category passes an empty id and is left unchanged.
    auto apply = [&](const QString &scopeId) {
        if (scopeId.isEmpty())
            return;
        const auto rows = m_db.all(
            QStringLiteral("SELECT target_type, target_role_id, target_user_id, allow, deny "
                           "FROM overwrites WHERE scope_id = ?"),
            {scopeId});
        // Everyone first, then the member's roles together, then the member: the more
        // specific target has the last word.
        for (const QString &stage :
             {QStringLiteral("Everyone"), QStringLiteral("Role"), QStringLiteral("Member")}) {
            // Both sets are gathered over all matching rows before they are applied, so the order
            // of the rows does not matter.
            QSet<QString> allow;
            QSet<QString> deny;
            for (const QSqlRecord &row : rows) {
                if (row.value(0).toString() != stage)
                    continue;
                if (stage == QStringLiteral("Role") && !roleIds.contains(row.value(1).toString()))
                    continue;
                if (stage == QStringLiteral("Member") && row.value(2).toString() != userId)
                    continue;
                allow.unite(permission::parse(row.value(3).toString()));
                deny.unite(permission::parse(row.value(4).toString()));
            }
            // Deny goes first, so allow wins within a stage: if one role denies SendMessages and
            // another allows it, the member keeps it. A deny in the later Member stage would still
            // remove it.
            result.subtract(deny);
            result.unite(allow);
        }
    };
    // The category must come before the channel, whose overwrites then have the last word: an
    // Everyone allow on the channel beats even a Member deny on the category.
    apply(channel->value(1).toString());
    apply(channelId);
    result.remove(QStringLiteral("Administrator")); // only roles grant it
    return result;
}

bool Permissions::hasServer(const QString &serverId, const QString &userId,
                            const QString &permission) const
{
    return serverPermissions(serverId, userId).contains(permission);
}

bool Permissions::hasChannel(const QString &channelId, const QString &userId,
                             const QString &permission) const
{
    return channelPermissions(channelId, userId).contains(permission);
}

// The default role is left out, and a user without other roles gets 0, as does an unknown user.
int Permissions::highestRolePosition(const QString &serverId, const QString &userId) const
{
    return m_db
        .scalar(
            QStringLiteral(
                "SELECT COALESCE(MAX(r.position), 0) FROM member_roles mr JOIN roles r ON r.id = "
                "mr.role_id WHERE mr.server_id = ? AND mr.user_id = ? AND r.is_default = 0"),
            {serverId, userId})
        .toInt();
}

bool Permissions::canModerate(const QString &serverId, const QString &actorId,
                              const QString &targetId, const QString &permission) const
{
    // Nobody can moderate themselves, not even the owner, because this comes before the owner
    // check.
    if (actorId == targetId || !isMember(serverId, actorId))
        return false;
    if (isOwner(serverId, actorId))
        return true;
    // The owner cannot be moderated by others, whatever permissions they hold, Administrator
    // included.
    if (!hasServer(serverId, actorId, permission) || isOwner(serverId, targetId))
        return false;
    // The comparison is strict, so equals cannot act on each other: 1 against 2 passes, 2 against
    // 2 does not.
    return highestRolePosition(serverId, targetId) < highestRolePosition(serverId, actorId);
}

bool Permissions::canManageRole(const QString &serverId, const QString &actorId, int rolePosition,
                                bool isDefault) const
{
    if (isOwner(serverId, actorId))
        return true;
    if (!hasServer(serverId, actorId, QStringLiteral("ManageRoles")))
        return false;
    const int own = highestRolePosition(serverId, actorId);
    // The default role's position is ignored; it takes just a role of one's own above position 0.
    // Other roles must lie strictly below: with a highest position of 3, a role at 2 can be
    // managed and one at 3 cannot.
    return isDefault ? own > 0 : rolePosition < own;
}

void Permissions::requireMember(const QString &serverId, const QString &userId) const
{
    // An unknown server and a server the user is not in give the same answer, so an outsider
    // cannot tell whether it exists.
    if (!m_db.one(QStringLiteral("SELECT 1 FROM servers WHERE id = ?"), {serverId}) ||
        !isMember(serverId, userId))
        throw ApiError::notFound(QStringLiteral("moderation.server_not_found"),
                                 QStringLiteral("Server not found."));
}

void Permissions::requireServer(const QString &serverId, const QString &userId,
                                const QString &permission) const
{
    // Goes first so that outsiders get the not-found answer; the forbidden one below would confirm
    // that the server exists.
    requireMember(serverId, userId);
    if (!hasServer(serverId, userId, permission))
        throw ApiError::forbidden(QStringLiteral("Missing the %1 permission.").arg(permission));
}

void Permissions::requireChannel(const QString &channelId, const QString &userId,
                                 const QString &permission) const
{
    // An unknown channel gives an empty permission set, so it is answered as forbidden and not as
    // not found.
    if (!hasChannel(channelId, userId, permission))
        throw ApiError::forbidden(
            QStringLiteral("Missing the %1 permission in this channel.").arg(permission));
}

} // namespace corvane::service
