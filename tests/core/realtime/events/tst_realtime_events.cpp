/*
 * Drives the realtime event handlers with hand-built hub payloads and checks what they leave in
 * the stores, in the recorded collaborator calls and in the requests that reach a scripted server.
 * A test builds its own Fixture, seeds stores and doubles, sends events by name through dispatch,
 * then compares state. Store changes made inside dispatch are checked directly, while results that
 * wait for a reload or another reply are polled with the QTRY macros. Answers, failures and log
 * capture have to be set up before the event that uses them is sent. Typing expiry runs on a
 * manual clock, so it needs no real waiting.
 */
#include "l10n/Translate.h"
#include "realtime/events/RealtimeEventHandlers.h"
#include "stores/Stores.h"
#include "tests/core/api/CatalogueFixture.h"
#include "tests/core/realtime/ManualHubTimers.h"
#include "tests/core/realtime/events/EventDoubles.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace corvane;
using namespace corvane::realtime;
using corvane::test::LoggedLines;
using corvane::test::ScriptedApiServer;

namespace {

// The signed-in user's id. The fixture puts it in the auth store, returns it from the own-id
// callback and lists it as a member of s1, so a payload carrying this id counts as the user's own.
const QString kMe = QStringLiteral("me");

// Builds a message payload keyed by channelId. The seconds of createdAt come from the length of
// the id: "m1" gives 00:00:02 and "m-new" gives 00:00:05. Ids need to stay under ten characters
// for the timestamp to remain well formed, and ids of equal length share a time.
QJsonObject message(const QString &id, const QString &channelId, const QString &authorId)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("channelId"), channelId},
            {QStringLiteral("authorId"), authorId},
            {QStringLiteral("authorUsername"), authorId + QStringLiteral("_name")},
            {QStringLiteral("authorDisplayName"), authorId},
            {QStringLiteral("content"), QStringLiteral("hello")},
            {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:0%1Z").arg(id.size())}};
}

// The name repeats the id, and fields not set here keep their defaults. Two channels built from
// the same arguments therefore compare equal, which the reload test relies on when it compares
// whole lists.
Channel channel(const QString &id, const QString &serverId,
                const QString &type = QStringLiteral("text"))
{
    Channel c;
    c.id = id;
    c.serverId = serverId;
    c.name = id;
    c.type = type;
    return c;
}

// Goes through the real JSON parser instead of filling the struct by hand. The result is
// dereferenced without a check, so the object has to keep whatever fields the parser insists on.
// The username "ann_name" matches the authorUsername that message() gives for the same user.
ServerMember member(const QString &userId)
{
    return *ServerMember::fromJson(
        QJsonObject{{QStringLiteral("userId"), userId},
                    {QStringLiteral("username"), userId + QStringLiteral("_name")},
                    {QStringLiteral("displayName"), userId},
                    {QStringLiteral("status"), QStringLiteral("online")}});
}

// The handlers on fresh stores. Their reloads and read marks go through the catalogue to a
// scripted server, which answers what a test enqueues and 404 to anything else.
struct Fixture
{
    // Declaration order matters from here down. Members are constructed top to bottom, and stores
    // takes the address of storage while snapshots takes stores.server. The handlers come last, so
    // they are destroyed first, while the stores, catalogue and collaborators they point to still
    // exist.
    test::MemoryStorage storage;
    Stores stores{nullptr, &storage};
    test::CatalogueFixture rest;
    std::shared_ptr<testing::ManualHubTimers> timers = std::make_shared<testing::ManualHubTimers>();
    test::MemoryServerReloader snapshots{stores.server};
    test::RecordingCollaborators collaborators;
    // Read through the callback whenever the handlers ask, so a test can reset it midway to act as
    // if no own id were stored. The auth store is separate and keeps its user when this is
    // cleared.
    std::optional<QString> ownId = kMe;
    std::unique_ptr<RealtimeEventHandlers> handlers;

    Fixture()
    {
        User user;
        user.id = kMe;
        user.username = QStringLiteral("me_name");
        user.displayName = QStringLiteral("Me");
        stores.auth.setAuth(user, QStringLiteral("a"), QStringLiteral("r"));

        RealtimeEventHandlers::Options options;
        options.stores = &stores;
        // Captures the fixture's address, so a Fixture has to stay where it was built and must not
        // be copied or moved.
        options.ownUserId = [this] {
            return ownId;
        };
        options.catalogue = &rest.api;
        options.serverReloader = &snapshots;
        // The language is pinned to English because the toast tests compare full sentences.
        options.translate = [](const QString &key, const QVariantMap &params) {
            return l10n::translate(QStringLiteral("en"), key, params);
        };
        options.timers = timers;
        // One object plays all four roles, so its calls list records voice, subscription and
        // sign-out calls in a single sequence. That is what lets a test check the order between
        // different services, such as leaving voice before leaving a channel.
        options.desktopNotifier = &collaborators;
        options.voice = &collaborators;
        options.subscriptions = &collaborators;
        options.signOut = &collaborators;
        handlers = std::make_unique<RealtimeEventHandlers>(options);
    }

