/*
 * Checks who may kick, mute, ban, time out or move a member, and who may create, manage or assign
 * roles. Three inputs describe the acting side and vary separately: the user id, the permissions
 * the server grants, and the member record that carries the roles. Each table row names them, and
 * the slot builds a fixture server from the grants, looks the actor up in a local copy of the
 * members and compares the check's answer. Together the rows set out how ownership, permission and
 * rank combine, and where acting on oneself is treated differently.
 */
#include "permissions/PermissionCatalogue.h"
#include "permissions/RoleHierarchy.h"
#include "tests/core/permissions/ServerFixture.h"
#include "tests/core/permissions/Suites.h"

#include <QTest>

using namespace corvane;
using namespace corvane::permissions;
using namespace Qt::StringLiterals;
using fixture::me;

namespace {

// MoveMembers has to stay last: movingOneself_data takes the first four entries to get a list
// without it.
const QStringList kModeration{u"KickMembers"_s, u"MuteMembers"_s, u"BanMembers"_s,
                              u"TimeoutMembers"_s, u"MoveMembers"_s};
const QStringList kAdministratorOnly{u"Administrator"_s};
const QStringList kManageRolesOnly{u"ManageRoles"_s};

// The actor's member record by id; an empty id means the store has none.
const ServerMember *actorRecord(const QHash<QString, ServerMember> &members, const QString &id)
{
    // The result points into the caller's hash, so that hash must outlive the pointer and stay
    // unchanged while it is used. The slots keep it in a const local for that reason.
    const auto found = members.constFind(id);
    return found == members.cend() ? nullptr : &*found;
}

} // namespace

// addUserColumns sits outside the private slots because Qt Test would run it as a test if it were
// one of them.
class HierarchyTests : public QObject
{
    Q_OBJECT

private:
    // Columns shared by the tables: who the user is, what the server list grants them and
    // which member record stands for them.
    static void addUserColumns()
    {
        // Rows stream these three values first, so a table has to call this before it adds its own
        // columns.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QString>("actor");
    }

private slots:
    void moderation_data()
    {
        addUserColumns();
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("expected");

        // The owner needs neither a grant nor a member record; for others the rows below ask for
        // both.
        QTest::newRow("owner, no list, no record")
            << u"owner"_s << QStringList() << QString() << u"alice"_s << true;
        // Ownership does not reach to oneself here. Moving is the exception, and the slot leaves
        // it out for this row.
        QTest::newRow("owner on themselves")
            << u"owner"_s << QStringList() << u"owner"_s << u"owner"_s << false;
        QTest::newRow("higher on lower")
            << u"alice"_s << kModeration << u"alice"_s << u"carol"_s << true;
        // The actor must rank strictly higher; a tie is refused.
        QTest::newRow("equal ranks")
            << u"alice"_s << kModeration << u"alice"_s << u"bob"_s << false;
        QTest::newRow("lower on higher")
            << u"carol"_s << kModeration << u"carol"_s << u"alice"_s << false;
        // Administrator replaces the missing permission but not the rank: ada is refused against
        // alice, who ranks higher, and allowed against dave in the next row.
        QTest::newRow("administrator below the target")
            << u"ada"_s << kAdministratorOnly << u"ada"_s << u"alice"_s << false;
        QTest::newRow("administrator above the target")
            << u"ada"_s << kAdministratorOnly << u"ada"_s << u"dave"_s << true;
        QTest::newRow("nobody acts on the owner")
            << u"alice"_s << kModeration << u"alice"_s << u"owner"_s << false;
        QTest::newRow("without the permission")
            << u"alice"_s << kManageRolesOnly << u"alice"_s << u"carol"_s << false;
        // The grant alone is not enough: without a record there are no roles to take a rank from,
        // and the check refuses.
        QTest::newRow("without a member record")
            << u"alice"_s << kModeration << QString() << u"carol"_s << false;
        QTest::newRow("on themselves")
            << u"alice"_s << kModeration << u"alice"_s << u"alice"_s << false;
        // A role id that is not among the server's roles adds no rank, so ghost ties with dave at
        // 0. In the next row carol outranks ghost.
        QTest::newRow("unknown role id ranks 0")
            << u"ghost"_s << kModeration << u"ghost"_s << u"dave"_s << false;
        QTest::newRow("unknown role id on a ranked target")
            << u"carol"_s << kModeration << u"carol"_s << u"ghost"_s << true;
        // Ownership is read from the user id and not from the actor's record, so passing the
        // owner's record gives no rights by itself.
        QTest::newRow("no user id: the owner's record is an ordinary one")
            << QString() << QStringList() << u"owner"_s << u"dave"_s << false;
        // With no user id the target cannot be recognised as oneself; the refusal comes from the
        // equal ranks.
        QTest::newRow("no user id: own record counts as an equal")
            << QString() << kModeration << u"alice"_s << u"alice"_s << false;
    }

