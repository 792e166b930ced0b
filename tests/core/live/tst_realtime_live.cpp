// The realtime service, its hub connection and the event handlers against the local service's
// hub: group joins as the service records them, reconnects after a cut, giving up after the
// five retries, the refused token at start, and what other users do landing in the stores.

#include "tests/core/live/LiveClient.h"
#include "tests/core/live/LiveService.h"
#include "tests/core/realtime/ManualHubTimers.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;
using realtime::testing::ManualHubTimers;

namespace {

QString group(const char *kind, const QString &id)
{
    return QLatin1String(kind) + QLatin1Char(':') + id;
}

// The demo community with ada signed in on a client whose hub timers run by hand.
struct Demo
{
    LiveService service;
    std::shared_ptr<ManualHubTimers> timers = std::make_shared<ManualHubTimers>();
    LiveClient ada{service, {.realtime = true, .timers = timers}};
    QString studio = service.serverId(QStringLiteral("Corvane Studio"));
    QString games = service.serverId(QStringLiteral("Game Night"));
    QString general = service.channelId(QStringLiteral("general"));
    QString design = service.channelId(QStringLiteral("design"));
    QString lobby = service.channelId(QStringLiteral("lobby"));
    QString crew = service.conversationId(QStringLiteral("Release crew"));

    bool ready() { return service.isRunning() && ada.signIn(QStringLiteral("ada")); }
    QString status() const { return ada.stores->realtime.state().status; }
    QSet<QString> adaGroups() const { return service.hubGroupsOf(ada.userId()); }
    int negotiations() const { return ada.requestsTo(QStringLiteral("/hubs/chat/negotiate")); }
    bool channelHas(const QString &channelId, const QString &content) const
    {
        const auto &lists = ada.stores->message.state().messages;
        const auto list = lists.constFind(channelId);
        if (list == lists.cend())
            return false;
        for (const Message &message : *list) {
            if (message.content == content)
                return true;
        }
        return false;
    }
    bool conversationHas(const QString &conversationId, const QString &content) const
    {
        const auto &lists = ada.stores->conversation.state().messages;
        const auto list = lists.constFind(conversationId);
        if (list == lists.cend())
            return false;
        for (const Message &message : *list) {
            if (message.content == content)
                return true;
        }
        return false;
    }
};

bool post(LiveClient &client, const QString &channelId, const QString &content)
{
    return await(client.api->messageApi.send(channelId, {.content = content})).ok();
}

} // namespace

class TestRealtimeLive : public QObject
{
    Q_OBJECT

private slots:
    void startAndServerJoinsAccumulate()
    {
        Demo d;
        QVERIFY(d.ready());
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QCOMPARE(d.status(), QStringLiteral("connected"));
        QCOMPARE(d.service.openHubConnections(d.ada.userId()), 1);
        QCOMPARE(d.adaGroups(), QSet<QString>{group("user", d.ada.userId())});

        QVERIFY(finishes(d.ada.realtime->joinServer(d.studio)));
        QVERIFY(finishes(d.ada.realtime->joinServer(d.games)));
        QCOMPARE(d.adaGroups(),
                 (QSet<QString>{group("user", d.ada.userId()), group("server", d.studio),
                                group("server", d.games)}));
        QCOMPARE(d.service.invocationLines(d.ada.userId()),
                 (QStringList{QStringLiteral("JoinServer ") + d.studio,
                              QStringLiteral("JoinServer ") + d.games}));

        // A second start while connected reuses the connection.
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QCOMPARE(d.service.openHubConnections(d.ada.userId()), 1);
        QCOMPARE(d.negotiations(), 1);
    }

