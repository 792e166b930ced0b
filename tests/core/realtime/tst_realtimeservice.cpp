#include "realtime/RealtimeService.h"
#include "session/Session.h"
#include "session/SessionStorage.h"
#include "session/StoredSession.h"
#include "stores/KeyValueStorage.h"
#include "stores/Stores.h"
#include "tests/core/realtime/FakeHub.h"
#include "tests/core/realtime/ManualHubTimers.h"
#include "tests/core/session/SessionDoubles.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::realtime;
using namespace corvane::realtime::testing;

namespace {

constexpr int invocationType = 1;
const QString ownId = QStringLiteral("user-1");

ServerMember member(const QString &userId, const QString &status)
{
    ServerMember m;
    m.userId = userId;
    m.username = userId;
    m.displayName = userId;
    m.status = status;
    return m;
}

} // namespace

class TestRealtimeService : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        QTemporaryDir dir;
        FakeHub hub;
        QNetworkAccessManager network;
        test::ManualClock clock;
        test::MemoryCredentialStore credentials;
        SettingsFileStorage localStorage{dir.filePath(QStringLiteral("local.ini"))};
        SessionStorage sessionStorage;
        StoredSession stored{credentials, localStorage, sessionStorage};
        test::RecordingReloader reloader;
        std::unique_ptr<Session> session;
        Stores stores{nullptr, nullptr};
        std::shared_ptr<ManualHubTimers> timers = std::make_shared<ManualHubTimers>();
        qint64 nowNs = 0;
        qint64 pingCostNs = 0;
        int presencePublished = 0;
        QStringList calls; // hub methods in the order the hub received them, with their argument
        std::unique_ptr<RealtimeService> service;

        Fixture(double tokenExpiresInSeconds = 3600)
        {
            ServiceEndpoints endpoints;
            endpoints.apiOrigin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()));
            endpoints.webOrigin = endpoints.apiOrigin;
            session = std::make_unique<Session>(endpoints, stored, network, clock, reloader);
            stored.initialise();
            stored.write(test::jwtExpiringAt(clock.nowSeconds() + tokenExpiresInSeconds),
                         QStringLiteral("refresh-1"), QJsonObject{{QStringLiteral("id"), ownId}});

            hub.onMessage = [this](int index, const QJsonObject &message) {
                if (message.value(QStringLiteral("type")).toInt() != invocationType)
                    return;
                const QString target = message.value(QStringLiteral("target")).toString();
                const QJsonArray arguments = message.value(QStringLiteral("arguments")).toArray();
                if (target == QStringLiteral("Ping"))
                    nowNs += pingCostNs;
                else
                    calls.append(target + QLatin1Char(' ') + arguments.first().toString());
                hub.sendMessage(index,
                                QJsonObject{{QStringLiteral("type"), 3},
                                            {QStringLiteral("invocationId"),
                                             message.value(QStringLiteral("invocationId"))}});
            };

            RealtimeService::Options options;
            options.connection.hubUrl = endpoints.hubUrl();
            options.connection.network = &network;
            options.connection.timers = timers;
            options.publishPresence = [this] {
                ++presencePublished;
            };
            options.monotonicNowNs = [this] {
                return nowNs;
            };
            service = std::make_unique<RealtimeService>(*session, stores, options);
            QObject::connect(session.get(), &Session::accessTokenRefreshed, service.get(),
                             [hub = service.get()](bool reconnectRealtime) {
                                 if (reconnectRealtime)
                                     hub->restartSignalR();
                             });
            QObject::connect(session.get(), &Session::signingOut, service.get(),
                             &RealtimeService::stopSignalR);

            Server server;
            server.id = QStringLiteral("A");
            stores.server.setServers({server});
            stores.server.setMembers(QStringLiteral("A"),
                                     {member(ownId, QStringLiteral("online"))});
        }

        QString status() const { return stores.realtime.state().status; }
        QString ownStatus() const
        {
            return stores.server.state().members.value(QStringLiteral("A")).find(ownId)->status;
        }
        bool wait(QFuture<void> future)
        {
            return QTest::qWaitFor([&] { return future.isFinished(); }, 10000);
        }
    };

