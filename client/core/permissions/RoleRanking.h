#pragma once

#include "records/ServerRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::permissions {

// Most senior first (greater position); equal positions by name in the locale's collation,
// digit runs read as numbers. The input is left as it is.
QList<Role> sortRolesByRank(const QList<Role> &roles, const QString &locale);

// The walks below look at the member's roles that exist in `roles`, leaving out the
// @everyone role (every member holds it, so it never tells members apart), most senior first.
std::optional<Role> getHighestRole(const ServerMember &member, const QList<Role> &roles,
                                   const QString &locale);
// The rank the hierarchy rules compare: the highest role's position, 0 with none.
int getHighestRolePosition(const ServerMember &member, const QList<Role> &roles);
// The role the member list groups the member under: the most senior shown separately.
std::optional<Role> getDisplayRole(const ServerMember &member, const QList<Role> &roles,
                                   const QString &locale);
// The colour of the member's name: that of the most senior role with one.
std::optional<QString> getMemberRoleColor(const ServerMember &member, const QList<Role> &roles,
                                          const QString &locale);

// The server nickname when set, else the account's display name.
QString getMemberDisplayName(const ServerMember &member);

} // namespace corvane::permissions