    void joiningWhileDisconnectedStartsTheConnection()
    {
        Demo d;
        QVERIFY(d.ready());
        QCOMPARE(d.status(), QStringLiteral("disconnected"));
        // Not awaited by the join: the start's own reconciliation joins the channel.
        d.ada.realtime->joinChannel(d.general);
        QTRY_COMPARE(d.status(), QStringLiteral("connected"));
        QTRY_VERIFY(d.adaGroups().contains(group("channel", d.general)));
        QCOMPARE(d.service.openHubConnections(d.ada.userId()), 1);

        // Stopping forgets every wanted group and leaves the service with no connection.
        QVERIFY(finishes(d.ada.realtime->stopSignalR()));
        QCOMPARE(d.status(), QStringLiteral("disconnected"));
        QTRY_COMPARE(d.service.openHubConnections(d.ada.userId()), 0);
        QVERIFY(d.adaGroups().isEmpty());
        QVERIFY(d.ada.realtime->desiredServerIds().isEmpty());
    }

    void refreshFromAFetchRestartsTheHubWithItsGroups()
    {
        Demo d;
        QVERIFY(d.ready());
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QVERIFY(finishes(d.ada.realtime->joinServer(d.studio)));
        QVERIFY(finishes(d.ada.realtime->joinChannel(d.general)));
        const QSet<QString> wanted{group("user", d.ada.userId()), group("server", d.studio),
                                   group("channel", d.general)};

        // The service's clock moves past the access token's life: the next fetch is refused,
        // refreshes, and a refresh asked for by a fetch restarts the hub on the new token.
        d.service.shiftClock(16 * 60);
        const auto answer = await(d.ada.authorizedRequest("GET", QStringLiteral("/users/me")));
        QVERIFY(answer && answer->status == 200);
        QCOMPARE(d.ada.requestsTo(QStringLiteral("/auth/refresh")), 1);
        QTRY_COMPARE(d.negotiations(), 2);
        QTRY_COMPARE(d.status(), QStringLiteral("connected"));
        QTRY_COMPARE(d.adaGroups(), wanted);
        // The old connection is gone, not left open beside the new one.
        QTRY_COMPARE(d.service.openHubConnections(d.ada.userId()), 1);
    }

    void switchingChannelLeavesTheOldOneFirst()
    {
        Demo d;
        QVERIFY(d.ready());
        LiveClient bora(d.service);
        QVERIFY(bora.signIn(QStringLiteral("bora")));
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QVERIFY(finishes(d.ada.realtime->joinServer(d.studio)));
        QVERIFY(finishes(d.ada.realtime->joinChannel(d.general)));
        QVERIFY(d.adaGroups().contains(group("channel", d.general)));
        const qsizetype before = d.service.invocationLines(d.ada.userId()).size();

        // Opening a channel of another server: its server is wanted as the channel switches.
        d.ada.realtime->joinServer(d.games);
        QVERIFY(finishes(d.ada.realtime->joinChannel(d.lobby)));
        QTRY_COMPARE(d.ada.realtime->joinedChannelId(), std::optional(d.lobby));
        QTRY_COMPARE(d.adaGroups(),
                     (QSet<QString>{group("user", d.ada.userId()), group("server", d.studio),
                                    group("server", d.games), group("channel", d.lobby)}));
        const QStringList calls = d.service.invocationLines(d.ada.userId()).mid(before);
        const qsizetype leave = calls.lastIndexOf(QStringLiteral("LeaveChannel ") + d.general);
        const qsizetype joinServer = calls.indexOf(QStringLiteral("JoinServer ") + d.games);
        const qsizetype joinChannel = calls.indexOf(QStringLiteral("JoinChannel ") + d.lobby);
        QVERIFY2(leave >= 0 && joinServer >= 0 && leave < joinChannel && joinServer < joinChannel,
                 qPrintable(calls.join(u", ")));

        // Messages still reach ada in the channel she left: a member gets the events of every
        // channel of her servers that she may see, so unread counts rise off screen too.
        QVERIFY(post(bora, d.general, QStringLiteral("in general")));
        QVERIFY(post(bora, d.lobby, QStringLiteral("in the lobby")));
        QTRY_VERIFY(d.channelHas(d.lobby, QStringLiteral("in the lobby")));
        QTRY_VERIFY(d.channelHas(d.general, QStringLiteral("in general")));
    }

