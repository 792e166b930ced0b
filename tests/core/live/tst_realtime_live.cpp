// The realtime service, its hub connection and the event handlers against the local service's
// hub: group joins as the service records them, reconnects after a cut, retrying past the five
// retries until the service is back, trying at once on a resume and never after a sign-out, the
// refused token at start, and what other users do landing in the stores.

#include "realtime/ResumeSignals.h"
#include "tests/core/live/LiveClient.h"
#include "tests/core/live/LiveService.h"
#include "tests/core/realtime/ManualHubTimers.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::test;
using realtime::testing::ManualHubTimers;

namespace {

QString group(const char *kind, const QString &id)
{
    return QLatin1String(kind) + QLatin1Char(':') + id;
}

// The demo community with ada signed in on a client whose hub timers run by hand and whose
// "network back, machine awake" the test raises.
struct Demo
{
    explicit Demo(LiveService::Storage storage = LiveService::Storage::Memory)
        : service(storage)
    {}

    LiveService service;
    std::shared_ptr<ManualHubTimers> timers = std::make_shared<ManualHubTimers>();
    realtime::ResumeSignals resume;
    LiveClient ada{service, {.realtime = true, .timers = timers, .resumeSignals = &resume}};
    QString studio = service.serverId(QStringLiteral("Corvane Studio"));
    QString games = service.serverId(QStringLiteral("Game Night"));
    QString general = service.channelId(QStringLiteral("general"));
    QString design = service.channelId(QStringLiteral("design"));
    QString lobby = service.channelId(QStringLiteral("lobby"));
    QString crew = service.conversationId(QStringLiteral("Release crew"));

    bool ready() { return service.isRunning() && ada.signIn(QStringLiteral("ada")); }
    QString status() const { return ada.stores->realtime.state().status; }
    // The studio's members as ada's store shows them, her own entry among them.
    bool loadStudioMembers()
    {
        const auto members = await(ada.api->serverApi.getMembers(studio));
        if (!members.ok())
            return false;
        ada.stores->server.setMembers(studio, members.value());
        return true;
    }
    QString ownEntry() const
    {
        const ServerMember *own =
            ada.stores->server.state().members.value(studio).find(ada.userId());
        return own ? own->status : QString();
    }
    QSet<QString> adaGroups() const { return service.hubGroupsOf(ada.userId()); }
    int negotiations() const { return ada.requestsTo(QStringLiteral("/hubs/chat/negotiate")); }
    // With the service stopped after one connection: the first automatic retry fails.
    bool failFirstRetry()
    {
        if (!QTest::qWaitFor([&] { return timers->isArmedFor(0); }))
            return false;
        timers->advance(0);
        return QTest::qWaitFor([&] { return negotiations() == 2 && timers->isArmedFor(1000); });
    }
    // With the service stopped after one connection: all five retries fail and the connection
    // gives up.
    bool runOutTheFiveRetries()
    {
        if (!failFirstRetry())
            return false;
        for (const int delay : {1000, 3000, 5000, 10000}) {
            if (!QTest::qWaitFor([&] { return timers->isArmedFor(delay); }))
                return false;
            timers->advance(delay);
        }
        return QTest::qWaitFor(
            [&] { return negotiations() == 6 && status() == QStringLiteral("disconnected"); });
    }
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
        QVERIFY(d.loadStudioMembers());
        QVERIFY(finishes(d.ada.presence->setPresence(QStringLiteral("dnd"))));
        QCOMPARE(d.service.userStatus(d.ada.userId()), QStringLiteral("dnd"));
        // Changed meanwhile from elsewhere: the next connection must publish the preference.
        QVERIFY(await(d.ada.api->userApi.updateStatus(QStringLiteral("idle"))).ok());

        d.service.dropHubConnections();
        QCOMPARE(d.service.openHubConnections(d.ada.userId()), 0);
        QTRY_COMPARE(d.status(), QStringLiteral("connecting"));
        QCOMPARE(d.ada.stores->realtime.state().latencyMs, std::nullopt);
        QCOMPARE(d.ownEntry(), QStringLiteral("dnd")); // connecting shows the preference
        QTRY_VERIFY(d.timers->isArmedFor(0));
        d.timers->advance(0); // the first retry comes at once
        QTRY_COMPARE(d.status(), QStringLiteral("connected"));
        QTRY_COMPARE(d.adaGroups(), wanted);
        QCOMPARE(d.negotiations(), 2);
        // The preference is published again on the new connection.
        QTRY_COMPARE(d.service.userStatus(d.ada.userId()), QStringLiteral("dnd"));

