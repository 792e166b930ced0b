/*
 * Orders roles by seniority and derives from that order what a member's roles mean: rank, grouping
 * role and name colour. Lookups first reduce the server's roles to those the member holds, then
 * pick the most senior one that passes a filter. The plain rank needs no locale, because names
 * only break ties between equal positions.
 */
#include "permissions/RoleRanking.h"

#include "l10n/Formatting.h"

#include <algorithm>

namespace corvane::permissions {

namespace {

bool ranksAbove(const Role &a, const Role &b, const QString &locale)
{
    if (a.position != b.position)
        return a.position > b.position;
    return l10n::compareText(a.name, b.name, locale) < 0;
}

QList<Role> heldRoles(const ServerMember &member, const QList<Role> &roles)
{
    QList<Role> held;
    for (const Role &role : roles) {
        // Walking the server's roles rather than the member's ids drops ids that match no role.
        if (!role.isSystemDefault && member.roleIds.contains(role.id))
            held.append(role);
    }
    return held;
}

template<class Keep>
std::optional<Role> mostSenior(const ServerMember &member, const QList<Role> &roles,
                               const QString &locale, Keep keep)
{
    std::optional<Role> best;
    for (const Role &role : heldRoles(member, roles)) {
        // Only a strictly senior role replaces the best so far, so on a full tie the earlier one
        // in the input stays.
        if (keep(role) && (!best || ranksAbove(role, *best, locale)))
            best = role;
    }
    return best;
}

} // namespace

QList<Role> sortRolesByRank(const QList<Role> &roles, const QString &locale)
{
    QList<Role> sorted = roles;
    // The stable sort keeps input order for roles equal in both position and name, so the result
    // does not shuffle between calls.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&locale](const Role &a, const Role &b) { return ranksAbove(a, b, locale); });
    return sorted;
}

std::optional<Role> getHighestRole(const ServerMember &member, const QList<Role> &roles,
                                   const QString &locale)
{
    return mostSenior(member, roles, locale, [](const Role &) { return true; });
}

int getHighestRolePosition(const ServerMember &member, const QList<Role> &roles)
{
    std::optional<int> highest;
    for (const Role &role : heldRoles(member, roles))
        highest = std::max(highest.value_or(role.position), role.position);
    return highest.value_or(0);
}

std::optional<Role> getDisplayRole(const ServerMember &member, const QList<Role> &roles,
                                   const QString &locale)
{
    return mostSenior(member, roles, locale,
                      [](const Role &role) { return role.displaySeparately; });
}

std::optional<QString> getMemberRoleColor(const ServerMember &member, const QList<Role> &roles,
                                          const QString &locale)
{
    const std::optional<Role> coloured = mostSenior(member, roles, locale, [](const Role &role) {
        // Roles with a missing or empty colour are passed over, so a less senior coloured role can
        // supply the colour.
        return role.colorHex && !role.colorHex->isEmpty();
    });
    return coloured ? coloured->colorHex : std::nullopt;
}

QString getMemberDisplayName(const ServerMember &member)
{
    if (member.nickname && !member.nickname->isEmpty())
        return *member.nickname;
    return member.displayName;
}

} // namespace corvane::permissions
