/*
 * Checks how roles are ordered, which of a member's roles supplies the rank, section and colour,
 * and how members are split into titled groups. Ordering comes first, as the rest builds on the
 * same rule: higher position first, then the name compared for the locale. The later slots change
 * a copy of the fixture roles, build members from role ids and compare the ids that come back, so
 * order is checked along with content. Grouping adds presence and display names to that.
 */
#include "l10n/Translate.h"
#include "permissions/MemberGroups.h"
#include "permissions/RoleRanking.h"
#include "tests/core/permissions/ServerFixture.h"
#include "tests/core/permissions/Suites.h"

#include <QTest>

using namespace corvane;
using namespace corvane::permissions;
using namespace Qt::StringLiterals;
using fixture::member;
using fixture::role;

namespace {

// Keeps the order of the roles, since order is what the sorting test compares.
QStringList idsOf(const QList<Role> &roles)
{
    QStringList ids;
    for (const Role &role : roles)
        ids.append(role.id);
    return ids;
}

QStringList userIdsOf(const QList<ServerMember> &members)
{
    QStringList ids;
    for (const ServerMember &member : members)
        ids.append(member.userId);
    return ids;
}

} // namespace

class RankingTests : public QObject
{
    Q_OBJECT

private slots:
    void sortRolesByRank_data()
    {
        QTest::addColumn<QList<Role>>("roles");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("expected");

        // In this and the following rows the input order differs from the expected one, so a sort
        // that did nothing would fail.
        QTest::newRow("position descending")
            << QList<Role>{role(u"low"_s, u"A"_s, 1), role(u"high"_s, u"B"_s, 9),
                           role(u"mid"_s, u"C"_s, 5)}
            << u"en"_s << QStringList{u"high"_s, u"mid"_s, u"low"_s};
        // Positions tie at 3 and the name decides. Compared character by character "Mod 10" would
        // come first, because 1 sorts before 2.
        QTest::newRow("digit runs read as numbers")
            << QList<Role>{role(u"ten"_s, u"Mod 10"_s, 3), role(u"two"_s, u"Mod 2"_s, 3)} << u"en"_s
            << QStringList{u"two"_s, u"ten"_s};
        // By character code the capital B would sort before the small a and put Beta first.
        QTest::newRow("case ignored")
            << QList<Role>{role(u"b"_s, u"Beta"_s, 3), role(u"a"_s, u"alpha"_s, 3)} << u"en"_s
            << QStringList{u"a"_s, u"b"_s};
        // With the accent ignored the names first differ at their last letter, where e comes
        // before y. By character code É would sort after e.
        QTest::newRow("accents ignored")
            << QList<Role>{role(u"y"_s, u"emily"_s, 3), role(u"e"_s, u"Émile"_s, 3)} << u"tr"_s
            << QStringList{u"e"_s, u"y"_s};
        // The names alone would put Aa first; position 2 against 1 overrules them.
        QTest::newRow("position before name")
            << QList<Role>{role(u"a"_s, u"Aa"_s, 1), role(u"z"_s, u"Zz"_s, 2)} << u"en"_s
            << QStringList{u"z"_s, u"a"_s};
    }

    void sortRolesByRank()
    {
        QFETCH(QList<Role>, roles);
        QFETCH(QString, locale);
        QFETCH(QStringList, expected);
        // Together with the last comparison this copy shows that sorting returns a new list and
        // leaves the caller's roles as they were.
        const QList<Role> before = roles;
        // Qualified because the bare name would find this slot instead of the function.
        QCOMPARE(idsOf(permissions::sortRolesByRank(roles, locale)), expected);
        QCOMPARE(roles, before);
    }

    void memberRoleWalks()
    {
        // The indexes below rely on the order of the fixture's roles: 0 is everyone, 1 helper and
        // 3 mod. Reordering them would change the wrong roles.
        QList<Role> roles = fixture::roles();
        roles[0].colorHex = u"#111111"_s; // @everyone's colour and flag never count
        roles[0].displaySeparately = true;
        roles[1].colorHex = u"#00ff00"_s; // helper 10
        roles[3].colorHex = u""_s;        // mod 20: an empty colour is no colour
        roles[3].displaySeparately = true;
        roles.append(role(u"mod2"_s, u"Mod 2"_s, 20));
        roles.append(role(u"mod10"_s, u"Mod 10"_s, 20));

        // Holds an unknown id, and lists mod10 before mod and mod2, so neither that id nor the
        // order of the ids may decide the result.
        const ServerMember held = member(
            u"m"_s, {u"gone"_s, u"everyone"_s, u"helper"_s, u"mod10"_s, u"mod"_s, u"mod2"_s});
        QCOMPARE(getHighestRole(held, roles, u"en"_s)->id, u"mod"_s); // "Mod" < "Mod 2"
        QCOMPARE(getHighestRolePosition(held, roles), 20);
        QCOMPARE(getDisplayRole(held, roles, u"en"_s)->id, u"mod"_s);
        // The colour may come from a lower role than the highest one: mod has an empty colour and
        // the other two at 20 supply none, so the search goes down to helper at 10.
        QCOMPARE(getMemberRoleColor(held, roles, u"en"_s), std::optional(u"#00ff00"_s));

        const ServerMember tied = member(u"t"_s, {u"mod10"_s, u"mod2"_s});
        QCOMPARE(getHighestRole(tied, roles, u"en"_s)->id, u"mod2"_s);
        // Having a highest role does not imply a display role: neither mod2 nor mod10 is shown
        // separately.
        QCOMPARE(getDisplayRole(tied, roles, u"en"_s), std::nullopt);

        // Holding only everyone, or only an unknown id, counts as having no role: the lookups come
        // back empty and the position is 0, although everyone was given a colour and the flag
        // above.
        for (const QStringList &roleIds : {QStringList{u"everyone"_s}, QStringList{u"gone"_s}}) {
            const ServerMember plain = member(u"p"_s, roleIds);
            QCOMPARE(getHighestRole(plain, roles, u"en"_s), std::nullopt);
            QCOMPARE(getHighestRolePosition(plain, roles), 0);
            QCOMPARE(getDisplayRole(plain, roles, u"en"_s), std::nullopt);
            QCOMPARE(getMemberRoleColor(plain, roles, u"en"_s), std::nullopt);
        }
    }