    // Wraps the payload in a one-element argument array and requires dispatch to accept the event.
    // A failing QVERIFY2 returns from this helper alone: the failure is recorded under the event's
    // name, but the calling test runs on to its next line.
    void send(const QString &event, const QJsonValue &payload)
    {
        QVERIFY2(handlers->dispatch(event, QJsonArray{payload}), qPrintable(event));
    }

    // Server s1 (active, channels c1 c2 v1, c2 on screen) and s2 (channel d1).
    void loadTwoServers()
    {
        Server s1;
        s1.id = QStringLiteral("s1");
        s1.name = QStringLiteral("One");
        // Copied from s1, so both servers carry the name "One" and differ in their id alone.
        Server s2 = s1;
        s2.id = QStringLiteral("s2");
        stores.server.setServers({s1, s2});
        stores.server.setChannels(
            QStringLiteral("s1"),
            {channel(QStringLiteral("c1"), QStringLiteral("s1")),
             channel(QStringLiteral("c2"), QStringLiteral("s1")),
             channel(QStringLiteral("v1"), QStringLiteral("s1"), QStringLiteral("voice"))});
        stores.server.setChannels(QStringLiteral("s2"),
                                  {channel(QStringLiteral("d1"), QStringLiteral("s2"))});
        // Members exist for s1 alone. The profile and moderation tests look up these two users
        // there, one being the signed-in user and the other a stranger to compare with.
        stores.server.setMembers(QStringLiteral("s1"),
                                 {member(kMe), member(QStringLiteral("ann"))});
        stores.server.setActiveServer(QStringLiteral("s1"));
        stores.server.setActiveChannel(QStringLiteral("c2"));
        stores.server.setActiveTextChannel(QStringLiteral("c2"));
    }

    // The requests the scripted server received for a path ending in `suffix`, in order.
    QList<ScriptedApiServer::Request> requestsTo(const QByteArray &suffix) const
    {
        // Matches on the end of the path, so callers need not know the prefix the catalogue puts
        // in front. The returned list is a copy taken now, so a polling check has to call this
        // again on each try, as QTRY_COMPARE does with its expression.
        QList<ScriptedApiServer::Request> found;
        for (const ScriptedApiServer::Request &request : rest.server.requests()) {
            if (request.path().endsWith(suffix))
                found.append(request);
        }
        return found;
    }
};