    // Edits, reactions and deletions of a message made by another user reach the message as
    // the store holds it; typing in a conversation shows like typing in a channel.
    void messageChangesAndConversationTypingFollow()
    {
        Demo d;
        QVERIFY(d.ready());
        auto boraTimers = std::make_shared<ManualHubTimers>();
        LiveClient bora(d.service, {.realtime = true, .timers = boraTimers});
        QVERIFY(bora.signIn(QStringLiteral("bora")));
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QVERIFY(finishes(d.ada.realtime->joinChannel(d.general)));
        QVERIFY(finishes(d.ada.realtime->joinConversation(d.crew)));
        QVERIFY(finishes(bora.realtime->startSignalR()));
        QVERIFY(finishes(bora.realtime->joinConversation(d.crew)));

        QVERIFY(post(bora, d.general, QStringLiteral("first draft")));
        QTRY_VERIFY(d.channelHas(d.general, QStringLiteral("first draft")));
        const QString id = d.ada.stores->message.state().messages.value(d.general).last().id;
        auto stored = [&]() -> const Message * {
            return d.ada.stores->message.state().messages.value(d.general).find(id);
        };

        QVERIFY(
            await(bora.api->messageApi.edit(d.general, id, QStringLiteral("second draft"))).ok());
        QTRY_COMPARE(stored()->content, QStringLiteral("second draft"));
        QVERIFY(stored()->editedAt.has_value());

        QVERIFY(await(bora.api->messageApi.addReaction(
                          d.general, id, api::ReactionEmoji::unicode(QStringLiteral("🚀"))))
                    .ok());
        QTRY_COMPARE(stored()->reactions.size(), 1);
        QCOMPARE(stored()->reactions.first().unicodeEmoji, std::optional(QStringLiteral("🚀")));
        QCOMPARE(stored()->reactions.first().count, 1);

        QVERIFY(await(bora.api->messageApi.deleteMessage(d.general, id)).ok());
        QTRY_VERIFY(stored() == nullptr);

        bora.realtime->sendConversationTyping(d.crew);
        QTRY_COMPARE(d.ada.stores->realtime.state().typing.value(d.crew).size(), 1);
        QCOMPARE(d.ada.stores->realtime.state().typing.value(d.crew).first().userId, bora.userId());
        d.timers->advance(3000);
        QVERIFY(d.ada.stores->realtime.state().typing.value(d.crew).isEmpty());
    }

    void cutSocketReconnectsAndRejoinsEverything()
    {
        Demo d;
        QVERIFY(d.ready());
        LiveClient bora(d.service);
        QVERIFY(bora.signIn(QStringLiteral("bora")));
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QVERIFY(finishes(d.ada.realtime->joinServer(d.studio)));
        QVERIFY(finishes(d.ada.realtime->joinChannel(d.general)));
        QVERIFY(finishes(d.ada.realtime->joinConversation(d.crew)));
        const QSet<QString> wanted{group("user", d.ada.userId()), group("server", d.studio),
                                   group("channel", d.general), group("conversation", d.crew)};
        QCOMPARE(d.adaGroups(), wanted);

        d.service.dropHubConnections();
        QCOMPARE(d.service.openHubConnections(d.ada.userId()), 0);
        QTRY_COMPARE(d.status(), QStringLiteral("connecting"));
        QTRY_VERIFY(d.timers->isArmedFor(0));
        d.timers->advance(0); // the first retry comes at once
        QTRY_COMPARE(d.status(), QStringLiteral("connected"));
        QTRY_COMPARE(d.adaGroups(), wanted);
        QCOMPARE(d.negotiations(), 2);

        // Events reach the groups of the new connection.
        QVERIFY(post(bora, d.general, QStringLiteral("after the cut")));
        QTRY_VERIFY(d.channelHas(d.general, QStringLiteral("after the cut")));
        QVERIFY(await(bora.api->conversationApi.sendMessage(
                          d.crew, {.content = QStringLiteral("crew after the cut")}))
                    .ok());
        QTRY_VERIFY(d.conversationHas(d.crew, QStringLiteral("crew after the cut")));
    }

