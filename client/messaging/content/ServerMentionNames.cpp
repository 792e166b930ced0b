/*
 * Builds a snapshot of one server's mention names and colours from its role and member records.
 * The result holds its own copies and does not follow later store changes, so it has to be built
 * again after a member, role or language change.
 */
#include "messaging/content/ServerMentionNames.h"

#include "l10n/LocaleController.h"
#include "permissions/RoleRanking.h"
#include "stores/Stores.h"

namespace corvane::messaging {

MentionNames serverMentionNames(const Stores &stores, const QString &serverId,
                                const l10n::LocaleController &locale)
{
    const ServerState &servers = stores.server.state();
    const QList<Role> roles = servers.roles.value(serverId);
    const QString language = locale.language();
    MentionNames names;
    names.memberFallback = locale.t(QStringLiteral("mentions.labelFallback"));
    names.roleFallback = locale.t(QStringLiteral("mentions.roleFallback"));
    // This has to come before the member loop, which compares each user id with ownUserId to find
    // the user's own roles.
    if (const auto &user = stores.auth.state().user)
        names.ownUserId = user->id;
    for (const Role &role : roles) {
        names.roles.insert(role.id, {role.name, role.colorHex.value_or(QString())});
        if (role.isSystemDefault)
            names.everyoneRoleId = role.id;
    }
    for (const ServerMember &member : servers.members.value(serverId)) {
        // The colour lookup gets the whole role list; a member without a role colour is stored
        // with an empty one.
        names.members.insert(
            member.userId,
            {permissions::getMemberDisplayName(member),
             permissions::getMemberRoleColor(member, roles, language).value_or(QString())});
        if (member.userId == names.ownUserId)
            names.ownRoleIds = QSet<QString>(member.roleIds.begin(), member.roleIds.end());
    }
    return names;
}

} // namespace corvane::messaging