    void displayName()
    {
        ServerMember named = member(u"m"_s, {});
        named.displayName = u"Account"_s;
        QCOMPARE(getMemberDisplayName(named), u"Account"_s);
        // An empty nickname counts as none, so the account's display name is used again.
        named.nickname = u""_s;
        QCOMPARE(getMemberDisplayName(named), u"Account"_s);
        named.nickname = u"Nick"_s;
        QCOMPARE(getMemberDisplayName(named), u"Nick"_s);
    }

    void groupsMembersForTheList()
    {
        QList<Role> roles = fixture::roles(); // admin 30 and mod 20 shown separately
        roles[2].displaySeparately = true;
        roles[3].displaySeparately = true;

        // Sorting must use the nickname: as Bea this member comes before moe, while the id nick
        // would fall between moe and zed.
        ServerMember nicknamed = member(u"nick"_s, {u"admin"_s});
        nicknamed.nickname = u"Bea"_s;
        const QList<ServerMember> members{
            member(u"zed"_s, {u"admin"_s}),
            member(u"cal"_s, {u"helper"_s}), // no role shown separately
            nicknamed,
            member(u"moe"_s, {u"mod"_s, u"admin"_s}, u"idle"_s),
            member(u"Ärne"_s, {}),
            member(u"ghost"_s, {u"gone"_s}),
            member(u"bob"_s, {u"everyone"_s}, u"offline"_s),
            member(u"yan"_s, {u"admin"_s}, u"offline"_s),
            member(u"amy"_s, {u"helper"_s}, u"offline"_s),
            member(u"ann"_s, {u"helper"_s}, u"offline"_s),
        };
        const QList<MemberGroup> groups =
            groupMembersByRole(members, roles, u"en"_s,
                               [](const QString &key) { return l10n::translate(u"en"_s, key); });

        QStringList keys;
        QStringList titles;
        for (const MemberGroup &group : groups) {
            keys.append(group.key);
            titles.append(group.title);
        }
        // There is no section for mod although it is shown separately: its one holder, moe, also
        // has admin and is listed under that higher role. Sections without members are left out.
        QCOMPARE(keys, (QStringList{u"role:admin"_s, u"online"_s, u"offline"_s}));
        QCOMPARE(titles, (QStringList{u"Admin"_s, u"Online"_s, u"Offline"_s}));
        // moe is idle and still listed here, so idle counts as present; yan also holds admin but
        // is offline and goes to the last group.
        QCOMPARE(userIdsOf(groups.at(0).members), (QStringList{u"nick"_s, u"moe"_s, u"zed"_s}));
        // Gathers present members without a separately shown role, including ghost, whose role id
        // is unknown. Ärne comes first because the accent is ignored in sorting.
        QCOMPARE(userIdsOf(groups.at(1).members), (QStringList{u"Ärne"_s, u"cal"_s, u"ghost"_s}));
        // The offline group is ordered by rank before name: yan as admin, then the helpers amy and
        // ann, then bob, who has only everyone.
        QCOMPARE(userIdsOf(groups.at(2).members),
                 (QStringList{u"yan"_s, u"amy"_s, u"ann"_s, u"bob"_s}));

        // No members means no groups at all, not empty Online and Offline ones.
        QVERIFY(groupMembersByRole({}, roles, u"en"_s, [](const QString &key) {
                    return key;
                }).isEmpty());
    }

    void roleSectionsFollowRank()
    {
        QList<Role> roles = fixture::roles();
        // The loop variable hides the fixture's role() only inside the loop; the call below
        // reaches the function again.
        for (Role &role : roles)
            role.displaySeparately = true;
        roles.append(role(u"mod10"_s, u"Mod 10"_s, 20));
        roles.last().displaySeparately = true;
        // Members are given from the lowest rank up, so the section order cannot come from the
        // member order. mod and mod10 tie at 20 and are separated by name.
        const QList<ServerMember> members{member(u"a"_s, {u"helper"_s}),
                                          member(u"b"_s, {u"mod10"_s}), member(u"c"_s, {u"mod"_s})};
        QStringList keys;
        for (const MemberGroup &group : groupMembersByRole(members, roles, u"en"_s, {}))
            keys.append(group.key);
        // Every member sits under a role, so the bucket titles are never asked for.
        QCOMPARE(keys, (QStringList{u"role:mod"_s, u"role:mod10"_s, u"role:helper"_s}));
    }
};

// Hands back qExec's status, which is 0 when no test failed.
int runRankingTests(int argc, char **argv)
{
    RankingTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "RankingTests.moc"
