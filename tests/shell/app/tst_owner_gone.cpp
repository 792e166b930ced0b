#include "realtime/RealtimeService.h"
#include "realtime/hub/HubConnection.h"
#include "shell/app/ServerSnapshotLoader.h"
#include "shell/main/MainViewModel.h"
#include "shell/main/Navigator.h"
#include "shell/root/RootController.h"
#include "shell/settings/ServerPreferencesModel.h"
#include "tests/shell/support/LiveApp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

template<typename T>
bool finishes(const QFuture<T> &future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 15000);
}

// Counts the actions of every store of an instance from the moment `armed` is set.
class StoreWatch
{
public:
    explicit StoreWatch(Stores &stores)
    {
        watch(stores.auth);
        watch(stores.settings);
        watch(stores.server);
        watch(stores.message);
        watch(stores.conversation);
        watch(stores.friends);
        watch(stores.voice);
        watch(stores.unread);
        watch(stores.realtime);
        watch(stores.notification);
        watch(stores.presence);
        watch(stores.workspace);
        watch(stores.toast);
    }

    bool armed = false;
    int actions = 0;

private:
    template<class S>
    void watch(S &store)
    {
        m_subscriptions.push_back(store.subscribe([this](const auto &, const auto &) {
            if (armed)
                ++actions;
        }));
    }

    std::vector<Subscription> m_subscriptions;
};

} // namespace

// An interface instance dropped (as a reload drops it) while every kind of owner has work in
// flight: catalogue requests held at the service, hub calls and token requests not yet
// answered, timers armed. Nothing of that work may run afterwards, touch what is gone or
// assert; whoever waits at the end of a chain hears "cancelled".
class OwnerGoneTest : public QObject
{
    Q_OBJECT

private slots:
    void droppedInstanceRunsNoContinuation_data();
    void droppedInstanceRunsNoContinuation();
};

void OwnerGoneTest::droppedInstanceRunsNoContinuation_data()
{
    QTest::addColumn<bool>("reconnecting");
    // Connected: hub calls of the hub service and of the connection wait for their answers,
    // the latency probe's and the keep-alive timers are armed.
    QTest::newRow("hub connected") << false;
    // The transport broke: the connection's reconnect (its token, its negotiation held at the
    // service) is under way.
    QTest::newRow("hub reconnecting") << true;
}

void OwnerGoneTest::droppedInstanceRunsNoContinuation()
{
    QFETCH(bool, reconnecting);
    LiveService service;
    QVERIFY(service.isRunning());
    LiveApp app(service.endpoints());
    QVERIFY(app.signIn(QStringLiteral("ada")));
    shell::AppContext &context = *app.context;
    Stores &stores = context.stores();
    const QString studio = service.serverId(QStringLiteral("Corvane Studio"));
    const QString night = service.serverId(QStringLiteral("Game Night"));

    // The hub is up and its latency probe answered, so the probe's next timer is armed.
    QVERIFY(finishes(context.realtime().startSignalR()));
    QTRY_VERIFY_WITH_TIMEOUT(stores.realtime.state().latencyMs.has_value(), 10000);
    stores.server.setActiveServer(studio);
    if (reconnecting) {
        service.holdRequests(QStringLiteral("/hubs/"));
        service.dropHubConnections();
        QTRY_VERIFY(service.heldRequests() == 1); // the new negotiation
        QCOMPARE(stores.realtime.state().status, QStringLiteral("connecting"));
    }

    // Catalogue requests of each kind of owner, held at the service so they are really out.
    service.holdRequests(QStringLiteral("/api/"));
    const QFuture<api::ApiStatus> openedByRoot = context.root()->openServer(night);
    const QFuture<void> shownByNavigator = context.navigator()->showServer(studio);
    const QFuture<void> mainStarted = context.mainView()->start();
    context.serverPreferences()->toggleMentions();
    const QFuture<api::ApiResult<QList<Channel>>> reloadedByEvents =
        context.snapshots().reloadServer(studio);
    // The network access manager's connections to the service are all busy with held
    // requests; the others wait in its queue.
    QTRY_VERIFY(service.heldRequests() >= 6);

    // Hub calls and token requests in flight, from the hub service and the hub connection, and
    // the composition root's own start: none can be answered before the instance goes.
    const QFuture<void> joined = context.realtime().joinChannel(QStringLiteral("c-none"));
    const QFuture<realtime::HubOutcome> pinged =
        context.realtime().connection()->invoke(QStringLiteral("Ping"));
    const QFuture<void> restarted = context.realtime().restartSignalR();
    const QFuture<void> contextStarted = context.start();

    const qsizetype hostCalls = app.host.calls.size();
    const QHash<QString, QString> stored = app.localStorage.items;
    StoreWatch watch(stores);
    watch.armed = true;
    app.context.reset();
    QCOMPARE(watch.actions, 0); // nothing wrote a store while the instance was taken apart

    // The held requests are answered to nobody. One more round trip to the service lets
    // everything the old instance left queued on the event loop come due.
    service.releaseHeldRequests();
    QNetworkAccessManager network;
    QNetworkReply *probe = network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/ping").arg(service.port()))));
    QSignalSpy answered(probe, &QNetworkReply::finished);
    QVERIFY(answered.wait(15000));
    probe->deleteLater();

    // The chains of the old instance ended cancelled: no continuation produced their answers.
    for (const QFuture<void> &future :
         {shownByNavigator, mainStarted, joined, restarted, contextStarted}) {
        QVERIFY(future.isFinished());
        QVERIFY(future.isCanceled());
    }
    QVERIFY(openedByRoot.isCanceled());
    QVERIFY(reloadedByEvents.isCanceled());
    QVERIFY(pinged.isFinished()); // failed: the connection closed with the instance
    QCOMPARE(app.host.calls.size(), hostCalls);
    QCOMPARE(app.localStorage.items, stored);
}

QTEST_MAIN(OwnerGoneTest)
#include "tst_owner_gone.moc"