    void moderation()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, granted);
        QFETCH(QString, actor);
        QFETCH(QString, target);
        QFETCH(bool, expected);
        const auto members = fixture::members();
        const auto roles = fixture::roles();
        const Server server = fixture::server(granted);
        const ServerMember *acting = actorRecord(members, actor);
        // QHash::value returns a copy, which this reference keeps alive until the end of the slot.
        // An unknown name would give a default-made member.
        const ServerMember &targeted = members.value(target);

        QCOMPARE(canKickMember(&server, me(user), acting, targeted, roles), expected);
        QCOMPARE(canMuteMember(&server, me(user), acting, targeted, roles), expected);
        QCOMPARE(canBanMember(&server, me(user), acting, targeted, roles), expected);
        QCOMPARE(canTimeoutMember(&server, me(user), acting, targeted, roles), expected);
        // Moving oneself follows its own rule, covered by movingOneself, so rows where the target
        // is the user are skipped. Without a user id no row counts as oneself and the check runs.
        if (!me(user) || targeted.userId != *me(user))
            QCOMPARE(canMoveMember(&server, me(user), acting, targeted, roles), expected);
        // A missing server refuses in every row, including those that expect true.
        QVERIFY(!canKickMember(nullptr, me(user), acting, targeted, roles));
    }

    void eachActionNeedsItsOwnPermission()
    {
        using Check = bool (*)(const Server *, const std::optional<QString> &, const ServerMember *,
                               const ServerMember &, const QList<Role> &);
        // One pointer type for the five checks means they must keep the same signature, or this
        // table stops compiling.
        const QList<std::pair<QStringView, Check>> actions{
            {kKickMembers, canKickMember}, {kMuteMembers, canMuteMember},
            {kBanMembers, canBanMember},   {kTimeoutMembers, canTimeoutMember},
            {kMoveMembers, canMoveMember},
        };
        const auto members = fixture::members();
        const auto roles = fixture::roles();
        // alice outranks carol, so rank never blocks an action and the result depends on the
        // permission alone.
        const ServerMember *alice = actorRecord(members, u"alice"_s);
        const ServerMember carol = members.value(u"carol"_s);
        for (const auto &granted : actions) {
            const Server server = fixture::server({granted.first.toString()});
            for (const auto &[needed, check] : actions) {
                // Runs all 25 pairs of grant and action, and only the matching ones may pass: with
                // KickMembers granted, canKickMember is true and canBanMember is false.
                QCOMPARE(check(&server, me(u"alice"_s), alice, carol, roles),
                         granted.first == needed);
            }
        }
    }

    void movingOneself_data()
    {
        addUserColumns();
        QTest::addColumn<bool>("expected");

        // No rank is compared when moving oneself, so even dave, who ranks 0, may do it with the
        // permission.
        QTest::newRow("with MoveMembers, lowest rank")
            << u"dave"_s << QStringList{u"MoveMembers"_s} << u"dave"_s << true;
        // Takes the first four entries of kModeration, which leaves out MoveMembers.
        QTest::newRow("without MoveMembers")
            << u"alice"_s << kModeration.mid(0, 4) << u"alice"_s << false;
        QTest::newRow("owner") << u"owner"_s << QStringList() << u"owner"_s << true;
        // A record is not needed either, unlike when moving somebody else.
        QTest::newRow("without a member record")
            << u"dave"_s << QStringList{u"MoveMembers"_s} << QString() << true;
    }

    void movingOneself()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, granted);
        QFETCH(QString, actor);
        QFETCH(bool, expected);
        const auto members = fixture::members();
        const Server server = fixture::server(granted);
        // The target is looked up by the user column, which makes the user and the target the same
        // person in each row.
        QCOMPARE(canMoveMember(&server, me(user), actorRecord(members, actor), members.value(user),
                               fixture::roles()),
                 expected);
    }

    void createAndManageRoles_data()
    {
        addUserColumns();
        QTest::addColumn<bool>("canCreate");
        QTest::addColumn<QStringList>("manageable"); // of everyone, helper, mod, admin

        const QStringList all{u"everyone"_s, u"helper"_s, u"mod"_s, u"admin"_s};
        QTest::newRow("owner, no list, no record")
            << u"owner"_s << QStringList() << QString() << true << all;
        // Only roles strictly below the actor's highest are manageable: alice is a mod, so she
        // gets everyone and helper but not mod itself.
        QTest::newRow("mod with ManageRoles") << u"alice"_s << kManageRolesOnly << u"alice"_s
                                              << true << QStringList{u"everyone"_s, u"helper"_s};
        // Administrator lets ada create roles, yet her helper rank still leaves only everyone
        // below her.
        QTest::newRow("administrator at helper")
            << u"ada"_s << kAdministratorOnly << u"ada"_s << true << QStringList{u"everyone"_s};
        // With a rank of 0 ManageRoles has no effect: nothing can be created, and not even
        // everyone is manageable. The unknown role id in the next row ends the same way.
        QTest::newRow("@everyone only with ManageRoles")
            << u"dave"_s << kManageRolesOnly << u"dave"_s << false << QStringList();
        QTest::newRow("unknown role id with ManageRoles")
            << u"ghost"_s << kManageRolesOnly << u"ghost"_s << false << QStringList();
        QTest::newRow("mod without ManageRoles")
            << u"alice"_s << kModeration << u"alice"_s << false << QStringList();
        QTest::newRow("ManageRoles without a record")
            << u"alice"_s << kManageRolesOnly << QString() << false << QStringList();
    }

    void createAndManageRoles()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, granted);
        QFETCH(QString, actor);
        QFETCH(bool, canCreate);
        QFETCH(QStringList, manageable);
        const auto members = fixture::members();
        const auto roles = fixture::roles();
        const Server server = fixture::server(granted);
        const ServerMember *acting = actorRecord(members, actor);

        QCOMPARE(canCreateRole(&server, me(user), acting, roles), canCreate);
        QStringList managed;
        for (const Role &role : roles) {
            if (canManageRole(&server, me(user), acting, role, roles))
                managed.append(role.id);
        }
        // Manageable roles are compared as a set, so both lists are sorted by id to drop the order
        // of the fixture.
        managed.sort();
        manageable.sort();
        QCOMPARE(managed, manageable);

        // The assignable list is the manageable one in rank order, without @everyone.
        manageable.removeAll(u"everyone"_s);
        QStringList assignable;
        for (const Role &role : getAssignableRoles(&server, me(user), acting, roles, u"en"_s))
            assignable.append(role.id);
        // The order of the assignable list does matter, so it is compared unsorted. For the owner
        // admin, mod, helper is expected, for alice only helper, and for ada an empty list, as
        // everyone has been removed.
        const QStringList byRank{u"admin"_s, u"mod"_s, u"helper"_s};
        QStringList expectedAssignable;
        for (const QString &id : byRank) {
            if (manageable.contains(id))
                expectedAssignable.append(id);
        }
        QCOMPARE(assignable, expectedAssignable);
    }

    void memberRoles_data()
    {
        addUserColumns();
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("expected");

        // Unlike the moderation checks, this one lets the owner act on themselves, even without a
        // record.
        QTest::newRow("owner on themselves, no list")
            << u"owner"_s << QStringList() << QString() << u"owner"_s << true;
        // Changing one's own roles needs ManageRoles but no higher rank, so dave passes at rank 0.
        // Against ghost, who also ranks 0, the tie refuses him in the next row.
        QTest::newRow("@everyone only, on themselves")
            << u"dave"_s << kManageRolesOnly << u"dave"_s << u"dave"_s << true;
        QTest::newRow("@everyone only, on another")
            << u"dave"_s << kManageRolesOnly << u"dave"_s << u"ghost"_s << false;
        QTest::newRow("higher on lower")
            << u"alice"_s << kManageRolesOnly << u"alice"_s << u"carol"_s << true;
        QTest::newRow("equal ranks")
            << u"alice"_s << kManageRolesOnly << u"alice"_s << u"bob"_s << false;
        QTest::newRow("on the owner")
            << u"alice"_s << kManageRolesOnly << u"alice"_s << u"owner"_s << false;
        QTest::newRow("administrator below the target")
            << u"ada"_s << kAdministratorOnly << u"ada"_s << u"alice"_s << false;
        QTest::newRow("without ManageRoles, on themselves")
            << u"alice"_s << kModeration << u"alice"_s << u"alice"_s << false;
        // The record is required even for oneself, which differs from moving oneself.
        QTest::newRow("without a record, on themselves")
            << u"alice"_s << kManageRolesOnly << QString() << u"alice"_s << false;
        // Oneself is recognised by the user id and not by actor and target being the same record;
        // without an id dave is only an equal.
        QTest::newRow("no user id: a record is not the user")
            << QString() << kManageRolesOnly << u"dave"_s << u"dave"_s << false;
    }

    void memberRoles()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, granted);
        QFETCH(QString, actor);
        QFETCH(QString, target);
        QFETCH(bool, expected);
        const auto members = fixture::members();
        const Server server = fixture::server(granted);
        QCOMPARE(canManageMemberRoles(&server, me(user), actorRecord(members, actor),
                                      members.value(target), fixture::roles()),
                 expected);
    }
};

// Returns the status from qExec, which is 0 when no test failed.
int runHierarchyTests(int argc, char **argv)
{
    HierarchyTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "HierarchyTests.moc"
