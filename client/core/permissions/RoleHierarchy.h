#pragma once

#include "records/ServerRecords.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// What the user may do to roles and to other members. Rank is the highest role position
// (getHighestRolePosition) and ties go against the user: acting on someone needs a strictly
// higher rank. The owner stands above every rank. `actor` is the user's own member record;
// without it only the owner may act. `me` is the user's id; without it nobody is the owner and
// no member is the user.

namespace corvane::permissions {

// Needs ManageRoles and a rank above @everyone alone (position > 0).
bool canCreateRole(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const QList<Role> &roles);

// @everyone is manageable from any rank above 0, every other role only from above it.
bool canManageRole(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const Role &role, const QList<Role> &roles);

// The roles the user may hand out or take away, most senior first, without @everyone.
QList<Role> getAssignableRoles(const Server *server, const std::optional<QString> &me,
                               const ServerMember *actor, const QList<Role> &roles,
                               const QString &locale);

// With ManageRoles the user may change their own roles (which ones is getAssignableRoles'
// business), never the owner's, and anyone else's only from above them.
bool canManageMemberRoles(const Server *server, const std::optional<QString> &me,
                          const ServerMember *actor, const ServerMember &target,
                          const QList<Role> &roles);

// Acting on another member with `permission`: never on oneself, never on the owner, and only
// from above. The owner may act on everyone else.
bool canModerateMember(const Server *server, const std::optional<QString> &me,
                       const ServerMember *actor, const ServerMember &target,
                       const QList<Role> &roles, QStringView permission);
bool canKickMember(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const ServerMember &target, const QList<Role> &roles);
bool canMuteMember(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const ServerMember &target, const QList<Role> &roles);
bool canBanMember(const Server *server, const std::optional<QString> &me, const ServerMember *actor,
                  const ServerMember &target, const QList<Role> &roles);
bool canTimeoutMember(const Server *server, const std::optional<QString> &me,
                      const ServerMember *actor, const ServerMember &target,
                      const QList<Role> &roles);

// Moving oneself between voice channels needs MoveMembers only; moving others is moderation.
bool canMoveMember(const Server *server, const std::optional<QString> &me,
                   const ServerMember *actor, const ServerMember &target, const QList<Role> &roles);

} // namespace corvane::permissions
