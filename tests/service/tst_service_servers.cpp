/*
 * Drives the service as the owner and a plain member of one server, and checks permissions,
 * channel layout, roles, messages, notifications, reactions, pins, search and slash commands. Each
 * test builds its own ServiceFixture and a Community on top of it, so the tests share no rows and
 * don't depend on their order. Requests carry one of the users' tokens, and results are read from
 * the reply, from a later GET or from the events the fixture records. Recording covers the setup
 * as well, so a test either clears the list before its request or picks events by name.
 */
#include "service/api/ServerRoutes.h"
#include "tests/service/ServiceFixture.h"

using namespace corvane::service;
using namespace corvane::service::testing;

// An owner with a server and a plain member in it.
struct Community
{
    // Registers both users first, since the server is created with the owner's token and the
    // member is added by id. The member joins directly through the context, without a request of
    // their own.
    explicit Community(ServiceFixture &fixture)
        : fixture(fixture)
    {
        const QJsonObject ownerSession = fixture.registerUser(QStringLiteral("owner"));
        const QJsonObject memberSession = fixture.registerUser(QStringLiteral("member"));
        owner = tokenOf(ownerSession);
        member = tokenOf(memberSession);
        ownerId = idOf(ownerSession);
        memberId = idOf(memberSession);
        // The blanks around the name are deliberate: the snapshot test expects "Guild" back, so
        // they must be trimmed when the server is created.
        serverId =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral(" Guild ")}}, owner)
                .object()
                .value(QStringLiteral("id"))
                .toString();
        addMember(fixture.service->context(), serverId, memberId);
        for (const QJsonValue &channel :
             fixture
                 .call("GET", QStringLiteral("/servers/%1/channels").arg(serverId), QByteArray(),
                       owner)
                 .array()) {
            // Keeps the id of the text channel that a new server comes with; channels of other
            // types are passed over. Had there been several text channels, the last one listed
            // would win.
            if (channel.toObject().value(QStringLiteral("type")).toString() ==
                QStringLiteral("text"))
                textChannel = channel.toObject().value(QStringLiteral("id")).toString();
        }
    }

    // Returns the whole reply, so callers can check the status of a refused post or take the id of
    // an accepted one.
    Reply post(const QString &token, const QString &content)
    {
        return fixture.call("POST", QStringLiteral("/channels/%1/messages").arg(textChannel),
                            QJsonObject{{QStringLiteral("content"), content}}, token);
    }

    // A reference, so the fixture has to be created first and live longer than the Community.
    ServiceFixture &fixture;
    QString owner, member, ownerId, memberId, serverId, textChannel;
};

