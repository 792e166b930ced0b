/*
 * Checks which server rights, channel rights and settings tabs a user ends up with, and that the
 * permission list has English texts. Most cases are table driven: a slot whose name ends in _data
 * fills a table, and Qt Test then runs the slot of the same name once for each row. That slot puts
 * the row's grants into a fixture server or a Channel, calls the check under test and compares the
 * answer with the row's expected values. Rows stream their values in the order the columns were
 * added, so columns, rows and QFETCH lines have to change together.
 */
#include "l10n/Dictionary.h"
#include "l10n/Translate.h"
#include "permissions/PermissionCatalogue.h"
#include "permissions/PermissionChecks.h"
#include "permissions/SettingsTabs.h"
#include "tests/core/permissions/ServerFixture.h"
#include "tests/core/permissions/Suites.h"

#include <QTest>

using namespace corvane;
using namespace corvane::permissions;
using namespace Qt::StringLiterals;
using fixture::me;

namespace {

// Keeps the order of the tabs, so comparing the names also checks the order in which the tabs are
// offered.
QStringList tabNames(const QList<SettingsTab> &tabs)
{
    // QHash::value returns an empty string for a tab that has no entry here, so a new tab needs a
    // name before a row can expect it.
    static const QHash<SettingsTab, QString> names{
        {SettingsTab::General, u"General"_s},       {SettingsTab::Permissions, u"Permissions"_s},
        {SettingsTab::Roles, u"Roles"_s},           {SettingsTab::Emojis, u"Emojis"_s},
        {SettingsTab::Moderation, u"Moderation"_s}, {SettingsTab::Bans, u"Bans"_s},
        {SettingsTab::Invites, u"Invites"_s},
    };
    QStringList result;
    for (const SettingsTab tab : tabs)
        result.append(names.value(tab));
    return result;
}

} // namespace

class CatalogueAndChecksTests : public QObject
{
    Q_OBJECT

private slots:
    void catalogueHasEnglishTexts()
    {
        const l10n::Table &english = l10n::Dictionary::builtIn().table(u"en"_s);
        // The catalogue takes its translator as a callback, so the language is chosen here and not
        // inside the list.
        const QList<PermissionOption> options =
            getPermissionOptions([](const QString &key) { return l10n::translate(u"en"_s, key); });
        // The size and both ends are pinned: adding a permission means raising 25, and appending
        // one also changes the expected last value.
        QCOMPARE(options.size(), 25);
        QCOMPARE(options.first().value, u"Administrator"_s);
        QCOMPARE(options.last().value, u"Stream"_s);
        for (const PermissionOption &option : options) {
            // The table itself is asked, not the translated text, so whatever the translator
            // returns for an unknown key cannot hide a missing entry.
            QVERIFY2(english.contains(permissionLabelKey(option.value)), qPrintable(option.value));
            QVERIFY2(english.contains(permissionDescriptionKey(option.value)),
                     qPrintable(option.value));
        }
        // The loop gets its keys from the key functions themselves, so only this literal pins how
        // a key is spelled.
        QCOMPARE(permissionLabelKey(kManageServerSettings),
                 u"serverPermissions.manageServerSettings.label"_s);
        // Shows that the callback's text, and not the key, ends up in the label.
        QCOMPARE(options.at(1).label, u"Server settings"_s);
    }

    void serverPermission_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("ownerId");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("expected");