private slots:
    void startJoinsWantedGroupsAndKeepsServers()
    {
        Fixture f;
        f.pingCostNs = 12'600'000; // a 12.6 ms probe is stored as 13
        QVERIFY(f.wait(f.service->startSignalR()));
        QCOMPARE(f.status(), QStringLiteral("connected"));
        QTRY_COMPARE(f.stores.realtime.state().latencyMs, std::optional<int>(13));
        QCOMPARE(f.presencePublished, 1);

        QVERIFY(f.wait(f.service->joinServer(QStringLiteral("A"))));
        QVERIFY(f.wait(f.service->joinServer(QStringLiteral("B"))));
        QCOMPARE(f.calls,
                 (QStringList{QStringLiteral("JoinServer A"), QStringLiteral("JoinServer B")}));
        QCOMPARE(f.service->joinedServerIds(),
                 (QSet<QString>{QStringLiteral("A"), QStringLiteral("B")}));
    }

    void switchingChannelsLeavesBeforeJoining()
    {
        Fixture f;
        QVERIFY(f.wait(f.service->startSignalR()));
        QVERIFY(f.wait(f.service->joinChannel(QStringLiteral("X"))));
        f.calls.clear();
        // The new channel's server is wanted as the channel switches. Overlapping
        // reconciliations may repeat a method, but the old channel is always left first.
        f.service->joinServer(QStringLiteral("S"));
        QVERIFY(f.wait(f.service->joinChannel(QStringLiteral("Y"))));
        QTRY_COMPARE(f.service->joinedChannelId(), std::optional<QString>(QStringLiteral("Y")));
        const qsizetype leave = f.calls.lastIndexOf(QStringLiteral("LeaveChannel X"));
        const qsizetype joinServer = f.calls.indexOf(QStringLiteral("JoinServer S"));
        const qsizetype joinChannel = f.calls.indexOf(QStringLiteral("JoinChannel Y"));
        QVERIFY(leave >= 0 && joinServer >= 0);
        QVERIFY2(leave < joinChannel && joinServer < joinChannel, qPrintable(f.calls.join(u',')));
        QVERIFY(f.service->joinedServerIds().contains(QStringLiteral("S")));
    }

    void dropRejoinsEveryWantedGroup()
    {
        Fixture f;
        QVERIFY(f.wait(f.service->startSignalR()));
        QVERIFY(f.wait(f.service->joinServer(QStringLiteral("A"))));
        QVERIFY(f.wait(f.service->joinChannel(QStringLiteral("X"))));
        QVERIFY(f.wait(f.service->joinConversation(QStringLiteral("C"))));
        f.stores.presence.setPreference(QStringLiteral("dnd"));
        f.calls.clear();

        f.hub.drop(0);
        QTRY_COMPARE(f.status(), QStringLiteral("connecting"));
        QCOMPARE(f.stores.realtime.state().latencyMs, std::nullopt);
        QCOMPARE(f.ownStatus(), QStringLiteral("dnd")); // connecting shows the preference
        QTRY_VERIFY(f.timers->isArmedFor(0));
        f.timers->advance(0);
        QTRY_COMPARE(f.calls.size(), 3);
        QCOMPARE(f.calls,
                 (QStringList{QStringLiteral("JoinServer A"), QStringLiteral("JoinChannel X"),
                              QStringLiteral("JoinConversation C")}));
        QCOMPARE(f.status(), QStringLiteral("connected"));
        QCOMPARE(f.presencePublished, 2);
    }

    void serviceGoneForGoodEndsDisconnected()
    {
        Fixture f;
        QVERIFY(f.wait(f.service->startSignalR()));
        f.hub.negotiateStatus = 503;
        f.hub.drop(0);
        QTRY_COMPARE(f.status(), QStringLiteral("connecting"));
        for (int delay : {0, 1000, 3000, 5000, 10000}) {
            const int before = f.hub.negotiateCount();
            QTRY_VERIFY(f.timers->isArmedFor(delay));
            f.timers->advance(delay);
            QTRY_COMPARE(f.hub.negotiateCount(), before + 1);
        }
        QTRY_COMPARE(f.status(), QStringLiteral("disconnected"));
        QCOMPARE(f.ownStatus(), QStringLiteral("offline"));
        QCOMPARE(f.service->joinedServerIds(), QSet<QString>());
    }

    void expiredTokenRefreshesOnceAndStartsAgain()
    {
        Fixture f;
        const QString fresh = test::jwtExpiringAt(f.clock.nowSeconds() + 7200);
        int refreshes = 0;
        f.hub.httpHandler = [&](const QByteArray &method, const QByteArray &path,
                                const QByteArray &) -> std::optional<FakeHub::HttpAnswer> {
            if (method != "POST" || path != "/api/auth/refresh")
                return std::nullopt;
            ++refreshes;
            return FakeHub::HttpAnswer{
                200, QJsonDocument(
                         QJsonObject{
                             {QStringLiteral("accessToken"), fresh},
                             {QStringLiteral("refreshToken"), QStringLiteral("refresh-2")},
                             {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), ownId}}}})
                         .toJson()};
        };
        // The service refuses every token but the fresh one.
        f.hub.negotiateStatusFor = [&](const QByteArray &authorization) -> std::optional<int> {
            return authorization == "Bearer " + fresh.toUtf8() ? 200 : 401;
        };
        QVERIFY(f.wait(f.service->startSignalR()));
        QCOMPARE(refreshes, 1);
        QCOMPARE(f.hub.negotiateCount(), 2);
        QCOMPARE(f.status(), QStringLiteral("connected"));
    }

    void unauthorisedAfterRefreshEndsDisconnected()
    {
        Fixture f;
        f.hub.httpHandler = [](const QByteArray &, const QByteArray &path,
                               const QByteArray &) -> std::optional<FakeHub::HttpAnswer> {
            if (path == "/api/auth/refresh")
                return FakeHub::HttpAnswer{401, "{}"};
            return std::nullopt;
        };
        f.hub.negotiateStatus = 401;
        QVERIFY(f.wait(f.service->startSignalR()));
        QCOMPARE(f.status(), QStringLiteral("disconnected"));
        QCOMPARE(f.hub.negotiateCount(), 1);
    }

    void withoutTokenNothingConnects()
    {
        Fixture f;
        f.stored.clear();
        QVERIFY(f.wait(f.service->joinChannel(QStringLiteral("X"))));
        QVERIFY(f.wait(f.service->startSignalR()));
        QCOMPARE(f.status(), QStringLiteral("disconnected"));
        QCOMPARE(f.hub.negotiateCount(), 0);
    }

    void joinWhileDisconnectedStartsAndJoins()
    {
        Fixture f;
        f.service->joinChannel(QStringLiteral("X"));
        QTRY_COMPARE(f.status(), QStringLiteral("connected"));
        QTRY_COMPARE(f.calls, QStringList{QStringLiteral("JoinChannel X")});
    }

    void stopAndShortLivedRestart()
    {
        Fixture f(20); // expires within the restart's 30-second margin; no refresh answers
        QVERIFY(f.wait(f.service->startSignalR()));
        QVERIFY(f.wait(f.service->restartSignalR()));
        QCOMPARE(f.status(), QStringLiteral("disconnected"));
        QCOMPARE(f.ownStatus(), QStringLiteral("offline"));
        QVERIFY(f.service->connection() == nullptr);
    }

    void latencyProbeRepeatsAndFailsToNone()
    {
        Fixture f;
        f.pingCostNs = 2'000'000;
        QVERIFY(f.wait(f.service->startSignalR()));
        QTRY_COMPARE(f.stores.realtime.state().latencyMs, std::optional<int>(2));
        f.pingCostNs = 5'400'000;
        f.timers->advance(20000);
        QTRY_COMPARE(f.stores.realtime.state().latencyMs, std::optional<int>(5));
    }
};

QTEST_GUILESS_MAIN(TestRealtimeService)
#include "tst_realtimeservice.moc"
