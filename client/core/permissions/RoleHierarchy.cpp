/*
 * Decides what a user may do to roles and to other members by combining permission checks with a
 * comparison of highest role positions. The role functions get their rank through one helper that
 * also checks ManageRoles, while the member actions funnel into one moderation rule that differs
 * only in the permission asked for. Ownership is tested first in the role and moderation rules,
 * because the owner needs neither a member record nor a rank. Nothing is cached, so each answer
 * reflects the records passed in.
 */
#include "permissions/RoleHierarchy.h"

#include "permissions/PermissionCatalogue.h"
#include "permissions/PermissionChecks.h"
#include "permissions/RoleRanking.h"

namespace corvane::permissions {

namespace {

bool isUser(const ServerMember &member, const std::optional<QString> &me)
{
    return me && member.userId == *me;
}

bool isOwnerMember(const Server &server, const ServerMember &member)
{
    return !server.ownerId.isEmpty() && member.userId == server.ownerId;
}

bool outranks(const ServerMember &actor, const ServerMember &target, const QList<Role> &roles)
{
    // The comparison is strict: an actor at 5 outranks a target at 4, but not one at 5.
    return getHighestRolePosition(target, roles) < getHighestRolePosition(actor, roles);
}

// The rank an actor with ManageRoles acts from; nothing without the permission or a record.
std::optional<int> roleManagerRank(const Server *server, const std::optional<QString> &me,
                                   const ServerMember *actor, const QList<Role> &roles)
{
    // A null server fails hasServerPermission, so a returned rank proves that both server and
    // actor are non-null. canManageMemberRoles relies on this before it dereferences them.
    if (!actor || !hasServerPermission(server, kManageRoles, me))
        return std::nullopt;
    return getHighestRolePosition(*actor, roles);
}

} // namespace

bool canCreateRole(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const QList<Role> &roles)
{
    if (isServerOwner(server, me))
        return true;
    const std::optional<int> rank = roleManagerRank(server, me, actor, roles);
    // A member without any ranked role has position 0, so ManageRoles alone is not enough here.
    return rank && *rank > 0;
}

bool canManageRole(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const Role &role, const QList<Role> &roles)
{
    if (isServerOwner(server, me))
        return true;
    const std::optional<int> rank = roleManagerRank(server, me, actor, roles);
    if (!rank)
        return false;
    // With rank 3, a role at position 2 is manageable and one at 3 is not. The system default role
    // ignores its own position and asks only for a rank of at least 1.
    return role.isSystemDefault ? *rank > 0 : role.position < *rank;
}

QList<Role> getAssignableRoles(const Server *server, const std::optional<QString> &me,
                               const ServerMember *actor, const QList<Role> &roles,
                               const QString &locale)
{
    QList<Role> assignable;
    for (const Role &role : sortRolesByRank(roles, locale)) {
        // The default role is filtered out here because canManageRole would accept it for the
        // owner and for any manager ranked above 0.
        if (!role.isSystemDefault && canManageRole(server, me, actor, role, roles))
            assignable.append(role);
    }
    return assignable;
}

bool canManageMemberRoles(const Server *server, const std::optional<QString> &me,
                          const ServerMember *actor, const ServerMember &target,
                          const QList<Role> &roles)
{
    if (isServerOwner(server, me))
        return true;
    if (!roleManagerRank(server, me, actor, roles))
        return false;
    // This must come before the rank comparison, which would refuse users themselves because their
    // rank is never below itself.
    if (isUser(target, me))
        return true;
    // The owner is protected explicitly, since the owner's roles may well sit below the actor's.
    if (isOwnerMember(*server, target))
        return false;
    return outranks(*actor, target, roles);
}

bool canModerateMember(const Server *server, const std::optional<QString> &me,
                       const ServerMember *actor, const ServerMember &target,
                       const QList<Role> &roles, QStringView permission)
{
    // The owner skips the permission and rank tests, so acting on oneself is the one thing left to
    // refuse.
    if (isServerOwner(server, me))
        return !isUser(target, me);
    // The order matters: hasServerPermission rejects a null server before isOwnerMember
    // dereferences it.
    if (!actor || isUser(target, me) || !hasServerPermission(server, permission, me) ||
        isOwnerMember(*server, target))
        return false;
    return outranks(*actor, target, roles);
}

bool canKickMember(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const ServerMember &target, const QList<Role> &roles)
{
    return canModerateMember(server, me, actor, target, roles, kKickMembers);
}

bool canMuteMember(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const ServerMember &target, const QList<Role> &roles)
{
    return canModerateMember(server, me, actor, target, roles, kMuteMembers);
}

bool canBanMember(const Server *server, const std::optional<QString> &me, const ServerMember *actor,
                  const ServerMember &target, const QList<Role> &roles)
{
    return canModerateMember(server, me, actor, target, roles, kBanMembers);
}

bool canTimeoutMember(const Server *server, const std::optional<QString> &me,
                      const ServerMember *actor, const ServerMember &target,
                      const QList<Role> &roles)
{
    return canModerateMember(server, me, actor, target, roles, kTimeoutMembers);
}

bool canMoveMember(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const ServerMember &target, const QList<Role> &roles)
{
    // Moving oneself is settled here because canModerateMember refuses the user as a target.
    if (isUser(target, me))
        return hasServerPermission(server, kMoveMembers, me);
    return canModerateMember(server, me, actor, target, roles, kMoveMembers);
}

} // namespace corvane::permissions
