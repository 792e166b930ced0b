/*
 * Tests the snapshot loader once against a live service and otherwise against a scripted API whose
 * answers the test decides. Each getter of that API passes its value through answer(), which
 * returns it finished, replaces it with an error or leaves it pending, depending on two switches.
 * The fixture joins this API and its own stores to a loader and counts the store actions. The
 * switches must be set before load(), because the getters read them when they are called.
 */
#include "shell/app/ServerSnapshotApi.h"
#include "shell/app/ServerSnapshotLoader.h"
#include "tests/shell/support/LiveApp.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs the event loop until the future finishes, for at most 15 s, and returns false on a timeout.
// A cancelled future that has finished gives true, so callers check for cancellation themselves.
template<typename T>
bool finishes(const QFuture<T> &future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 15000);
}

Channel channel(const QString &id, const QString &type)
{
    Channel c;
    c.id = id;
    c.serverId = QStringLiteral("s1");
    c.name = id;
    c.type = type;
    return c;
}

ServerMember member(const QString &userId)
{
    ServerMember m;
    m.userId = userId;
    return m;
}

// The nine answers for server "s1". One of them may fail with a service error, which a real
// service does not do on its own; or all of them wait until the test answers or cancels them.
class ScriptedSnapshotApi final : public shell::ServerSnapshotApi
{
public:
    // Name of the getter that is to fail, as passed to answer(). Empty matches no getter, so all
    // succeed.
    QString failing;
    // Takes precedence over `failing`, as answer() tests it first.
    bool hold = false;
    QList<std::function<bool()>> cancelled; // one per held request: was it cancelled?

    // The name serves both to select the failing getter and as the error's message, so a test can
    // tell which request's error came out of the loader.
    template<class T>
    Answer<T> answer(const char *name, T value)
    {
        if (hold) {
            auto promise = std::make_shared<QPromise<api::ApiResult<T>>>();
            promise->start();
            // The promise must be kept alive: destroying an unfinished QPromise cancels its
            // future, and the request would look cancelled without the loader having done
            // anything. The shared_ptr<void> lets promises of different types share one list and
            // still deletes each correctly.
            m_held.append(promise);
            // Copies of a QFuture share one state, so this copy sees a cancellation made through
            // the one the loader received.
            cancelled.append([future = promise->future()] { return future.isCanceled(); });
            return promise->future();
        }
        if (failing == QLatin1String(name)) {
            ApiError error;
            error.status = 500;
            error.message = QString::fromLatin1(name);
            return QtFuture::makeReadyFuture(api::ApiResult<T>(error));
        }
        return QtFuture::makeReadyFuture(api::ApiResult<T>(std::move(value)));
    }

    // Returns the requested id with a name other than the fixture's "before", which makes it
    // visible whether the answer was stored.
    Answer<Server> getServer(const QString &id) override
    {
        Server s;
        s.id = id;
        s.name = QStringLiteral("renamed");
        return answer("getServer", s);
    }
    Answer<QList<ChannelCategory>> getChannelCategories(const QString &) override
    {
        return answer("getChannelCategories", QList<ChannelCategory>{});
    }
    // One text channel and two voice channels. Read state exists for t1 alone and voice state for
    // v1 alone, so v2 stands for a voice channel that no answer mentions.
    Answer<QList<Channel>> getChannels(const QString &) override
    {
        return answer("getChannels",
                      QList<Channel>{channel(QStringLiteral("t1"), QStringLiteral("text")),
                                     channel(QStringLiteral("v1"), QStringLiteral("voice")),
                                     channel(QStringLiteral("v2"), QStringLiteral("voice"))});
    }
    Answer<QList<ServerMember>> getMembers(const QString &) override
    {
        return answer("getMembers", QList<ServerMember>{member(QStringLiteral("u1"))});
    }
    Answer<MemberDirectoryPage> getMemberDirectoryPage(const QString &) override
    {
        return answer("getMemberDirectoryPage",
                      MemberDirectoryPage{{member(QStringLiteral("u1"))}, QStringLiteral("next")});
    }
    Answer<QList<ChannelReadState>> getChannelReadStates(const QString &) override
    {
        ChannelReadState r;
        r.channelId = QStringLiteral("t1");
        r.unreadCount = 3;
        return answer("getChannelReadStates", QList<ChannelReadState>{r});
    }
    Answer<QList<Role>> getRoles(const QString &) override
    {
        return answer("getRoles", QList<Role>{});
    }
    Answer<QList<SlashCommand>> getCommands(const QString &) override
    {
        return answer("getCommands", QList<SlashCommand>{});
    }
    Answer<QList<VoiceChannelState>> getVoiceState(const QString &) override
    {
        VoiceParticipant p;
        p.userId = QStringLiteral("u1");
        return answer("getVoiceState", QList<VoiceChannelState>{{QStringLiteral("v1"), {p}}});
    }

private:
    QList<std::shared_ptr<void>> m_held;
};

// Stores with server "s1" known as "before", and a count of the actions each store heard.
struct ScriptedFixture
{
    // The order of the members matters: the stores use the storage, the loader uses the API and
    // the stores, and the subscriptions write to the counters. Each is declared after what it
    // needs and destroyed before it.
    MemoryStorage storage;
    Stores stores{nullptr, &storage};
    ScriptedSnapshotApi api;
    shell::ServerSnapshotLoader loader{api, stores};
    int serverActions = 0;
    int otherActions = 0;
    Subscription servers = stores.server.subscribe(
        [this](const ServerState &, const ServerState &) { ++serverActions; });
    // Unread and voice share a counter, since the tests only ask whether either was touched at
    // all.
    Subscription unread = stores.unread.subscribe(
        [this](const UnreadState &, const UnreadState &) { ++otherActions; });
    Subscription voice =
        stores.voice.subscribe([this](const VoiceState &, const VoiceState &) { ++otherActions; });