    void serviceGoneEndsDisconnectedAfterFiveRetries()
    {
        Demo d;
        QVERIFY(d.ready());
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QVERIFY(finishes(d.ada.realtime->joinServer(d.studio)));
        QCOMPARE(d.negotiations(), 1);

        d.service.stop();
        QTRY_COMPARE(d.status(), QStringLiteral("connecting"));
        const QList<int> delays{0, 1000, 3000, 5000, 10000};
        for (qsizetype retry = 0; retry < delays.size(); ++retry) {
            QCOMPARE(d.status(), QStringLiteral("connecting"));
            // The failure is handled in a continuation after the reply: the next retry is
            // armed there, and the clock may move only once it is.
            QTRY_VERIFY(d.timers->isArmedFor(delays[retry]));
            // Nothing is tried before the delay is over.
            if (delays[retry] > 0) {
                d.timers->advance(delays[retry] - 1);
                QTest::qWait(20);
                QCOMPARE(d.negotiations(), 1 + retry);
            }
            d.timers->advance(delays[retry] > 0 ? 1 : 0);
            QTRY_COMPARE(d.negotiations(), 2 + retry);
        }
        QTRY_COMPARE(d.status(), QStringLiteral("disconnected"));
        QCOMPARE(d.ada.stores->realtime.state().latencyMs, std::nullopt);

        // Given up: nothing more is tried by itself.
        d.timers->advance(60000);
        QTest::qWait(100);
        QCOMPARE(d.negotiations(), 6);
        QCOMPARE(d.status(), QStringLiteral("disconnected"));
    }

    void refusedTokenAtStartIsRefreshedOnce()
    {
        Demo d;
        QVERIFY(d.ready());
        const QString before = d.ada.accessToken();
        // The service's clock runs 16 minutes ahead: to it the 15-minute token has expired,
        // while the client still believes in it and offers it to the hub.
        d.service.shiftClock(16 * 60);
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QCOMPARE(d.status(), QStringLiteral("connected"));
        QCOMPARE(d.ada.requestsTo(QStringLiteral("/auth/refresh")), 1);
        QCOMPARE(d.negotiations(), 2);
        QVERIFY(d.ada.accessToken() != before);
        QCOMPARE(d.service.openHubConnections(d.ada.userId()), 1);
        QVERIFY(finishes(d.ada.realtime->joinServer(d.studio)));
        QVERIFY(d.adaGroups().contains(group("server", d.studio)));
    }

