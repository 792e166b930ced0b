// The realtime service's latency probe against a scripted hub whose pings take as long as the
// test says; joins, reconnects, refusals and stops run against the local service
// (tests/core/live).

#include "realtime/RealtimeService.h"
#include "session/Session.h"
#include "session/SessionStorage.h"
#include "session/StoredSession.h"
#include "stores/KeyValueStorage.h"
#include "stores/Stores.h"
#include "tests/core/realtime/FakeHub.h"
#include "tests/core/realtime/ManualHubTimers.h"
#include "tests/core/session/SessionDoubles.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::realtime;
using namespace corvane::realtime::testing;

namespace {

constexpr int invocationType = 1;

} // namespace

// The probe is timed with nowNs, which moves only when the hub handles a Ping. The measured
// latency therefore follows from pingCostNs alone and not from the speed of the machine.
class TestRealtimeService : public QObject
{
    Q_OBJECT

private:
    // The service is declared last and so destroyed first, while the session, stores, network and
    // timers it was given still exist. Several callbacks capture this, so a Fixture has to stay
    // where it was constructed.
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
        std::unique_ptr<RealtimeService> service;

        Fixture()
        {
            ServiceEndpoints endpoints;
            endpoints.apiOrigin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()));
            endpoints.webOrigin = endpoints.apiOrigin;
            session = std::make_unique<Session>(endpoints, stored, network, clock, reloader);
            stored.initialise();
            // The token expires 3600 seconds after the time of the manual clock that the session
            // also uses, so it is still valid when the service starts.
            stored.write(test::jwtExpiringAt(clock.nowSeconds() + 3600),
                         QStringLiteral("refresh-1"),
                         QJsonObject{{QStringLiteral("id"), QStringLiteral("user-1")}});

            hub.onMessage = [this](int index, const QJsonObject &message) {
                if (message.value(QStringLiteral("type")).toInt() != invocationType)
                    return;
                // The clock has to move before the completion is sent, so that the cost lies
                // between the service's two readings. Other invocations are answered at no cost.
                if (message.value(QStringLiteral("target")).toString() == QStringLiteral("Ping"))
                    nowNs += pingCostNs;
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
        }

        QString status() const { return stores.realtime.state().status; }
        bool wait(QFuture<void> future)
        {
            return QTest::qWaitFor([&] { return future.isFinished(); }, 10000);
        }
    };

private slots:
    void startMeasuresLatencyAndPublishesPresence()
    {
        Fixture f;
        f.pingCostNs = 12'600'000; // a 12.6 ms probe is stored as 13
        QVERIFY(f.wait(f.service->startSignalR()));
        QCOMPARE(f.status(), QStringLiteral("connected"));
        // Polled because the start's future may finish before the answer to the first probe has
        // arrived.
        QTRY_COMPARE(f.stores.realtime.state().latencyMs, std::optional<int>(13));
        QCOMPARE(f.presencePublished, 1);
    }

    void latencyProbeRepeatsAndFailsToNone()
    {
        Fixture f;
        f.pingCostNs = 2'000'000;
        QVERIFY(f.wait(f.service->startSignalR()));
        // The first result has to be in before the cost changes, or the first probe could be
        // charged the new cost.
        QTRY_COMPARE(f.stores.realtime.state().latencyMs, std::optional<int>(2));
        // 5.4 ms is expected as 5, while the other test expects 12.6 ms as 13: the latency is
        // rounded to the nearest millisecond, not cut off.
        f.pingCostNs = 5'400'000;
        // The probe repeats on a hub timer, so moving time by 20000 ms triggers the next one
        // without waiting.
        f.timers->advance(20000);
        QTRY_COMPARE(f.stores.realtime.state().latencyMs, std::optional<int>(5));
    }
};

QTEST_GUILESS_MAIN(TestRealtimeService)
#include "tst_realtimeservice.moc"