class TestServiceServers : public QObject
{
    Q_OBJECT

private slots:
    // The member's view of the server holds its name, its size and the member's own permissions,
    // and to an outsider the server doesn't exist.
    void serverSnapshotForOwnerAndMember()
    {
        ServiceFixture fixture;
        Community community(fixture);
        const Reply server =
            fixture.call("GET", QStringLiteral("/servers/%1").arg(community.serverId), QByteArray(),
                         community.member);
        QCOMPARE(server.status, 200);
        QCOMPARE(server.object().value(QStringLiteral("name")).toString(), QStringLiteral("Guild"));
        // The owner counts as a member, so one added member makes two.
        QCOMPARE(server.object().value(QStringLiteral("memberCount")).toInt(), 2);
        const QJsonArray memberPermissions =
            server.object().value(QStringLiteral("currentUserPermissions")).toArray();
        // SendMessages comes without any role being assigned, and ManageRoles does not, which is
        // what sets a plain member apart from a moderator in the later tests.
        QVERIFY(memberPermissions.contains(QStringLiteral("SendMessages")));
        QVERIFY(!memberPermissions.contains(QStringLiteral("ManageRoles")));
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/servers/%1/members").arg(community.serverId),
                           QByteArray(), community.member)
                     .array()
                     .size(),
                 2);
        // The one role is the one a server starts with; nothing in the setup creates another.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/servers/%1/roles").arg(community.serverId),
                           QByteArray(), community.member)
                     .array()
                     .size(),
                 1);

        const QString stranger = tokenOf(fixture.registerUser(QStringLiteral("stranger")));
        const Reply hidden = fixture.call(
            "GET", QStringLiteral("/servers/%1").arg(community.serverId), QByteArray(), stranger);
        // A non-member gets 404 with a not-found code instead of 403, so the reply doesn't confirm
        // that the id is in use.
        QCOMPARE(hidden.status, 404);
        QCOMPARE(hidden.code(), QStringLiteral("moderation.server_not_found"));
    }

    // Requests that the owner may make and a plain member may not. Each body has to be valid,
    // because the test sends it a second time as the owner and expects success.
    void permissionRefusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("rename server") << QByteArray("PATCH") << QStringLiteral("/servers/{s}")
                                       << QByteArray(R"({"name":"x"})");
        QTest::newRow("create channel")
            << QByteArray("POST") << QStringLiteral("/servers/{s}/channels")
            << QByteArray(R"({"name":"x","type":"text"})");
        QTest::newRow("create role")
            << QByteArray("POST") << QStringLiteral("/servers/{s}/roles") << QByteArray("{}");
        // Two empty lists are a valid layout that moves nothing, so the refusal rests on the
        // permission alone.
        QTest::newRow("reorder layout")
            << QByteArray("PUT") << QStringLiteral("/servers/{s}/channels/layout")
            << QByteArray(R"({"categories":[],"channels":[]})");
        QTest::newRow("delete channel")
            << QByteArray("DELETE") << QStringLiteral("/servers/{s}/channels/{c}") << QByteArray();
        QTest::newRow("delete server")
            << QByteArray("DELETE") << QStringLiteral("/servers/{s}") << QByteArray();
        // {o} is the owner's id: the member tries to change the roles of someone above them, while
        // the owner may send the same request about themselves.
        QTest::newRow("owner's roles")
            << QByteArray("PUT") << QStringLiteral("/servers/{s}/members/{o}/roles")
            << QByteArray(R"({"roleIds":[]})");
    }

    // The member goes first. In the other order a row such as deleting the server would leave
    // nothing for the member to be refused on.
    void permissionRefusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        ServiceFixture fixture;
        Community community(fixture);
        path.replace(QStringLiteral("{s}"), community.serverId)
            .replace(QStringLiteral("{c}"), community.textChannel)
            .replace(QStringLiteral("{o}"), community.ownerId);
        const Reply refused = fixture.call(method, path, body, community.member);
        QCOMPARE(refused.status, 403);
        QVERIFY(!refused.code().isEmpty());
        // Setup events are still in the list, so the test looks at the last one instead of
        // demanding an empty list. A refused layout change must not have announced itself.
        QVERIFY(fixture.events.events.isEmpty() ||
                fixture.events.events.last().target != QStringLiteral("ChannelLayoutChanged"));
        QVERIFY(fixture.call(method, path, body, community.owner).status < 300);
    }

    // A layout is written whole or not at all: a malformed or foreign entry anywhere refuses
    // it with nothing stored and no event; a good one is stored as sent and announced.
    void layoutSaveIsTakenWholeOrRefused_data()
    {
        // Bodies use {cat} for a category of this server, {c} for its text channel and {other} for
        // a category of a second server.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // A fragment without the outer braces; rows add those together with their own channels
        // list. It asks for position 1, which the success case later looks for.
        const QByteArray good = R"("categories":[{"id":"{cat}","position":1}])";
        QTest::newRow("a good layout")
            << QByteArray("{" + good +
                          R"(,"channels":[{"id":"{c}","categoryId":"{cat}","position":0}]})")
            << 204;
        // Each entry would be fine alone, but the same channel at positions 0 and 1 contradicts
        // itself, so the request is refused as malformed.
        QTest::newRow("a channel twice")
            << QByteArray("{" + good +
                          R"(,"channels":[{"id":"{c}","position":0},{"id":"{c}","position":1}]})")
            << 400;
        QTest::newRow("a category twice")
            << QByteArray(
                   R"({"categories":[{"id":"{cat}","position":0},{"id":"{cat}","position":2}],"channels":[]})")
            << 400;
        // The categories part is valid here, so a service that stored it before reading the
        // channels would be caught by the comparison.
        QTest::newRow("a position below zero")
            << QByteArray("{" + good + R"(,"channels":[{"id":"{c}","position":-1}]})") << 400;
        QTest::newRow("an entry that is no object")
            << QByteArray("{" + good + R"(,"channels":["{c}"]})") << 400;
        // The category exists and the caller owns its server as well, yet it is not part of this
        // server, so it is treated as not found.
        QTest::newRow("another server's category")
            << QByteArray("{" + good +
                          R"(,"channels":[{"id":"{c}","categoryId":"{other}","position":0}]})")
            << 404;
        // The first entry is valid and would move the channel to position 3. It comes before the
        // unknown one so that a save done entry by entry would leave a trace.
        QTest::newRow("an unknown channel after a good one")
            << QByteArray("{" + good +
                          R"(,"channels":[{"id":"{c}","position":3},{"id":"nope","position":0}]})")
            << 404;
    }

    // Sends each layout as the owner, so permissions play no part, and compares the channel tree
    // read before and after it.
    void layoutSaveIsTakenWholeOrRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        ServiceFixture fixture;
        Community community(fixture);
        // Creates a category named Rooms in the given server and returns its id; used for this
        // server and for the other one.
        const auto idOfCreated = [&](const QString &serverId) {
            return fixture
                .call("POST", QStringLiteral("/servers/%1/channels/categories").arg(serverId),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("Rooms")}},
                      community.owner)
                .object()
                .value(QStringLiteral("id"))
                .toString();
        };
        const QString category = idOfCreated(community.serverId);
        // The second server is made for all rows, even those without {other}, so that the setup is
        // the same throughout.
        const QString otherServer =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("Elsewhere")}},
                      community.owner)
                .object()
                .value(QStringLiteral("id"))
                .toString();
        // QByteArray::replace edits body in place. The braces keep {c} from matching inside {cat},
        // and idOfCreated creates the other server's category while the arguments are worked out,
        // still before the first reading.
        body.replace("{cat}", category.toUtf8())
            .replace("{c}", community.textChannel.toUtf8())
            .replace("{other}", idOfCreated(otherServer).toUtf8());
        // Reads the tree through the API and returns it as a pair: index 0 is the list of
        // channels, index 1 the list of categories. Called afresh each time, so it shows the
        // current state.
        const auto structure = [&] {
            const QString base = QStringLiteral("/servers/%1/channels").arg(community.serverId);
            return QJsonArray{fixture.call("GET", base, QByteArray(), community.owner).json,
                              fixture
                                  .call("GET", base + QStringLiteral("/categories"), QByteArray(),
                                        community.owner)
                                  .json};
        };
        const QJsonArray before = structure();
        // Creating the categories and the second server raised events of its own, and the checks
        // below count all that remain.
        fixture.events.events.clear();

        const Reply saved = fixture.call(
            "PUT", QStringLiteral("/servers/%1/channels/layout").arg(community.serverId), body,
            community.owner);
        QCOMPARE(saved.status, status);
        // Covers the 400 and 404 rows alike. The return is needed because the checks after it are
        // true for a stored layout only.
        if (status >= 300) {
            QCOMPARE(structure(), before);
            QVERIFY(fixture.events.events.isEmpty());
            return;
        }
        // One save makes one announcement, however many channels and categories it moves.
        QCOMPARE(fixture.events.events.size(), 1);
        QCOMPARE(fixture.events.events.first().target, QStringLiteral("ChannelLayoutChanged"));
        for (const QJsonValue &channel : structure().at(0).toArray()) {
            // Other channels of the server, which the layout did not mention, are skipped; the
            // text channel must now sit in the category at position 0.
            if (channel[QStringLiteral("id")].toString() == community.textChannel) {
                QCOMPARE(channel[QStringLiteral("categoryId")].toString(), category);
                QCOMPARE(channel[QStringLiteral("position")].toInt(), 0);
            }
        }
        // Reads the category's position from the second half of the pair; 1 is the value sent in
        // the shared fragment.
        QCOMPARE(structure().at(1).toArray().first()[QStringLiteral("position")].toInt(), 1);
    }

    // An overwrite for everyone takes a permission away in one channel. The first post shows that
    // the member could send before it, so the later 403 is due to the overwrite.
    void channelOverwriteDeniesSending()
    {
        ServiceFixture fixture;
        Community community(fixture);
        QCOMPARE(community.post(community.member, QStringLiteral("before")).status, 201);
        // The target type Everyone names no user or role id, unlike an overwrite aimed at a single
        // member.
        const QByteArray overrides =
            R"({"overrides":[{"targetType":"Everyone","allowPermissions":[],"denyPermissions":["SendMessages"]}]})";
        QCOMPARE(fixture
                     .call("PUT",
                           QStringLiteral("/servers/%1/channels/%2/permissions")
                               .arg(community.serverId, community.textChannel),
                           overrides, community.owner)
                     .status,
                 204);
        const Reply channels =
            fixture.call("GET", QStringLiteral("/servers/%1/channels").arg(community.serverId),
                         QByteArray(), community.member);
        for (const QJsonValue &channel : channels.array()) {
            // The channel list must already report the reduced rights, so that a client can tell
            // from it that sending is not possible.
            if (channel.toObject().value(QStringLiteral("id")).toString() == community.textChannel)
                QVERIFY(!channel.toObject()
                             .value(QStringLiteral("effectivePermissions"))
                             .toArray()
                             .contains(QStringLiteral("SendMessages")));
        }
        // The refusal is a 403, not a 404: SendMessages is denied but the channel remains visible
        // to the member.
        QCOMPARE(community.post(community.member, QStringLiteral("after")).status, 403);
        // The owner is part of everyone too, but a channel overwrite doesn't bind them.
        QCOMPARE(community.post(community.owner, QStringLiteral("owner still can")).status, 201);
    }

    // Makes the member a moderator with one permission, ManageRoles, and then probes how far that
    // reaches: below their own role, at it, and beyond the permissions they hold.
    void roleHierarchyLimitsModerators()
    {
        ServiceFixture fixture;
        Community community(fixture);
        // The empty body is enough to create a role; its name and permissions are set by the PATCH
        // that follows.
        const QString roleId =
            fixture
                .call("POST", QStringLiteral("/servers/%1/roles").arg(community.serverId),
                      QJsonObject{}, community.owner)
                .object()
                .value(QStringLiteral("id"))
                .toString();
        QCOMPARE(fixture
                     .call("PATCH",
                           QStringLiteral("/servers/%1/roles/%2").arg(community.serverId, roleId),
                           QByteArray(R"({"name":"Mods","permissions":["ManageRoles"]})"),
                           community.owner)
                     .status,
                 200);
        // The list replaces the member's assigned roles as a whole, so it must name each role they
        // are to have.
        QCOMPARE(fixture
                     .call("PUT",
                           QStringLiteral("/servers/%1/members/%2/roles")
                               .arg(community.serverId, community.memberId),
                           QJsonObject{{QStringLiteral("roleIds"), QJsonArray{roleId}}},
                           community.owner)
                     .status,
                 204);
        // Creating and editing the role changes no membership, so the assignment accounts for the
        // single event.
        QCOMPARE(fixture.events.named(QStringLiteral("ServerMembersChanged")).size(), 1);
        // The moderator can make a role below their own but cannot edit their own highest role.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/servers/%1/roles").arg(community.serverId),
                           QJsonObject{}, community.member)
                     .status,
                 201);
        // ManageRoles alone doesn't suffice here, because Mods is the member's highest role and
        // not below it.
        QCOMPARE(fixture
                     .call("PATCH",
                           QStringLiteral("/servers/%1/roles/%2").arg(community.serverId, roleId),
                           QByteArray(R"({"name":"Boss"})"), community.member)
                     .status,
                 403);
        // Nobody grants a permission they lack.
        const QString lower =
            fixture
                .call("GET", QStringLiteral("/servers/%1/roles").arg(community.serverId),
                      QByteArray(), community.member)
                .array()
                .at(1)
                .toObject()
                .value(QStringLiteral("id"))
                .toString();
        // Three roles exist by now, the initial one, Mods and the one the member just made, which
        // the list holds at index 1. The member may edit that role, so the 403 has to come from
        // BanMembers, which they don't have.
        QCOMPARE(fixture
                     .call("PATCH",
                           QStringLiteral("/servers/%1/roles/%2").arg(community.serverId, lower),
                           QByteArray(R"({"permissions":["BanMembers"]})"), community.member)
                     .status,
                 403);
    }

    // Follows one channel through posting, paging, reading, a mention and a reply. The stages
    // build on each other: the unread counts and the notification counts depend on exactly the
    // messages posted before them.
    void messagesPagesMentionsAndReadStates()
    {
        ServiceFixture fixture;
        Community community(fixture);
        // Posts m0 to m6 as the owner, so that all seven are unread for the member.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(community.post(community.owner, QStringLiteral("m%1").arg(i)).status, 201);
        QCOMPARE(fixture.events.named(QStringLiteral("NewMessage")).size(), 7);
        // Every member who may view the channel, whichever channel each has on screen.
        QStringList audience{groups::user(community.ownerId), groups::user(community.memberId)};
        // The groups are compared as an ordered list, and the ids are random, so the expected list
        // is sorted to match the order in which the event names them.
        audience.sort();
        QCOMPARE(fixture.events.named(QStringLiteral("NewMessage")).first().groups, audience);

        const QString path = QStringLiteral("/channels/%1/messages").arg(community.textChannel);
        const Reply newest =
            fixture.call("GET", path + QStringLiteral("?limit=3"), QByteArray(), community.member);
        QCOMPARE(newest.status, 200);
        const QJsonArray page = newest.object().value(QStringLiteral("messages")).toArray();
        // With a limit of 3 the newest messages m4, m5 and m6 are returned, and they run from
        // oldest to newest within the page. hasMore is true because m0 to m3 remain.
        QCOMPARE(page.size(), 3);
        QCOMPARE(page.first().toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("m4"));
        QCOMPARE(page.last().toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("m6"));
        QVERIFY(newest.object().value(QStringLiteral("hasMore")).toBool());
        // The id of m4, the first message on this page, serves as the cursor for the next.
        const QString oldest = newest.object().value(QStringLiteral("oldestId")).toString();
        const Reply older = fixture.call("GET", path + QStringLiteral("?limit=10&before=") + oldest,
                                         QByteArray(), community.member);
        // The cursor itself is excluded: before m4 there are m0, m1, m2 and m3. Four is fewer than
        // the limit of 10, so nothing older is left.
        QCOMPARE(older.object().value(QStringLiteral("messages")).toArray().size(), 4);
        QVERIFY(!older.object().value(QStringLiteral("hasMore")).toBool());

        const Reply states =
            fixture.call("GET", QStringLiteral("/servers/%1/read-states").arg(community.serverId),
                         QByteArray(), community.member);
        // A member who has read nothing has all seven messages unread.
        QCOMPARE(states.array().first().toObject().value(QStringLiteral("unreadCount")).toInt(), 7);
        const QString last = page.last().toObject().value(QStringLiteral("id")).toString();
        // Reading m6, the newest message, brings the count from 7 to 0, and the reply already
        // carries the new state.
        const Reply read = fixture.call(
            "PUT", QStringLiteral("/channels/%1/read-state").arg(community.textChannel),
            QJsonObject{{QStringLiteral("lastReadMessageId"), last}}, community.member);
        QCOMPARE(read.status, 200);
        QCOMPARE(read.object().value(QStringLiteral("unreadCount")).toInt(), 0);
        QCOMPARE(read.object().value(QStringLiteral("lastReadMessageId")).toString(), last);
        // An older position does not move the read state back.
        fixture.call("PUT", QStringLiteral("/channels/%1/read-state").arg(community.textChannel),
                     QJsonObject{{QStringLiteral("lastReadMessageId"), oldest}}, community.member);
        // The position sent above was m4; had it been accepted, m5 and m6 would be unread again
        // and this would be 2.
        QCOMPARE(fixture
                     .call("GET",
                           QStringLiteral("/channels/%1/read-state").arg(community.textChannel),
                           QByteArray(), community.member)
                     .object()
                     .value(QStringLiteral("unreadCount"))
                     .toInt(),
                 0);

        // A mention notifies the member once; a reply to the owner notifies the owner.
        const Reply mention = community.post(
            community.owner, QStringLiteral("hey <@%1> and <@%1>").arg(community.memberId));
        const QList<RecordingEvents::Event> created =
            fixture.events.named(QStringLiteral("NotificationCreated"));
        // The text names the member twice, yet one message makes at most one notification for
        // them. The author gets none.
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().groups, QStringList{groups::user(community.memberId)});
        QCOMPARE(created.first().payload.value(QStringLiteral("type")).toString(),
                 QStringLiteral("user_tagged"));
        const Reply notifications =
            fixture.call("GET", QStringLiteral("/notifications"), QByteArray(), community.member);
        QCOMPARE(notifications.array().size(), 1);
        // Counts mentions per channel; the seven earlier messages mentioned nobody, so the channel
        // stands at 1.
        const Reply tags = fixture.call("GET", QStringLiteral("/notifications/channel-tag-counts"),
                                        QByteArray(), community.member);
        QCOMPARE(tags.array().first().toObject().value(QStringLiteral("count")).toInt(), 1);
        // Answers the message that held the mention. Its author is the owner, which makes the
        // owner the one to be notified.
        const Reply reply =
            fixture.call("POST", QStringLiteral("/channels/%1/messages").arg(community.textChannel),
                         QJsonObject{{QStringLiteral("content"), QStringLiteral("yes?")},
                                     {QStringLiteral("replyToMessageId"),
                                      mention.object().value(QStringLiteral("id"))}},
                         community.member);
        // The reply carries a summary of the message it answers, so a client can name the author
        // without fetching that message.
        QCOMPARE(reply.object()
                     .value(QStringLiteral("replyTo"))
                     .toObject()
                     .value(QStringLiteral("authorId"))
                     .toString(),
                 community.ownerId);
        // The owner's own posts and the mention they wrote add nothing here; the reply is the
        // single unread entry.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/notifications/unread-count"), QByteArray(),
                           community.owner)
                     .object()
                     .value(QStringLiteral("unreadCount"))
                     .toInt(),
                 1);
        // With markAll set, no list of notification ids is needed, and the next count must be 0.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/notifications/read"),
                           QByteArray(R"({"markAll":true})"), community.owner)
                     .status,
                 204);
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/notifications/unread-count"), QByteArray(),
                           community.owner)
                     .object()
                     .value(QStringLiteral("unreadCount"))
                     .toInt(),
                 0);
    }

    // Takes one message of the member's through its whole life. The order matters: the search
    // expects the edited text, and the deletion comes last because the earlier steps need the
    // message.
    void editDeleteReactAndPin()
    {
        ServiceFixture fixture;
        Community community(fixture);
        const QString id = community.post(community.member, QStringLiteral("hello"))
                               .object()
                               .value(QStringLiteral("id"))
                               .toString();
        // The address of the message, to which the later requests append the reaction and pin
        // paths.
        const QString base =
            QStringLiteral("/channels/%1/messages/%2").arg(community.textChannel, id);
        // Even the owner may not change someone else's words, though they may delete the message
        // further down.
        QCOMPARE(fixture.call("PATCH", base, QByteArray(R"({"content":"edited"})"), community.owner)
                     .status,
                 403);
        const Reply edited =
            fixture.call("PATCH", base, QByteArray(R"({"content":"edited"})"), community.member);
        QVERIFY(!edited.object().value(QStringLiteral("editedAt")).isNull());

        const Reply reacted = fixture.call("PUT", base + QStringLiteral("/reactions/me"),
                                           QByteArray(R"({"unicodeEmoji":"👍"})"), community.owner);
        QCOMPARE(reacted.status, 200);
        const QJsonObject reaction =
            reacted.object().value(QStringLiteral("reactions")).toArray().first().toObject();
        // The count covers all users, whereas reactedByCurrentUser is about the caller, here the
        // owner who has just reacted.
        QCOMPARE(reaction.value(QStringLiteral("count")).toInt(), 1);
        QVERIFY(reaction.value(QStringLiteral("reactedByCurrentUser")).toBool());
        // A reaction is either a Unicode emoji or a custom one; naming both is refused even though
        // the first would be valid alone.
        QCOMPARE(fixture
                     .call("PUT", base + QStringLiteral("/reactions/me"),
                           QByteArray(R"({"unicodeEmoji":"👍","customEmojiId":"x"})"),
                           community.owner)
                     .status,
                 400);
        // One copy per member, each marking that member's own reactions.
        const auto updates = fixture.events.named(QStringLiteral("MessageReactionUpdated"));
        // One accepted reaction and two members make two events; the refused request above adds
        // none.
        QCOMPARE(updates.size(), 2);
        for (const auto &update : updates) {
            // Each copy goes to a single user's group, so whoever is not the owner must be the
            // member, and the next check makes sure of that.
            const bool owners =
                update.groups == QStringList{QStringLiteral("user:") + community.ownerId};
            QVERIFY(owners ||
                    update.groups == QStringList{QStringLiteral("user:") + community.memberId});
            // The owner reacted and the member did not, so the flag must be true in the owner's
            // copy and false in the member's. A shared payload would be wrong for one of them.
            QCOMPARE(update.payload.value(QStringLiteral("reactions"))
                         .toArray()
                         .first()
                         .toObject()
                         .value(QStringLiteral("reactedByCurrentUser"))
                         .toBool(),
                     owners);
        }

        // Having written the message gives the member no right to pin it; the owner may. The pin
        // list, in contrast, is open to the member.
        QCOMPARE(fixture.call("PUT", base + QStringLiteral("/pin"), QByteArray(), community.member)
                     .status,
                 403);
        QCOMPARE(fixture.call("PUT", base + QStringLiteral("/pin"), QByteArray(), community.owner)
                     .status,
                 200);
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/channels/%1/pins").arg(community.textChannel),
                           QByteArray(), community.member)
                     .array()
                     .size(),
                 1);

        // The upper-case EDIT has to find "edited", so the search ignores case, matches part of a
        // word and looks at the text after the edit.
        const Reply search = fixture.call(
            "GET", QStringLiteral("/channels/%1/messages/search?q=EDIT").arg(community.textChannel),
            QByteArray(), community.member);
        QCOMPARE(search.object().value(QStringLiteral("messages")).toArray().size(), 1);

        QCOMPARE(fixture.call("DELETE", base, QByteArray(), community.owner).status, 204);
        QCOMPARE(fixture.events.named(QStringLiteral("MessageDeleted")).size(), 1);
        // A deleted message keeps its place in the channel's page, marked as deleted and with its
        // content emptied, so the text can't be read any more.
        const QJsonObject gone =
            fixture
                .call("GET", QStringLiteral("/channels/%1/messages").arg(community.textChannel),
                      QByteArray(), community.member)
                .object()
                .value(QStringLiteral("messages"))
                .toArray()
                .first()
                .toObject();
        QVERIFY(gone.value(QStringLiteral("isDeleted")).toBool());
        QCOMPARE(gone.value(QStringLiteral("content")).toString(), QString());
    }

    // The reaction details name the emoji and its people; a custom emoji of another server needs
    // UseExternalEmoji; a channel holds at most 50 pins.
    void reactionDetailsExternalEmojiAndPinLimit()
    {
        // Three parts share one message: who reacted with an emoji, which custom emoji may be
        // used, and how many pins fit. The first two leave the message unpinned, which the last
        // part relies on.
        ServiceFixture fixture;
        Community community(fixture);
        ApiContext &ctx = fixture.service->context();
        const QString id = community.post(community.member, QStringLiteral("react to me"))
                               .object()
                               .value(QStringLiteral("id"))
                               .toString();
        const QString base =
            QStringLiteral("/channels/%1/messages/%2").arg(community.textChannel, id);
        const QByteArray thumbs(R"({"unicodeEmoji":"👍"})");
        // The owner reacts before the member, which fixes the order in which the two are expected
        // in the details.
        QCOMPARE(
            fixture.call("PUT", base + QStringLiteral("/reactions/me"), thumbs, community.owner)
                .status,
            200);
        QCOMPARE(
            fixture.call("PUT", base + QStringLiteral("/reactions/me"), thumbs, community.member)
                .status,
            200);
        // The query value is the percent-encoded UTF-8 form of the thumbs-up emoji sent in the
        // bodies above. It limits the answer to that emoji, hence the single entry.
        const QJsonArray details =
            fixture
                .call("GET", base + QStringLiteral("/reactions/details?unicodeEmoji=%F0%9F%91%8D"),
                      QByteArray(), community.member)
                .object()
                .value(QStringLiteral("reactions"))
                .toArray();
        QCOMPARE(details.size(), 1);
        const QJsonObject entry = details.first().toObject();
        // For a Unicode emoji the key is the character itself.
        QCOMPARE(entry.value(QStringLiteral("key")).toString(), QStringLiteral("👍"));
        QCOMPARE(entry.value(QStringLiteral("kind")).toString(), QStringLiteral("unicode"));
        const QJsonArray users = entry.value(QStringLiteral("users")).toArray();
        QCOMPARE(users.size(), 2);
        // The owner reacted first and is listed first. The member sends the request, so
        // isCurrentUser is false for the owner and true for the second user.
        QCOMPARE(users.at(0).toObject().value(QStringLiteral("userId")).toString(),
                 community.ownerId);
        QVERIFY(!users.at(0).toObject().value(QStringLiteral("isCurrentUser")).toBool());
        QVERIFY(users.at(1).toObject().value(QStringLiteral("isCurrentUser")).toBool());

        // The server's own emoji is fine; another server's needs UseExternalEmoji.
        const QString otherServer =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("Elsewhere")}},
                      community.member)
                .object()
                .value(QStringLiteral("id"))
                .toString();
        const QString own = ApiContext::newId();
        const QString foreign = ApiContext::newId();
        // Writes both rows directly, as a real emoji would need an uploaded image: own belongs to
        // the server under test, foreign to the server the member has just created. The loop pairs
        // each emoji id with its server.
        for (const auto &[emojiId, serverId] :
             {std::pair{own, community.serverId}, std::pair{foreign, otherServer}})
            ctx.db.exec(QStringLiteral("INSERT INTO emojis (id, server_id, name, image_url, "
                                       "is_animated) VALUES (?, ?, 'wave', 'http://x/e', 0)"),
                        {emojiId, serverId});
        // Reacts as the member, whose rights come from the server's roles; the owner would not be
        // held back by a missing permission.
        auto react = [&](const QString &emojiId) {
            return fixture.call("PUT", base + QStringLiteral("/reactions/me"),
                                QJsonObject{{QStringLiteral("customEmojiId"), emojiId}},
                                community.member);
        };
        const Reply custom = react(own);
        QCOMPARE(custom.status, 200);
        // The thumbs-up came first, so the new custom reaction is the last in the list. It brings
        // the emoji's name along for display.
        const QJsonObject customEntry =
            custom.object().value(QStringLiteral("reactions")).toArray().last().toObject();
        QCOMPARE(customEntry.value(QStringLiteral("kind")).toString(), QStringLiteral("custom"));
        QCOMPARE(customEntry.value(QStringLiteral("customEmoji"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 QStringLiteral("wave"));
        // Takes the permission's name out of the stored permissions of the server's roles, leaving
        // the others in place. The owner's rights are not touched by it, but the member has no
        // other source for this one.
        ctx.db.exec(QStringLiteral("UPDATE roles SET permissions = replace(permissions, "
                                   "'UseExternalEmoji', '') WHERE server_id = ?"),
                    {community.serverId});
        fixture.events.events.clear();
        // The member owns the server the emoji comes from, and is still refused: what counts is
        // the permission in the server where the emoji is used.
        QCOMPARE(react(foreign).status, 403);
        QVERIFY(fixture.events.events.isEmpty());
        // The member has already reacted with this emoji, so this also shows that repeating a
        // reaction succeeds.
        QCOMPARE(react(own).status, 200);

        // Fifty pins fill the channel; taking one down makes room again.
        for (int i = 0; i < 50; ++i)
            QCOMPARE(fixture
                         .call("PUT",
                               QStringLiteral("/channels/%1/messages/%2/pin")
                                   .arg(community.textChannel,
                                        community.post(community.member, QStringLiteral("p"))
                                            .object()
                                            .value(QStringLiteral("id"))
                                            .toString()),
                               QByteArray(), community.owner)
                         .status,
                     200);
        // The 50 messages pinned above fill the channel, so this one would be the 51st. The owner
        // sends the request, so the refusal is about the limit and not about rights.
        const Reply full =
            fixture.call("PUT", base + QStringLiteral("/pin"), QByteArray(), community.owner);
        QCOMPARE(full.status, 400);
        QCOMPARE(full.code(), QStringLiteral("messages.pin_limit_reached"));
        const QJsonArray pins =
            fixture
                .call("GET", QStringLiteral("/channels/%1/pins").arg(community.textChannel),
                      QByteArray(), community.member)
                .array();
        // The refused pin must not have pushed out an older one or been added.
        QCOMPARE(pins.size(), 50);
        QCOMPARE(fixture
                     .call("DELETE",
                           QStringLiteral("/channels/%1/messages/%2/pin")
                               .arg(community.textChannel,
                                    pins.first().toObject().value(QStringLiteral("id")).toString()),
                           QByteArray(), community.owner)
                     .status,
                 200);
        // The same request that failed at 50 pins succeeds at 49.
        QCOMPARE(fixture.call("PUT", base + QStringLiteral("/pin"), QByteArray(), community.owner)
                     .status,
                 200);
    }

    // One author's messages among another's, paged with the cursor to the end: each once, newest
    // first, and the last page names no cursor.
    void searchPagesOneAuthorToTheEnd()
    {
        // Mixes three kinds of messages in one channel, so that the result is right only if the
        // text filter, the author filter and the cursor all work together.
        ServiceFixture fixture;
        Community community(fixture);
        QStringList mine;
        for (int i = 0; i < 30; ++i) {
            // Prepending puts the latest id first, so mine ends up in the newest-first order in
            // which the search is expected to answer.
            mine.prepend(community.post(community.member, QStringLiteral("release note %1").arg(i))
                             .object()
                             .value(QStringLiteral("id"))
                             .toString());
            // Holds the searched words as well, so the author filter alone keeps these 30 out.
            community.post(community.owner, QStringLiteral("release note by the owner"));
        }
        // Has the right author but not the words, so here the text filter alone must leave it out.
        community.post(community.member, QStringLiteral("something else"));
        QStringList found;
        QString cursor;
        int pages = 0;
        do {
            // To QString::arg, %20 looks like a place marker as well. The two arguments go to the
            // lowest-numbered markers, %1 and %2, so %20 stays and reaches the service as an
            // encoded space; a third argument would replace it.
            QString path =
                QStringLiteral("/channels/%1/messages/search?q=Release%20NOTE&authorId=%2")
                    .arg(community.textChannel, community.memberId);
            // The first request has no cursor and starts at the newest message; later ones
            // continue from where the last page ended.
            if (!cursor.isEmpty())
                path += QStringLiteral("&beforeMessageId=") + cursor;
            const QJsonObject page =
                fixture.call("GET", path, QByteArray(), community.owner).object();
            for (const QJsonValue &message : page.value(QStringLiteral("messages")).toArray()) {
                QCOMPARE(message.toObject().value(QStringLiteral("authorId")).toString(),
                         community.memberId);
                found.append(message.toObject().value(QStringLiteral("id")).toString());
            }
            // A missing or null cursor reads as an empty string, which ends the loop.
            cursor = page.value(QStringLiteral("beforeMessageId")).toString();
            ++pages;
        } while (!cursor.isEmpty() && pages < 5);
        // The first page hands out a cursor and the second does not. The bound of 5 in the loop
        // keeps a cursor that never runs out from hanging the test.
        QCOMPARE(pages, 2);
        // One comparison covers it all: a lost message, a repeated one or a wrong order would each
        // make the lists differ.
        QCOMPARE(found, mine);
    }

    // Commands go to a path of their own and answer 204 without a body, so the message they post
    // is seen through its event.
    void slashCommandsPostMessages()
    {
        ServiceFixture fixture;
        Community community(fixture);
        const QString path =
            QStringLiteral("/channels/%1/interactions/commands").arg(community.textChannel);
        QCOMPARE(fixture
                     .call("POST", path,
                           QByteArray(R"({"commandId":"builtin.shrug","rawInput":"/shrug well"})"),
                           community.member)
                     .status,
                 204);
        // The word after the command is put before the shrug. In the source the backslash is
        // doubled, so the message holds a single one.
        QCOMPARE(fixture.events.named(QStringLiteral("NewMessage"))
                     .last()
                     .payload.value(QStringLiteral("content"))
                     .toString(),
                 QStringLiteral("well ¯\\_(ツ)_/¯"));
        // A known command with an argument it can't accept is a validation error with its own
        // code, whereas the unknown command below is a 404.
        QCOMPARE(fixture
                     .call("POST", path,
                           QByteArray(R"({"commandId":"builtin.roll","rawInput":"/roll 1"})"),
                           community.member)
                     .code(),
                 QStringLiteral("messages.command_validation_failed"));
        QCOMPARE(fixture.call("POST", path, QByteArray(R"({"commandId":"nope"})"), community.member)
                     .status,
                 404);
    }
};

QTEST_GUILESS_MAIN(TestServiceServers)
#include "tst_service_servers.moc"