// Builds an unread notification of type user_tagged. Entries in extra are inserted last and
// replace a default with the same key: passing type "friend_request_received" overrides
// user_tagged, while channelId is simply added.
QJsonObject notification(const QString &id, const QJsonObject &extra)
{
    QJsonObject n{{QStringLiteral("id"), id},
                  {QStringLiteral("type"), QStringLiteral("user_tagged")},
                  {QStringLiteral("title"), QStringLiteral("t")},
                  {QStringLiteral("isRead"), false},
                  {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00Z")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        n.insert(it.key(), it.value());
    return n;
}

} // namespace

// Qt Test runs every private slot as a test, and runs a slot that has a partner ending in _data
// once for each row of that partner's table. The pairing is by name, so the two have to be renamed
// together. No state passes between tests or rows, because a new Fixture is built each time.
class TestRealtimeEvents : public QObject
{
    Q_OBJECT

private slots:
    void handlesEveryEventOnce()
    {
        Fixture f;
        const QStringList names = f.handlers->eventNames();
        QCOMPARE(names.size(), 33);
        // The list size alone would still match if one name were missing and another listed twice.
        // Putting the names in a set drops duplicates, so both sizes agree only when all 33 names
        // differ. Adding an event means changing both numbers.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 33);
    }

    // The new message goes to c1 in every row. It counts as unread when someone else wrote it and
    // the user is not looking at the bottom of c1. Being on c1 is not enough: scrolled up, the
    // message still adds one.
    void newMessageUnreadCounting_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("viewport");
        QTest::addColumn<bool>("atBottom");
        QTest::addColumn<bool>("earlierUnread");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstUnread");

        QTest::newRow("own message elsewhere") << kMe << "other" << true << false << 0 << "";
        QTest::newRow("own message scrolled up") << kMe << "c1" << false << false << 0 << "";
        QTest::newRow("on screen at bottom") << "ann"
                                             << "c1" << true << false << 0 << "";
        QTest::newRow("another channel") << "ann"
                                         << "other" << true << false << 1 << "m-new";
        QTest::newRow("nothing on screen") << "ann"
                                           << "" << true << false << 1 << "m-new";
        QTest::newRow("on screen scrolled up") << "ann"
                                               << "c1" << false << false << 1 << "m-new";
        QTest::newRow("scrolled up keeps first unread") << "ann"
                                                        << "c1" << false << true << 2 << "m-old";
    }
    void newMessageUnreadCounting()
    {
        QFETCH(QString, author);
        QFETCH(QString, viewport);
        QFETCH(bool, atBottom);
        QFETCH(bool, earlierUnread);
        QFETCH(int, count);
        QFETCH(QString, firstUnread);

        Fixture f;
        // The table holds plain strings, so an empty viewport stands for no channel on screen and
        // is turned into nullopt here.
        f.stores.unread.setViewportState(
            viewport.isEmpty() ? std::nullopt : std::optional(viewport), atBottom);
        // Leaves c1 with a count of 1 and m-old as its first unread message. The new message then
        // raises the count to 2, but the first unread has to stay m-old, since it marks where
        // unread reading begins.
        if (earlierUnread)
            f.stores.unread.incrementFromMessage(QStringLiteral("c1"), QStringLiteral("m-old"),
                                                 QStringLiteral("2025-12-31T00:00:00Z"));
        f.send(QStringLiteral("NewMessage"),
               message(QStringLiteral("m-new"), QStringLiteral("c1"), author));

        // The message joins the timeline in every row, so counting decides the badge and not
        // whether the message is kept. For a channel with no entry, value() gives 0 and an empty
        // string below, so the rows expecting nothing pass with either a missing or a zero entry.
        QCOMPARE(f.stores.message.state().messages.value(QStringLiteral("c1")).size(), 1);
        QCOMPARE(f.stores.unread.state().counts.value(QStringLiteral("c1")), count);
        QCOMPARE(f.stores.unread.state().firstUnreadMessageId.value(QStringLiteral("c1")),
                 firstUnread);
    }

    // Channels and conversations share one set of handlers: each event reaches its own
    // timeline by its own id key, and never the other.
    void bothTimelinesFollowTheirMessages_data()
    {
        QTest::addColumn<QStringList>("events"); // created, updated, reactions, deleted
        QTest::addColumn<QString>("idKey");
        QTest::newRow("channel") << QStringList{QStringLiteral("NewMessage"),
                                                QStringLiteral("MessageUpdated"),
                                                QStringLiteral("MessageReactionUpdated"),
                                                QStringLiteral("MessageDeleted")}
                                 << "channelId";
        QTest::newRow("conversation")
            << QStringList{QStringLiteral("ConversationMessageCreated"),
                           QStringLiteral("ConversationMessageUpdated"),
                           QStringLiteral("ConversationMessageReactionUpdated"),
                           QStringLiteral("ConversationMessageDeleted")}
            << "conversationId";
    }
    void bothTimelinesFollowTheirMessages()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, idKey);
        Fixture f;
        const QString id = QStringLiteral("t1");
        const bool isChannel = idKey == QLatin1String("channelId");
        // Both lambdas read the store again on every call, so the same expression shows the state
        // after whichever event was sent last. The two stores are looked up under the same id t1,
        // so an event filed in the wrong timeline would show up in other().
        const auto own = [&] {
            return isChannel ? f.stores.message.state().messages.value(id)
                             : f.stores.conversation.state().messages.value(id);
        };
        const auto other = [&] {
            return isChannel ? f.stores.conversation.state().messages.value(id)
                             : f.stores.message.state().messages.value(id);
        };

        QJsonObject created = message(QStringLiteral("m1"), id, QStringLiteral("ann"));
        // message() files its payload under channelId. Removing that key before inserting idKey
        // leaves the conversation payload with conversationId alone, so the handler cannot find
        // its timeline through the channel key.
        created.remove(QStringLiteral("channelId"));
        created.insert(idKey, id);
        f.send(events.at(0), created);
        QCOMPARE(own().size(), 1);

        created.insert(QStringLiteral("content"), QStringLiteral("edited"));
        f.send(events.at(1), created);
        QCOMPARE(own().first().content, QStringLiteral("edited"));

        f.send(events.at(2),
               QJsonObject{{idKey, id},
                           {QStringLiteral("messageId"), QStringLiteral("m1")},
                           {QStringLiteral("reactions"),
                            QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("k")},
                                                   {QStringLiteral("count"), 2}}}}});
        QCOMPARE(own().first().reactions.size(), 1);
        QCOMPARE(own().first().reactions.first().count, 2);
        // Checked while m1 still exists in its own timeline. After the delete below, an empty list
        // on the other side would no longer show that the earlier events stayed apart.
        QVERIFY(other().isEmpty());

        f.send(events.at(3),
               QJsonObject{{idKey, id}, {QStringLiteral("messageId"), QStringLiteral("m1")}});
        QVERIFY(own().isEmpty());
    }

    // The second event at 2000 ms has to restart the three seconds, moving the expiry from 3000 to
    // 5000. At 4999 the entry is still there, and one more millisecond removes it. If the first
    // timer were left running, the entry would be gone at 3000 and the check at 4999 would fail.
    void typingLastsThreeSecondsAfterTheLastEvent()
    {
        Fixture f;
        const QJsonObject typing{{QStringLiteral("channelId"), QStringLiteral("c1")},
                                 {QStringLiteral("userId"), QStringLiteral("ann")},
                                 {QStringLiteral("username"), QStringLiteral("ann_name")},
                                 {QStringLiteral("displayName"), QStringLiteral("Ann")}};
        const auto typers = [&] {
            return f.stores.realtime.state().typing.value(QStringLiteral("c1")).size();
        };
        f.send(QStringLiteral("TypingStarted"), typing);
        QCOMPARE(typers(), 1);
        f.timers->advance(2000);
        f.send(QStringLiteral("TypingStarted"), typing);
        QCOMPARE(typers(), 1); // replaced, not doubled
        f.timers->advance(2999);
        QCOMPARE(typers(), 1);
        f.timers->advance(1);
        QCOMPARE(typers(), 0);
        QCOMPARE(f.timers->now(), 5000);

        // Conversations keep their entries under the conversation id.
        f.send(QStringLiteral("ConversationTypingStarted"),
               QJsonObject{{QStringLiteral("conversationId"), QStringLiteral("k1")},
                           {QStringLiteral("userId"), QStringLiteral("ann")}});
        // The payload has no username or displayName, and an entry is made all the same. Its
        // channelId field carries the conversation id, so channels and conversations share one map
        // and one entry type.
        const auto entries = f.stores.realtime.state().typing.value(QStringLiteral("k1"));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().channelId, QStringLiteral("k1"));
        // A sign-out reset before the timer fires leaves nothing for it to clear.
        f.stores.realtime.reset();
        // Reaches the moment the conversation's entry would expire. The check is that the whole
        // map is empty, so the late timer must not put back even an empty list under k1.
        f.timers->advance(3000);
        QVERIFY(f.stores.realtime.state().typing.isEmpty());
    }

    void banStateRemovesOnlyAnActiveOwnBan_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("isActive");
        QTest::addColumn<bool>("removed");
        QTest::newRow("another user") << "ann" << true << false;
        QTest::newRow("own, lifted") << kMe << false << false;
        QTest::newRow("own, active") << kMe << true << true;
    }
    void banStateRemovesOnlyAnActiveOwnBan()
    {
        QFETCH(QString, userId);
        QFETCH(bool, isActive);
        QFETCH(bool, removed);
        Fixture f;
        f.loadTwoServers();
        // v1 belongs to s1, so the user is in a voice room of the server that bans them. Without
        // this the expected leaveVoice call would have no room to apply to.
        f.stores.voice.setActiveChannel(QStringLiteral("v1"));
        const ServerState before = f.stores.server.state();

        f.send(QStringLiteral("ServerBanStateChanged"),
               QJsonObject{{QStringLiteral("serverId"), QStringLiteral("s1")},
                           {QStringLiteral("userId"), userId},
                           {QStringLiteral("isActive"), isActive}});
        // The rows that remove nothing compare the whole server state with the copy taken before
        // the event, and also require that no collaborator was called.
        if (!removed) {
            QVERIFY(f.stores.server.state() == before);
            QVERIFY(f.collaborators.calls.isEmpty());
            return;
        }
        // The order is part of the check: voice is left first, then the channel on screen, then
        // the server. Afterwards s2 remains in the list but is not selected, so both active ids
        // are empty.
        QCOMPARE(f.collaborators.calls,
                 QStringList({QStringLiteral("leaveVoice"), QStringLiteral("leaveChannel:c2"),
                              QStringLiteral("leaveServer:s1")}));
        QCOMPARE(f.stores.server.state().servers.size(), 1);
        QCOMPARE(f.stores.server.state().activeServerId, std::nullopt);
        QCOMPARE(f.stores.server.state().activeChannelId, std::nullopt);
    }

    // Each row gives the channels the reload returns and the selection expected afterwards. In the
    // deleted-channel row c2 is gone from v1, c3, c1, so the selection moves to c3: v1 is skipped
    // as a voice channel, and c3 comes before c1 in the list. An empty expected id stands for no
    // selection. In the first row s2 changes while s1 is on screen, so c2 stays.
    void serverReloadMovesOffDeletedChannelsOfTheActiveServerOnly_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<QStringList>("loadedChannels"); // ids; "v" prefix = voice
        QTest::addColumn<QString>("activeChannel");
        QTest::addColumn<QString>("activeTextChannel");

        QTest::newRow("other server updated") << "ServerUpdated"
                                              << "s2" << QStringList{QStringLiteral("d2")} << "c2"
                                              << "c2";
        QTest::newRow("active layout keeps channel")
            << "ChannelLayoutChanged"
            << "s1" << QStringList{QStringLiteral("v1"), QStringLiteral("c1"), QStringLiteral("c2")}
            << "c2"
            << "c2";
        QTest::newRow("active layout deleted channel")
            << "ChannelLayoutChanged"
            << "s1" << QStringList{QStringLiteral("v1"), QStringLiteral("c3"), QStringLiteral("c1")}
            << "c3"
            << "c3";
        QTest::newRow("no text channel left") << "ServerRolesChanged"
                                              << "s1" << QStringList{QStringLiteral("v1")} << ""
                                              << "";
    }
    void serverReloadMovesOffDeletedChannelsOfTheActiveServerOnly()
    {
        QFETCH(QString, event);
        QFETCH(QString, serverId);
        QFETCH(QStringList, loadedChannels);
        QFETCH(QString, activeChannel);
        QFETCH(QString, activeTextChannel);
        Fixture f;
        f.loadTwoServers();
        QList<Channel> loaded;
        for (const QString &id : loadedChannels)
            loaded.append(channel(id, serverId,
                                  id.startsWith(QLatin1Char('v')) ? QStringLiteral("voice")
                                                                  : QStringLiteral("text")));
        // Decides what the reloader hands back, so it has to be in place before the event starts
        // the reload.
        f.snapshots.channels.insert(serverId, loaded);

        f.send(event, QJsonObject{{QStringLiteral("serverId"), serverId}});
        // Waiting for the new list first makes the next checks meaningful. Where the selection
        // should stay on c2, it already has that value before the reload, so checking it first
        // would pass without showing anything.
        QTRY_COMPARE(f.stores.server.state().channels.value(serverId), loaded);
        QTRY_COMPARE(f.stores.server.state().activeChannelId.value_or(QString()), activeChannel);
        QCOMPARE(f.stores.server.state().activeTextChannelId.value_or(QString()),
                 activeTextChannel);
    }

    void failedServerReloadChangesNothing()
    {
        Fixture f;
        f.loadTwoServers();
        f.snapshots.fail = true;
        const ServerState before = f.stores.server.state();
        // Has to exist before the event is sent so that it catches the warning. The log line is
        // also the signal that the failed reload has finished, and the state is compared after
        // that.
        LoggedLines log("corvane.signalr.events");
        f.send(QStringLiteral("ServerMembersChanged"),
               QJsonObject{{QStringLiteral("serverId"), QStringLiteral("s1")}});
        QTRY_VERIFY(log.contains(QStringLiteral("reloading server \"s1\" failed")));
        // Shows that the reload was really attempted once, so the unchanged state below comes from
        // the failure and not from an event that was ignored.
        QCOMPARE(f.snapshots.loaded.size(), 1);
        QVERIFY(f.stores.server.state() == before);
    }

    void incomingNotifications()
    {
        Fixture f;
        f.loadTwoServers();
        // Together with c2 from loadTwoServers, this puts both a channel and a conversation on
        // screen, so n1 and n2 can each match one of them.
        f.stores.conversation.setActiveConversation(QStringLiteral("k1"));

        // About the channel on screen: read at once, never listed, the service told.
        f.send(QStringLiteral("NotificationCreated"),
               notification(QStringLiteral("n1"),
                            {{QStringLiteral("channelId"), QStringLiteral("c2")},
                             {QStringLiteral("actor"),
                              QJsonObject{{QStringLiteral("userId"), QStringLiteral("ann")}}}}));
        // About the conversation on screen: the same.
        f.send(QStringLiteral("NotificationCreated"),
               notification(QStringLiteral("n2"),
                            {{QStringLiteral("conversationId"), QStringLiteral("k1")}}));
        // By the user themself: dropped entirely.
        f.send(QStringLiteral("NotificationCreated"),
               notification(
                   QStringLiteral("n3"),
                   {{QStringLiteral("channelId"), QStringLiteral("c1")},
                    {QStringLiteral("actor"), QJsonObject{{QStringLiteral("userId"), kMe}}}}));
        QVERIFY(f.stores.notification.state().notifications.isEmpty());
        QVERIFY(f.collaborators.raised.isEmpty());
        // The scripted server has no answers queued and replies 404, which does not matter here
        // because the test looks at the requests. One id per request is expected, so the two
        // notifications are marked separately and not in one batch.
        QTRY_COMPARE(f.requestsTo("/notifications/read").size(), 2);
        QStringList marked;
        for (const auto &read : f.requestsTo("/notifications/read")) {
            QCOMPARE(read.method, QByteArray("POST"));
            const QJsonArray ids = QJsonDocument::fromJson(read.body)
                                       .object()
                                       .value(QStringLiteral("notificationIds"))
                                       .toArray();
            QCOMPARE(ids.size(), 1);
            marked.append(ids.first().toString());
        }
        marked.sort(); // two requests may reach the server in either order
        QCOMPARE(marked, (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));

        // Elsewhere: listed and raised; a friend request also reloads the friends.
        f.send(QStringLiteral("NotificationCreated"),
               notification(QStringLiteral("n4"),
                            {{QStringLiteral("type"), QStringLiteral("friend_request_received")},
                             {QStringLiteral("channelId"), QStringLiteral("c1")}}));
        QCOMPARE(f.stores.notification.state().notifications.size(), 1);
        QCOMPARE(f.stores.notification.state().notifications.first().id, QStringLiteral("n4"));
        QCOMPARE(f.collaborators.raised.size(), 1);
        QTRY_COMPARE(f.requestsTo("/friends").size(), 1);

        // Without an id nothing happens.
        f.send(QStringLiteral("NotificationCreated"),
               QJsonObject{{QStringLiteral("title"), QStringLiteral("x")}});
        QCOMPARE(f.stores.notification.state().notifications.size(), 1);
    }

    // The count is a string and so not a usable number. It has to end as 0 and not stay at 7,
    // which is why a nonzero value is set first. The bad field does not stop the rest of the
    // payload: the tag count of 3 for c1 is still applied.
    void countsSnapshot()
    {
        Fixture f;
        f.stores.notification.setUnreadCount(7);
        f.send(
            QStringLiteral("NotificationCountsUpdated"),
            QJsonObject{{QStringLiteral("unreadCount"), QStringLiteral("many")},
                        {QStringLiteral("channelTagCounts"),
                         QJsonArray{QJsonObject{{QStringLiteral("channelId"), QStringLiteral("c1")},
                                                {QStringLiteral("count"), 3}}}}});
        QCOMPARE(f.stores.notification.state().unreadCount, 0);
        QCOMPARE(f.stores.notification.state().channelTagCounts,
                 (QMap<QString, int>{{QStringLiteral("c1"), 3}}));
    }

    // A default QJsonValue is null, not undefined, so the first row sends an explicit null
    // username. Null and the empty string both keep the old name ann_name, while a non-empty
    // string replaces it.
    void profileUpdateFansOutAndKeepsUsernamesWhenAbsent_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QJsonValue>("username");
        QTest::addColumn<QString>("expectedUsername");
        QTest::newRow("no username") << "ann" << QJsonValue() << "ann_name";
        QTest::newRow("empty username") << "ann" << QJsonValue(QString()) << "ann_name";
        QTest::newRow("new username") << "ann" << QJsonValue(QStringLiteral("annie")) << "annie";
        QTest::newRow("own profile") << kMe << QJsonValue(QStringLiteral("me2")) << "me2";
    }
    void profileUpdateFansOutAndKeepsUsernamesWhenAbsent()
    {
        QFETCH(QString, userId);
        QFETCH(QJsonValue, username);
        QFETCH(QString, expectedUsername);
        Fixture f;
        f.loadTwoServers();
        // Gives the timeline a message by this user before the profile changes, so the update has
        // a stored author name to rewrite as well as the member entry.
        f.send(QStringLiteral("NewMessage"),
               message(QStringLiteral("m1"), QStringLiteral("c1"), userId));

        QJsonObject payload{{QStringLiteral("userId"), userId},
                            {QStringLiteral("displayName"), QStringLiteral("New Name")},
                            {QStringLiteral("avatarUrl"), QJsonValue::Null}};
        if (!username.isUndefined())
            payload.insert(QStringLiteral("username"), username);
        f.send(QStringLiteral("UserProfileUpdated"), payload);

        const ServerMember *m =
            f.stores.server.state().members.value(QStringLiteral("s1")).find(userId);
        QVERIFY(m);
        QCOMPARE(m->displayName, QStringLiteral("New Name"));
        QCOMPARE(m->username, expectedUsername);
        const Message &msg = f.stores.message.state().messages.value(QStringLiteral("c1")).first();
        QCOMPARE(msg.authorDisplayName, QStringLiteral("New Name"));
        QCOMPARE(msg.authorUsername, expectedUsername);
        // The signed-in user's own record follows the update when the ids match. In the rows for
        // ann it has to keep "Me", even though her member entry and message change.
        QCOMPARE(f.stores.auth.state().user->displayName,
                 userId == kMe ? QStringLiteral("New Name") : QStringLiteral("Me"));
    }

    void voiceEvents()
    {
        Fixture f;
        f.stores.voice.setActiveChannel(QStringLiteral("v1"));
        f.send(QStringLiteral("VoiceStateChanged"),
               QJsonObject{{QStringLiteral("action"), QStringLiteral("joined")},
                           {QStringLiteral("channelId"), QStringLiteral("v1")},
                           {QStringLiteral("userId"), QStringLiteral("ann")}});
        QCOMPARE(f.stores.voice.state().participants.size(), 1);
        // The payload has no displayName, so the participant is shown under the user id.
        QCOMPARE(f.stores.voice.state().participants.first().displayName, QStringLiteral("ann"));
        f.send(QStringLiteral("VoiceStateChanged"),
               QJsonObject{{QStringLiteral("action"), QStringLiteral("left")},
                           {QStringLiteral("channelId"), QStringLiteral("v1")},
                           {QStringLiteral("userId"), QStringLiteral("ann")}});
        QVERIFY(f.stores.voice.state().participants.isEmpty());

        // A forced move out of the room the user is in; a failed join says so.
        f.collaborators.joinSucceeds = false;
        f.send(QStringLiteral("VoiceChannelMoveRequested"),
               QJsonObject{{QStringLiteral("fromChannelId"), QStringLiteral("other")},
                           {QStringLiteral("toChannelId"), QStringLiteral("v2")}});
        // The first request names a room the user is not in, so it is ignored. The second names
        // v1, the active one, and the join to v2 is asked for before send returns. The toast is
        // polled because it depends on the outcome of that join.
        QVERIFY(f.collaborators.calls.isEmpty());
        f.send(QStringLiteral("VoiceChannelMoveRequested"),
               QJsonObject{{QStringLiteral("fromChannelId"), QStringLiteral("v1")},
                           {QStringLiteral("toChannelId"), QStringLiteral("v2")}});
        QCOMPARE(f.collaborators.calls, QStringList{QStringLiteral("join:v2")});
        QTRY_COMPARE(f.stores.toast.state().toasts.size(), 1);
        QCOMPARE(f.stores.toast.state().toasts.first().type, QStringLiteral("error"));
        QCOMPARE(f.stores.toast.state().toasts.first().message,
                 QStringLiteral("The voice channel could not be changed."));
    }

    // An empty expected toast also tells the test that nothing at all should happen. Names are
    // trimmed first, so " Ann " shows as "Ann". A name that is blank after trimming gets a
    // fallback: "Unknown" for the person and "voice chat" for the conversation, which is why the
    // last row says voice chat twice.
    void voicePing_data()
    {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("actorName");
        QTest::addColumn<QString>("conversationName");
        QTest::addColumn<QString>("toast");
        QTest::newRow("own ping") << kMe << "Me"
                                  << "Team"
                                  << "";
        QTest::newRow("named") << "ann"
                               << " Ann "
                               << " Team "
                               << "Ann is inviting you to voice chat for Team";
        QTest::newRow("unnamed") << "ann"
                                 << ""
                                 << "  "
                                 << "Unknown is inviting you to voice chat for voice chat";
    }
    void voicePing()
    {
        QFETCH(QString, actor);
        QFETCH(QString, actorName);
        QFETCH(QString, conversationName);
        QFETCH(QString, toast);
        Fixture f;
        f.send(QStringLiteral("ConversationVoicePingReceived"),
               QJsonObject{{QStringLiteral("conversationId"), QStringLiteral("k1")},
                           {QStringLiteral("actorUserId"), actor},
                           {QStringLiteral("actorDisplayName"), actorName},
                           {QStringLiteral("conversationName"), conversationName}});
        if (toast.isEmpty()) {
            QVERIFY(f.stores.toast.state().toasts.isEmpty());
            QVERIFY(f.collaborators.calls.isEmpty());
            return;
        }
        QCOMPARE(f.stores.toast.state().toasts.size(), 1);
        QCOMPARE(f.stores.toast.state().toasts.first().message, toast);
        // A ping from someone else does three things: it shows the toast, refreshes the voice
        // state of k1 and requests the conversation again. The request is polled because it
        // travels through the catalogue to the scripted server.
        QCOMPARE(f.collaborators.calls, QStringList{QStringLiteral("refreshVoice:k1")});
        QTRY_COMPARE(f.requestsTo("/conversations/k1").size(), 1);
    }

    void friendsReloadAppliesSuccessOnly()
    {
        Fixture f;
        const QByteArray overview = R"({"friends":[{"userId":"ann"}]})";
        f.rest.server.enqueueJson(200, overview);
        f.send(QStringLiteral("UserBlockUpdated"), QJsonObject{});
        QTRY_COMPARE(f.stores.friends.state().friends.size(), 1);

        // The failing answer carries the same body with ann in it. If the handler looked at the
        // body and not the status, she would return and the final count would be 1 instead of 0.
        f.rest.server.enqueueJson(500, overview);
        LoggedLines log("corvane.signalr.events");
        f.send(QStringLiteral("FriendshipRemoved"),
               QJsonObject{{QStringLiteral("userId"), QStringLiteral("ann")}});
        QCOMPARE(f.stores.friends.state().friends.size(), 0); // removed at once
        QTRY_VERIFY(log.contains(QStringLiteral("reloading the friends failed")));
        QCOMPARE(f.requestsTo("/friends").size(), 2);
        QCOMPARE(f.stores.friends.state().friends.size(), 0); // the failed reload changes nothing
    }

    void moderationEvents()
    {
        Fixture f;
        f.loadTwoServers();
        // Neither mute payload names a user, so both apply to the signed-in one. The timeout below
        // carries a userId and lands on ann instead.
        f.send(QStringLiteral("ServerMuteStateChanged"),
               QJsonObject{{QStringLiteral("serverId"), QStringLiteral("s1")},
                           {QStringLiteral("isMuted"), true}});
        f.send(QStringLiteral("ServerTextMuteStateChanged"),
               QJsonObject{{QStringLiteral("serverId"), QStringLiteral("s1")},
                           {QStringLiteral("isTextMuted"), true}});
        f.send(
            QStringLiteral("ServerTimeoutStateChanged"),
            QJsonObject{{QStringLiteral("serverId"), QStringLiteral("s1")},
                        {QStringLiteral("userId"), QStringLiteral("ann")},
                        {QStringLiteral("timedOutUntil"), QStringLiteral("2030-01-01T00:00:00Z")}});
        const auto &members = f.stores.server.state().members.value(QStringLiteral("s1"));
        QVERIFY(members.find(kMe)->isMuted);
        QVERIFY(members.find(kMe)->isTextMuted);
        QCOMPARE(members.find(QStringLiteral("ann"))->timedOutUntil,
                 QStringLiteral("2030-01-01T00:00:00Z"));

        // Without a stored own id only the voice service hears of the mute.
        f.ownId.reset();
        f.send(QStringLiteral("ServerMuteStateChanged"),
               QJsonObject{{QStringLiteral("serverId"), QStringLiteral("s1")},
                           {QStringLiteral("isMuted"), false}});
        // The event said false, yet the stored flag is still true from the first event: with no
        // own id there is no member to apply it to. The state is read again here because members
        // was taken before this event.
        QVERIFY(f.stores.server.state().members.value(QStringLiteral("s1")).find(kMe)->isMuted);
        f.send(QStringLiteral("PlatformAccessRevoked"), QJsonValue());
        // The final digit is the mute flag, 1 for on and 0 for off. The text mute and the timeout
        // leave no entry, so they change the store without calling a collaborator.
        QCOMPARE(f.collaborators.calls,
                 QStringList({QStringLiteral("syncMute:s1:1"), QStringLiteral("syncMute:s1:0"),
                              QStringLiteral("logout")}));
    }

    // Payloads without the fields an event needs are skipped without touching anything.
    void malformedPayloadsChangeNothing()
    {
        Fixture f;
        f.loadTwoServers();
        f.stores.voice.setActiveChannel(QStringLiteral("v1"));
        // These events need nothing from their payload, so the loop skips them. An empty
        // UserBlockUpdated still reloads the friends, and PlatformAccessRevoked signs out even on
        // null, which would break the final check that no collaborator was called.
        const QStringList actWithoutFields{QStringLiteral("UserBlockUpdated"),
                                           QStringLiteral("FriendshipUpdated"),
                                           QStringLiteral("PlatformAccessRevoked")};
        const ServerState servers = f.stores.server.state();
        const VoiceState voice = f.stores.voice.state();
        for (const QString &event : f.handlers->eventNames()) {
            if (actWithoutFields.contains(event))
                continue;
            // Covers a payload that is not an object, an object with no fields, and ids of the
            // wrong JSON type. An empty argument list is tried too. Dispatch has to return true
            // for all of them: true means the event name is known, not that the payload was used.
            for (const QJsonValue &payload :
                 {QJsonValue(QStringLiteral("text")), QJsonValue(QJsonObject{}),
                  QJsonValue(QJsonObject{{QStringLiteral("serverId"), 5},
                                         {QStringLiteral("userId"), true}})}) {
                QVERIFY(f.handlers->dispatch(event, QJsonArray{payload}));
                QVERIFY(f.handlers->dispatch(event, QJsonArray{}));
            }
        }
        // The comparison comes once, after all events, on a fixture with servers loaded and a
        // voice room active so there is something to damage. A failure here does not say which
        // event caused it; moving the checks into the loop narrows it down.
        QVERIFY(f.stores.server.state() == servers);
        QVERIFY(f.stores.voice.state() == voice);
        QVERIFY(f.stores.message.state().messages.isEmpty());
        QVERIFY(f.stores.realtime.state().typing.isEmpty());
        QVERIFY(f.stores.notification.state().notifications.isEmpty());
        QVERIFY(f.stores.toast.state().toasts.isEmpty());
        QVERIFY(f.collaborators.calls.isEmpty());
        QVERIFY(f.snapshots.loaded.isEmpty());
    }
};

// Runs the tests under a core application without a GUI, which still supplies the event loop that
// the polling checks need. The moc include below is required because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRealtimeEvents)
#include "tst_realtime_events.moc"
