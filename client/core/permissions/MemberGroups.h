#pragma once

#include "permissions/PermissionCatalogue.h"
#include "records/ServerRecords.h"

#include <QList>
#include <QString>

namespace corvane::permissions {

inline constexpr QLatin1StringView kOnlineGroupKey{"online"};
inline constexpr QLatin1StringView kOfflineGroupKey{"offline"};
inline constexpr QLatin1StringView kRoleGroupKeyPrefix{"role:"};
inline constexpr QLatin1StringView kOnlineTitleKey{"members.group.online"};
inline constexpr QLatin1StringView kOfflineTitleKey{"members.group.offline"};

struct MemberGroup
{
    QString key;   // "role:<role id>", "online" or "offline"
    QString title; // the role's name, or the translated "Online" / "Offline"
    QList<ServerMember> members;

    friend bool operator==(const MemberGroup &, const MemberGroup &) = default;
};

// The member list's sections. Offline members go last whatever their roles, most senior
// first. Everyone else sits under their display role (getDisplayRole), role sections most
// senior first, or in "Online" when no role is shown separately; those are ordered by display
// name. Empty sections are left out. `translate` gives the two bucket titles.
QList<MemberGroup> groupMembersByRole(const QList<ServerMember> &members, const QList<Role> &roles,
                                      const QString &locale, const Translator &translate);

} // namespace corvane::permissions