        // Events reach the groups of the new connection.
        QVERIFY(post(bora, d.general, QStringLiteral("after the cut")));
        QTRY_VERIFY(d.channelHas(d.general, QStringLiteral("after the cut")));
        QVERIFY(await(bora.api->conversationApi.sendMessage(
                          d.crew, {.content = QStringLiteral("crew after the cut")}))
                    .ok());
        QTRY_VERIFY(d.conversationHas(d.crew, QStringLiteral("crew after the cut")));
    }

    // The service is down for longer than the connection's five retries: while ada is signed
    // in the client goes on trying every 30 s, as the banner says, and is back with her groups
    // once the service answers again.
    void serviceBackAfterTheFiveRetriesIsReachedAgain()
    {
        Demo d(LiveService::Storage::Folder);
        QVERIFY(d.ready());
        QVERIFY(d.loadStudioMembers());
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QVERIFY(finishes(d.ada.realtime->joinServer(d.studio)));
        QVERIFY(finishes(d.ada.realtime->joinChannel(d.general)));
        const QSet<QString> wanted = d.adaGroups();
        QSignalSpy retries(d.ada.realtime.get(), &realtime::RealtimeService::retrying);

        d.service.stop();
        QTRY_COMPARE(d.status(), QStringLiteral("connecting"));
        const QList<int> delays{0, 1000, 3000, 5000, 10000};
        for (qsizetype retry = 0; retry < delays.size(); ++retry) {
            // The failure is handled in a continuation after the reply: the next retry is
            // armed there, and the clock may move only once it is.
            QTRY_VERIFY(d.timers->isArmedFor(delays[retry]));
            QCOMPARE(d.status(), QStringLiteral("connecting"));
            if (delays[retry] > 0) {
                // Nothing is tried before the delay is over: its timer still waits.
                d.timers->advance(delays[retry] - 1);
                QVERIFY(d.timers->isArmedFor(1));
                QCOMPARE(d.negotiations(), 1 + retry);
            }
            d.timers->advance(delays[retry] > 0 ? 1 : 0);
            QTRY_COMPARE(d.negotiations(), 2 + retry);
        }
        QTRY_COMPARE(d.status(), QStringLiteral("disconnected"));
        QCOMPARE(d.ada.stores->realtime.state().latencyMs, std::nullopt);
        QCOMPARE(d.ownEntry(), QStringLiteral("offline"));
        QVERIFY(d.ada.realtime->joinedServerIds().isEmpty());
        QCOMPARE(retries.count(), 0);

        // Given up by the connection, not by the client: a start every 30 s.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTRY_VERIFY(d.timers->isArmedFor(30000));
            d.timers->advance(29999);
            QCOMPARE(retries.count(), attempt);
            d.timers->advance(1);
            QCOMPARE(retries.count(), attempt + 1);
            QTRY_COMPARE(d.negotiations(), 7 + attempt);
        }
        QTRY_VERIFY(d.timers->isArmedFor(30000));
        QCOMPARE(d.status(), QStringLiteral("error"));

