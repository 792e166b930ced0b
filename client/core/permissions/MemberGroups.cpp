/*
 * Splits a server's members into the titled sections of a member list. groupMembersByRole() first
 * puts each member into exactly one bucket, then emits the buckets in display order: roles by
 * rank, online, offline. Sorting happens per bucket, by name or, for offline members, by seniority
 * and then name.
 */
#include "permissions/MemberGroups.h"

#include "l10n/Formatting.h"
#include "permissions/RoleRanking.h"

#include <QHash>

#include <algorithm>

namespace corvane::permissions {

namespace {

bool isOffline(const ServerMember &member)
{
    // Any other status, including one not known here, counts as not offline.
    return member.status == QLatin1String("offline");
}

void sortByDisplayName(QList<ServerMember> &members, const QString &locale)
{
    // The sort is stable, so members whose names compare equal keep their incoming order.
    std::stable_sort(
        members.begin(), members.end(), [&locale](const ServerMember &a, const ServerMember &b) {
            return l10n::compareText(getMemberDisplayName(a), getMemberDisplayName(b), locale) < 0;
        });
}

void sortOfflineBySeniority(QList<ServerMember> &members, const QList<Role> &roles,
                            const QString &locale)
{
    // Ranks are worked out once per member rather than at every comparison.
    QHash<QString, int> rank;
    for (const ServerMember &member : members)
        rank.insert(member.userId, getHighestRolePosition(member, roles));
    std::stable_sort(
        members.begin(), members.end(), [&](const ServerMember &a, const ServerMember &b) {
            const int rankA = rank.value(a.userId);
            const int rankB = rank.value(b.userId);
            if (rankA != rankB)
                return rankA > rankB;
            return l10n::compareText(getMemberDisplayName(a), getMemberDisplayName(b), locale) < 0;
        });
}

} // namespace

QList<MemberGroup> groupMembersByRole(const QList<ServerMember> &members, const QList<Role> &roles,
                                      const QString &locale, const Translator &translate)
{
    QHash<QString, QList<ServerMember>> byRole;
    QList<ServerMember> online;
    QList<ServerMember> offline;
    for (const ServerMember &member : members) {
        // Tested before the role, so an offline member never reaches a role section.
        if (isOffline(member)) {
            offline.append(member);
        } else if (const auto role = getDisplayRole(member, roles, locale)) {
            byRole[role->id].append(member);
        } else {
            online.append(member);
        }
    }

    QList<MemberGroup> groups;
    for (const Role &role : sortRolesByRank(roles, locale)) {
        // take() so a role listed twice still yields one section.
        QList<ServerMember> inRole = byRole.take(role.id);
        if (inRole.isEmpty())
            continue;
        sortByDisplayName(inRole, locale);
        // The prefix keeps a role whose id is "online" apart from the online bucket's key.
        groups.append({QString(kRoleGroupKeyPrefix) + role.id, role.name, std::move(inRole)});
    }
    if (!online.isEmpty()) {
        sortByDisplayName(online, locale);
        groups.append({kOnlineGroupKey, translate(kOnlineTitleKey), std::move(online)});
    }
    if (!offline.isEmpty()) {
        sortOfflineBySeniority(offline, roles, locale);
        groups.append({kOfflineGroupKey, translate(kOfflineTitleKey), std::move(offline)});
    }
    return groups;
}

} // namespace corvane::permissions