    void anotherUsersActionsLandInTheStores()
    {
        Demo d;
        QVERIFY(d.ready());
        auto boraTimers = std::make_shared<ManualHubTimers>();
        LiveClient bora(d.service, {.realtime = true, .timers = boraTimers});
        QVERIFY(bora.signIn(QStringLiteral("bora")));

        // ada has the studio open with its members loaded, and reads the design channel.
        const auto members = await(d.ada.api->serverApi.getMembers(d.studio));
        QVERIFY(members.ok());
        d.ada.stores->server.setMembers(d.studio, members.value());
        d.ada.stores->server.setActiveChannel(d.design);
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QVERIFY(finishes(d.ada.realtime->joinServer(d.studio)));
        QVERIFY(finishes(d.ada.realtime->joinChannel(d.general)));
        QVERIFY(finishes(bora.realtime->startSignalR()));
        QVERIFY(finishes(bora.realtime->joinChannel(d.general)));

        // A message in a channel ada is not looking at: in the store, and counted unread.
        QVERIFY(post(bora, d.general, QStringLiteral("news from bora")));
        QTRY_VERIFY(d.channelHas(d.general, QStringLiteral("news from bora")));
        QCOMPARE(d.ada.stores->unread.state().counts.value(d.general), 1);

        // Presence: bora chooses "do not disturb".
        const QString boraId = bora.userId();
        auto boraStatus = [&] {
            const ServerMember *member =
                d.ada.stores->server.state().members.value(d.studio).find(boraId);
            return member ? member->status : QString();
        };
        bora.presence->setPresence(QStringLiteral("dnd"));
        QTRY_COMPARE(boraStatus(), QStringLiteral("dnd"));

        // Typing in general shows until its three seconds are over.
        bora.realtime->sendTyping(d.general);
        QTRY_COMPARE(d.ada.stores->realtime.state().typing.value(d.general).size(), 1);
        const TypingEntry typing = d.ada.stores->realtime.state().typing.value(d.general).first();
        QCOMPARE(typing.userId, boraId);
        QCOMPARE(typing.username, QStringLiteral("bora"));
        d.timers->advance(2999);
        QCOMPARE(d.ada.stores->realtime.state().typing.value(d.general).size(), 1);
        d.timers->advance(1);
        QVERIFY(d.ada.stores->realtime.state().typing.value(d.general).isEmpty());

        // A mention in the channel on ada's screen is read on arrival, here and at the service.
        QVERIFY(post(bora, d.design,
                     QStringLiteral("<@%1> look at the new mock-ups").arg(d.ada.userId())));
        QTRY_COMPARE(d.ada.requestsTo(QStringLiteral("/notifications/read")), 1);
        const auto center = await(d.ada.api->notificationApi.getCenter());
        QVERIFY(center.ok());
        QCOMPARE(center.value().notifications.size(), 1);
        QVERIFY(center.value().notifications.first().isRead);
        QCOMPARE(center.value().unreadCount, 0);

        // A mention elsewhere lands in the notification centre unread.
        QVERIFY(post(bora, d.general, QStringLiteral("<@%1> ship it?").arg(d.ada.userId())));
        QTRY_COMPARE(d.ada.stores->notification.state().notifications.size(), 1);
        const NotificationItem item = d.ada.stores->notification.state().notifications.first();
        QCOMPARE(item.type, QStringLiteral("channelTag"));
        QCOMPARE(item.channelId, std::optional(d.general));
        QVERIFY(!item.isRead);
    }

    // What another user does to ada's friends and conversations is reloaded through the
    // catalogue: a block moves bora out of the friends, a voice ping refreshes the conversation
    // and says who calls.
    void socialChangesReloadThroughTheCatalogue()
    {
        Demo d;
        QVERIFY(d.ready());
        LiveClient bora(d.service);
        QVERIFY(bora.signIn(QStringLiteral("bora")));
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        const auto isBora = [&](const auto &entry) {
            return entry.userId == bora.userId();
        };

        QVERIFY(await(bora.api->friendsApi.blockUser(d.ada.userId())).ok());
        QTRY_COMPARE(d.ada.stores->friends.state().blockedByUsers.size(), 1);
        QVERIFY(isBora(d.ada.stores->friends.state().blockedByUsers.first()));
        const QList<Friend> friends = d.ada.stores->friends.state().friends;
        QVERIFY(!friends.isEmpty());
        QVERIFY(std::none_of(friends.cbegin(), friends.cend(), isBora));

        QVERIFY(!d.ada.stores->conversation.state().summaries.contains(d.crew));
        QVERIFY(await(bora.api->conversationApi.pingVoice(d.crew)).ok());
        QTRY_VERIFY(d.ada.stores->conversation.state().summaries.contains(d.crew));
        QCOMPARE(d.ada.stores->conversation.state().summaries.value(d.crew).name,
                 std::optional(QStringLiteral("Release crew")));
        QCOMPARE(d.ada.stores->toast.state().toasts.size(), 1);
        QCOMPARE(d.ada.stores->toast.state().toasts.first().message,
                 QStringLiteral("Bora Kaya is inviting you to voice chat for Release crew"));
    }
};

QTEST_GUILESS_MAIN(TestRealtimeLive)
#include "tst_realtime_live.moc"