        QVERIFY2(d.service.restart(), qPrintable(d.service.errorString()));
        d.timers->advance(30000);
        QCOMPARE(retries.count(), 3);
        QTRY_COMPARE(d.status(), QStringLiteral("connected"));
        QTRY_COMPARE(d.adaGroups(), wanted);
        LiveClient bora(d.service);
        QVERIFY(bora.signIn(QStringLiteral("bora")));
        QVERIFY(post(bora, d.general, QStringLiteral("after the outage")));
        QTRY_VERIFY(d.channelHas(d.general, QStringLiteral("after the outage")));
    }

    // The network coming back or the machine waking up is the moment a lost connection works
    // again: tried at once, whether the connection's own retries were still running or over.
    void resumeTriesAtOnce_data()
    {
        QTest::addColumn<bool>("afterGivingUp");
        QTest::newRow("during the connection's retries") << false;
        QTest::newRow("after the connection gave up") << true;
    }

    void resumeTriesAtOnce()
    {
        QFETCH(bool, afterGivingUp);
        Demo d(LiveService::Storage::Folder);
        QVERIFY(d.ready());
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QVERIFY(finishes(d.ada.realtime->joinServer(d.studio)));
        QSignalSpy retries(d.ada.realtime.get(), &realtime::RealtimeService::retrying);

        d.service.stop();
        QVERIFY(afterGivingUp ? d.runOutTheFiveRetries() : d.failFirstRetry());
        QVERIFY2(d.service.restart(), qPrintable(d.service.errorString()));
        const qint64 clock = d.timers->now();
        emit d.resume.resumed();
        QCOMPARE(retries.count(), 1);
        QTRY_COMPARE(d.status(), QStringLiteral("connected"));
        QTRY_VERIFY(d.adaGroups().contains(group("server", d.studio)));
        QCOMPARE(d.timers->now(), clock);
        QCOMPARE(d.service.openHubConnections(d.ada.userId()), 1);

        // Connected: a resume has nothing to do.
        emit d.resume.resumed();
        QCOMPARE(retries.count(), 1);
    }

    // Once signed out, nothing tries the hub again: neither the 30 s timer nor a resume.
    void signingOutStopsEveryTry_data()
    {
        QTest::addColumn<int>("signOut");
        QTest::newRow("the user signs out") << 0;
        QTest::newRow("the session is ended") << 1;
        QTest::newRow("the stored session is gone") << 2;
    }

    void signingOutStopsEveryTry()
    {
        QFETCH(int, signOut);
        Demo d(LiveService::Storage::Folder);
        QVERIFY(d.ready());
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QSignalSpy retries(d.ada.realtime.get(), &realtime::RealtimeService::retrying);
        d.service.stop();
        QVERIFY(d.runOutTheFiveRetries());

        switch (signOut) {
        case 0: // as the shell's sign-out does it
            QVERIFY(finishes(d.ada.realtime->stopSignalR()));
            d.ada.session->clearStoredSession();
            break;
        case 1:
            d.ada.session->endSession();
            break;
        default:
            d.ada.session->clearStoredSession();
            break;
        }
        QVERIFY2(d.service.restart(), qPrintable(d.service.errorString()));
        // Both ways to a try decide in the call that fires them, so the count is final here.
        d.timers->advance(60000);
        emit d.resume.resumed();
        QCOMPARE(retries.count(), 0);
        QCOMPARE(d.negotiations(), 6);
        QVERIFY(d.status() != QStringLiteral("connected"));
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

    // The service refuses the token and then the refresh (its clock is past the refresh
    // token's 30 days): one refresh, no second start, disconnected.
    void refusedRefreshAfterARefusedTokenEndsDisconnected()
    {
        Demo d;
        QVERIFY(d.ready());
        d.service.shiftClock(31 * 24 * 3600);
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QCOMPARE(d.status(), QStringLiteral("disconnected"));
        QCOMPARE(d.negotiations(), 1);
        QCOMPARE(d.service.requestsTo(QStringLiteral("/api/auth/refresh")), 1);
        QCOMPARE(d.service.openHubConnections(d.ada.userId()), 0);
    }

    // A restart with a token that expires within its 30-second margin and a refresh the
    // service refuses ends in a stop.
    void restartWithoutAWorkingRefreshStops()
    {
        Demo d;
        QVERIFY(d.ready());
        QVERIFY(d.loadStudioMembers());
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        d.ada.clock.shiftSeconds = 15 * 60 - 20;
        d.service.shiftClock(31 * 24 * 3600);
        QVERIFY(finishes(d.ada.realtime->restartSignalR()));
        QCOMPARE(d.status(), QStringLiteral("disconnected"));
        QCOMPARE(d.ownEntry(), QStringLiteral("offline"));
        QVERIFY(d.ada.realtime->connection() == nullptr);
        QTRY_COMPARE(d.service.openHubConnections(d.ada.userId()), 0);
    }

    void withoutASessionNothingConnects()
    {
        Demo d;
        QVERIFY(d.service.isRunning());
        QVERIFY(finishes(d.ada.realtime->joinChannel(d.general)));
        QVERIFY(finishes(d.ada.realtime->startSignalR()));
        QCOMPARE(d.status(), QStringLiteral("disconnected"));
        QCOMPARE(d.service.requestsTo(QStringLiteral("/hubs/chat/negotiate")), 0);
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
    // catalogue: a voice ping refreshes the conversation and says who calls, a block moves bora
    // out of the friends.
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

        QVERIFY(!d.ada.stores->conversation.state().summaries.contains(d.crew));
        QVERIFY(await(bora.api->conversationApi.pingVoice(d.crew)).ok());
        QTRY_VERIFY(d.ada.stores->conversation.state().summaries.contains(d.crew));
        QCOMPARE(d.ada.stores->conversation.state().summaries.value(d.crew).name,
                 std::optional(QStringLiteral("Release crew")));
        QCOMPARE(d.ada.stores->toast.state().toasts.size(), 1);
        QCOMPARE(d.ada.stores->toast.state().toasts.first().message,
                 QStringLiteral("Bora Kaya is inviting you to voice chat for Release crew"));

        // Then bora blocks ada (which would also stop the ring, so it comes second).
        QVERIFY(await(bora.api->friendsApi.blockUser(d.ada.userId())).ok());
        QTRY_COMPARE(d.ada.stores->friends.state().blockedByUsers.size(), 1);
        QVERIFY(isBora(d.ada.stores->friends.state().blockedByUsers.first()));
        const QList<Friend> friends = d.ada.stores->friends.state().friends;
        QVERIFY(!friends.isEmpty());
        QVERIFY(std::none_of(friends.cbegin(), friends.cend(), isBora));
    }
};

QTEST_GUILESS_MAIN(TestRealtimeLive)
#include "tst_realtime_live.moc"