        // The grant list is empty, so only the match between user and ownerId can give true.
        QTest::newRow("owner with no list")
            << u"owner"_s << u"owner"_s << QStringList() << u"BanMembers"_s << true;
        // Administrator stands in for a permission that is not listed, while in the "not listed"
        // row KickMembers does not stand in for BanMembers.
        QTest::newRow("administrator")
            << u"u1"_s << u"owner"_s << QStringList{u"Administrator"_s} << u"ManageRoles"_s << true;
        QTest::newRow("listed") << u"u1"_s << u"owner"_s << QStringList{u"ManageRoles"_s}
                                << u"ManageRoles"_s << true;
        QTest::newRow("not listed")
            << u"u1"_s << u"owner"_s << QStringList{u"KickMembers"_s} << u"BanMembers"_s << false;
        // Without a user id the owner path is closed, but the grants still count: BanMembers is
        // refused here with an empty list and allowed in the next row, where it is listed.
        QTest::newRow("no user id is no owner")
            << QString() << u"owner"_s << QStringList() << u"BanMembers"_s << false;
        QTest::newRow("no user id keeps the list")
            << QString() << u"owner"_s << QStringList{u"BanMembers"_s} << u"BanMembers"_s << true;
    }

    void serverPermission()
    {
        QFETCH(QString, user);
        QFETCH(QString, ownerId);
        QFETCH(QStringList, granted);
        QFETCH(QString, permission);
        QFETCH(bool, expected);
        Server server = fixture::server(granted);
        // The row decides who owns the server, whatever owner the fixture put there.
        server.ownerId = ownerId;
        QCOMPARE(hasServerPermission(&server, permission, me(user)), expected);
    }

    void channelPermission_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("serverGranted");
        QTest::addColumn<QStringList>("channelEffective");
        QTest::addColumn<bool>("expected");

        // Ownership comes from the server record, so the owner may send even though neither list
        // grants anything.
        QTest::newRow("owner, empty channel list")
            << u"owner"_s << QStringList() << QStringList() << true;
        // Only the channel's effective list counts for a user who is not the owner: the server
        // grants both Administrator and SendMessages, yet the empty channel list gives false.
        QTest::newRow("server grant does not reach the channel")
            << u"u1"_s << QStringList{u"Administrator"_s, u"SendMessages"_s} << QStringList()
            << false;
        QTest::newRow("channel lists it")
            << u"u1"_s << QStringList() << QStringList{u"SendMessages"_s} << true;
        QTest::newRow("channel administrator")
            << u"u1"_s << QStringList() << QStringList{u"Administrator"_s} << true;
        QTest::newRow("channel lists others")
            << u"u1"_s << QStringList() << QStringList{u"ViewChannel"_s} << false;
    }

    void channelPermission()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, serverGranted);
        QFETCH(QStringList, channelEffective);
        QFETCH(bool, expected);
        const Server server = fixture::server(serverGranted);
        Channel channel;
        channel.effectivePermissions = channelEffective;
        QCOMPARE(hasChannelPermission(&server, &channel, kSendMessages, me(user)), expected);
    }

    void missingRecordsGrantNothing()
    {
        // The records grant Administrator and the user is the owner, so in the checks below a
        // refusal can only come from the null pointer.
        Server server = fixture::server({u"Administrator"_s});
        Channel channel;
        channel.effectivePermissions = {u"Administrator"_s};
        channel.currentUserPermissions = QStringList{u"Administrator"_s};
        QVERIFY(!hasServerPermission(nullptr, kBanMembers, me(u"owner"_s)));
        // Even the owner needs both records: a missing channel refuses just as a missing server
        // does.
        QVERIFY(!hasChannelPermission(&server, nullptr, kSendMessages, me(u"owner"_s)));
        QVERIFY(!hasChannelPermission(nullptr, &channel, kSendMessages, me(u"owner"_s)));
        QVERIFY(!canManageMessages(nullptr, nullptr));

        // A record without an owner id must not make an empty user id its owner.
        server = fixture::server({});
        server.ownerId.clear();
        // The empty QString is a present but empty id, a different input from std::nullopt. It
        // equals the cleared ownerId, so a plain comparison would take this user for the owner.
        QVERIFY(!isServerOwner(&server, QString()));
        // The server was rebuilt without grants above; with Administrator still listed this check
        // would pass through the list and say nothing about ownership.
        QVERIFY(!hasServerPermission(&server, kBanMembers, QString()));
    }

    void manageMessages_data()
    {
        // Streamed values must have exactly the column's type, which is why the rows wrap their
        // lists in Own. Own() is a list that is not known, Own(QStringList()) one that is known to
        // be empty.
        QTest::addColumn<std::optional<QStringList>>("channelOwn");
        QTest::addColumn<QStringList>("serverGranted");
        QTest::addColumn<bool>("expected");

        using Own = std::optional<QStringList>;
        QTest::newRow("channel grants")
            << Own(QStringList{u"ManageMessages"_s}) << QStringList() << true;
        QTest::newRow("channel administrator")
            << Own(QStringList{u"Administrator"_s}) << QStringList() << true;
        // The channel list does not override the server list: when it lacks the permission, a
        // server grant is still enough. The next row shows the same for an unknown list.
        QTest::newRow("empty channel list, server grants")
            << Own(QStringList()) << QStringList{u"ManageMessages"_s} << true;
        QTest::newRow("unknown channel list, server administrator")
            << Own() << QStringList{u"Administrator"_s} << true;
        // canManageMessages takes no user id, so it cannot see ownership, and empty lists give
        // false even for an owner.
        QTest::newRow("owner with empty lists") << Own(QStringList()) << QStringList() << false;
        QTest::newRow("other permissions only")
            << Own(QStringList{u"SendMessages"_s}) << QStringList{u"ManageRoles"_s} << false;
    }

    void manageMessages()
    {
        QFETCH(std::optional<QStringList>, channelOwn);
        QFETCH(QStringList, serverGranted);
        QFETCH(bool, expected);
        const Server server = fixture::server(serverGranted);
        Channel channel;
        channel.currentUserPermissions = channelOwn;
        QCOMPARE(canManageMessages(&server, &channel), expected);
        // Without a channel the answer has to equal the plain server check. That check gets
        // std::nullopt because there is no user to pass on, which leaves only the grants.
        QCOMPARE(canManageMessages(&server, nullptr),
                 hasServerPermission(&server, kManageMessages, std::nullopt));
    }

    void settingsTabs_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("initial");

        // This is also the order in which tabs are offered; the shorter lists below follow it.
        const QStringList all{u"General"_s,    u"Permissions"_s, u"Roles"_s,  u"Emojis"_s,
                              u"Moderation"_s, u"Bans"_s,        u"Invites"_s};
        QTest::newRow("owner") << u"owner"_s << QStringList() << all << u"General"_s;
        QTest::newRow("administrator")
            << u"u1"_s << QStringList{u"Administrator"_s} << all << u"General"_s;
        // With no tab allowed the initial one is still General, so a caller cannot take the
        // initial tab as proof of access.
        QTest::newRow("nothing") << u"u1"_s << QStringList() << QStringList() << u"General"_s;
        // One grant can open several tabs, and the first allowed one becomes the initial tab:
        // Moderation and Bans are allowed, so Moderation is opened.
        QTest::newRow("kick only") << u"u1"_s << QStringList{u"KickMembers"_s}
                                   << QStringList{u"Moderation"_s, u"Bans"_s} << u"Moderation"_s;
        QTest::newRow("roles only")
            << u"u1"_s << QStringList{u"ManageRoles"_s}
            << QStringList{u"Roles"_s, u"Moderation"_s, u"Bans"_s} << u"Roles"_s;
        QTest::newRow("channels and emojis")
            << u"u1"_s << QStringList{u"ManageCustomEmoji"_s, u"EditChannels"_s}
            << QStringList{u"Permissions"_s, u"Emojis"_s} << u"Permissions"_s;
        QTest::newRow("manage invites only") << u"u1"_s << QStringList{u"ManageInvites"_s}
                                             << QStringList{u"Invites"_s} << u"Invites"_s;
    }

    void settingsTabs()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, granted);
        QFETCH(QStringList, allowed);
        QFETCH(QString, initial);
        const Server server = fixture::server(granted);
        // The namespace is needed: inside this class the bare name settingsTabs finds the slot
        // itself, which takes no arguments.
        const SettingsTabAccess access = permissions::settingsTabs(&server, me(user));
        QCOMPARE(tabNames(access.allowed), allowed);
        QCOMPARE(tabNames({access.initial}), QStringList{initial});
    }
};

// qExec returns 0 when no test failed, so the caller can use the result as a pass or fail status.
int runCatalogueAndChecksTests(int argc, char **argv)
{
    CatalogueAndChecksTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "CatalogueAndChecksTests.moc"
