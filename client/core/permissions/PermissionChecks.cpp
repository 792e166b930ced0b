/*
 * Answers permission questions from the name lists carried by server and channel records. The
 * server and channel checks let the owner through first and then search a single list, in which
 * Administrator stands for every name. A null record yields false.
 */
#include "permissions/PermissionChecks.h"

#include "permissions/PermissionCatalogue.h"

namespace corvane::permissions {

namespace {

bool grants(const QStringList &held, QStringView permission)
{
    return held.contains(kAdministrator) || held.contains(permission);
}

} // namespace

bool isServerOwner(const Server *server, const std::optional<QString> &me)
{
    // An empty owner id is ruled out first, since an empty user id would otherwise compare equal
    // to it.
    return server && me && !server->ownerId.isEmpty() && *me == server->ownerId;
}

bool hasServerPermission(const Server *server, QStringView permission,
                         const std::optional<QString> &me)
{
    if (!server)
        return false;
    return isServerOwner(server, me) || grants(server->currentUserPermissions, permission);
}

bool hasChannelPermission(const Server *server, const Channel *channel, QStringView permission,
                          const std::optional<QString> &me)
{
    if (!server || !channel)
        return false;
    return isServerOwner(server, me) || grants(channel->effectivePermissions, permission);
}

bool canManageMessages(const Server *server, const Channel *channel)
{
    // A channel list that is absent or grants nothing falls through to the server list.
    if (channel && channel->currentUserPermissions &&
        grants(*channel->currentUserPermissions, kManageMessages))
        return true;
    return server && grants(server->currentUserPermissions, kManageMessages);
}

} // namespace corvane::permissions