    ScriptedFixture()
    {
        Server known;
        known.id = QStringLiteral("s1");
        known.name = QStringLiteral("before");
        stores.server.setServers({known});
        // The subscriptions are already live when the constructor's body runs, so setServers()
        // above was counted; start again from zero.
        serverActions = 0;
    }
};

} // namespace

// A server's snapshot: nine requests at once, stored together only when all of them succeeded,
// and abandoned (requests cancelled, stores untouched) when whoever asked lets go.
class ServerSnapshotTest : public QObject
{
    Q_OBJECT

private slots:
    void loadedServerReachesTheStoresInOneAction()
    {
        LiveService service;
        LiveApp app(service.endpoints());
        QVERIFY(app.signIn(QStringLiteral("ada")));
        const QString studio = service.serverId(QStringLiteral("Corvane Studio"));
        Stores &stores = app.context->stores();
        int serverActions = 0;
        // Subscribed after the sign-in, so that what the sign-in wrote is not counted.
        const Subscription counting = stores.server.subscribe(
            [&](const ServerState &, const ServerState &) { ++serverActions; });

        QFuture<shell::ServerSnapshotLoader::Answer> loaded = app.context->snapshots().load(studio);
        QVERIFY(finishes(loaded));
        QVERIFY(loaded.result().ok());

        const QList<Channel> channels = loaded.result().value();
        QVERIFY(!channels.isEmpty());
        // With a single action no subscriber can see the new channels while the members or roles
        // are still the old ones.
        QCOMPARE(serverActions, 1);
        const ServerState &state = stores.server.state();
        QCOMPARE(state.channels.value(studio), channels);
        QVERIFY(!state.members.value(studio).isEmpty());
        QVERIFY(!state.roles.value(studio).isEmpty());
        QVERIFY(state.memberDirectoryState.contains(studio));
    }

    void anyFailedPartStoresNothing_data()
    {
        QTest::addColumn<QString>("failing");
        // The control row: the same fixture does store its data when nothing fails, so the
        // untouched stores in the other rows are due to the error.
        QTest::newRow("all succeed") << "";
        QTest::newRow("members fail") << "getMembers";
        QTest::newRow("voice state fails") << "getVoiceState";
        QTest::newRow("the server fails") << "getServer";
    }

    void anyFailedPartStoresNothing()
    {
        QFETCH(QString, failing);
        ScriptedFixture f;
        f.api.failing = failing;

        QFuture<shell::ServerSnapshotLoader::Answer> loaded = f.loader.load(QStringLiteral("s1"));
        QVERIFY(finishes(loaded));
        const ServerState &servers = f.stores.server.state();

        if (!failing.isEmpty()) {
            QVERIFY(!loaded.result().ok());
            // The failed request's own error must come through. In the "members fail" row, for
            // example, the message is "getMembers".
            QCOMPARE(loaded.result().error().message, failing);
            // Neither count can be negative, so a sum of 0 means both are 0.
            QCOMPARE(f.serverActions + f.otherActions, 0);
            // In the members and voice rows getServer did answer "renamed"; the old name shows
            // that a successful part is not stored alone.
            QCOMPARE(servers.servers.first().name, QStringLiteral("before"));
            QVERIFY(servers.channels.isEmpty());
            return;
        }
        // The load's value is the channel list: t1, v1 and v2.
        QCOMPARE(loaded.result().value().size(), 3);
        QCOMPARE(f.serverActions, 1);
        QCOMPARE(servers.servers.first().name, QStringLiteral("renamed"));
        QCOMPARE(servers.members.value(QStringLiteral("s1")).size(), 1);
        QCOMPARE(servers.memberDirectoryState.value(QStringLiteral("s1")).nextCursor,
                 QStringLiteral("next"));
        QCOMPARE(f.stores.unread.state().counts.value(QStringLiteral("t1")), 3);
        // A channel without a read state gets no unread entry, not even one of 0.
        QVERIFY(!f.stores.unread.state().counts.contains(QStringLiteral("v1")));
        const auto participants = f.stores.voice.state().channelParticipants;
        QCOMPARE(participants.value(QStringLiteral("v1")).size(), 1);
        // The voice answer names only v1, yet v2 has an entry as well, while the text channel t1
        // has none: the entries follow the voice channels in the channel list.
        QVERIFY(participants.contains(QStringLiteral("v2")));
        QVERIFY(!participants.contains(QStringLiteral("t1")));
    }

    // Holds all requests open, cancels the returned future and checks that the cancellation
    // reaches each of them.
    void abandonedLoadCancelsItsRequestsAndStoresNothing()
    {
        ScriptedFixture f;
        f.api.hold = true;

        QFuture<shell::ServerSnapshotLoader::Answer> loaded = f.loader.load(QStringLiteral("s1"));
        // Checked without running the event loop: all nine requests must be out by the time load()
        // returns, none waiting for another's answer.
        QCOMPARE(f.api.cancelled.size(), 9);
        loaded.cancel();

        QVERIFY(finishes(loaded));
        QVERIFY(loaded.isCanceled());
        for (const auto &wasCancelled : std::as_const(f.api.cancelled))
            QVERIFY(wasCancelled());
        // Read after the future finished, so a write made while the load was winding down would be
        // counted.
        QCOMPARE(f.serverActions + f.otherActions, 0);
    }
};

// Needs an event loop but no window system, so a QCoreApplication is enough here.
QTEST_GUILESS_MAIN(ServerSnapshotTest)
#include "tst_server_snapshot.moc"
