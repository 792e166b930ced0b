#pragma once

#include "records/ServerRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One server the hierarchy tests share. Ranks: admin 30 > mod 20 > helper 10 > @everyone 0.
//   owner  the owner, holding only @everyone
//   alice  mod (20)          bob    mod (20), alice's equal
//   carol  helper (10)       dave   @everyone only (0)
//   ada    helper (10), whom the tests grant Administrator
//   ghost  a role id that names no role, so ranks 0
namespace fixture {

using namespace Qt::StringLiterals;

inline corvane::Role role(const QString &id, const QString &name, int position)
{
    corvane::Role made;
    made.id = id;
    made.name = name;
    made.position = position;
    return made;
}

inline corvane::ServerMember member(const QString &userId, const QStringList &roleIds,
                                    const QString &status = u"online"_s)
{
    corvane::ServerMember made;
    made.userId = userId;
    made.displayName = userId;
    made.roleIds = roleIds;
    made.status = status;
    return made;
}

inline QList<corvane::Role> roles()
{
    corvane::Role everyone = role(u"everyone"_s, u"@everyone"_s, 0);
    everyone.isSystemDefault = true;
    return {everyone, role(u"helper"_s, u"Helper"_s, 10), role(u"admin"_s, u"Admin"_s, 30),
            role(u"mod"_s, u"Mod"_s, 20)};
}

inline corvane::Role roleNamed(const QString &id)
{
    for (const corvane::Role &candidate : roles()) {
        if (candidate.id == id)
            return candidate;
    }
    qFatal("no fixture role %s", qPrintable(id));
}

inline QHash<QString, corvane::ServerMember> members()
{
    QHash<QString, corvane::ServerMember> all;
    const auto add = [&all](const QString &id, const QStringList &roleIds) {
        all.insert(id, member(id, roleIds));
    };
    add(u"owner"_s, {u"everyone"_s});
    add(u"alice"_s, {u"everyone"_s, u"mod"_s});
    add(u"bob"_s, {u"mod"_s});
    add(u"carol"_s, {u"everyone"_s, u"helper"_s});
    add(u"dave"_s, {u"everyone"_s});
    add(u"ada"_s, {u"helper"_s});
    add(u"ghost"_s, {u"gone"_s});
    return all;
}

inline corvane::Server server(const QStringList &granted)
{
    corvane::Server made;
    made.id = u"s1"_s;
    made.ownerId = u"owner"_s;
    made.currentUserPermissions = granted;
    return made;
}

// An empty id stands for "no user id": table rows cannot hold std::nullopt readably.
inline std::optional<QString> me(const QString &id)
{
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

} // namespace fixture
