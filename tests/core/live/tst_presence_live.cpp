// Presence publishing against the local service: what the service holds for the user after a
// choice made while the hub is down, after the next connection publishes the preference, and
// when the stored preference is not one of the four.

#include "stores/PresenceStore.h"
#include "tests/core/live/LiveClient.h"
#include "tests/core/live/LiveService.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

class TestPresenceLive : public QObject
{
    Q_OBJECT

private slots:
    void dndWhileDisconnectedIsPublishedOnceConnected()
    {
        LiveService service;
        LiveClient ada(service);
        QVERIFY(ada.signIn(QStringLiteral("ada")));
        ada.stores->realtime.setStatus(QStringLiteral("disconnected"));

        QVERIFY(finishes(ada.presence->setPresence(QStringLiteral("dnd"))));
        QCOMPARE(ada.stores->presence.state().preference, QStringLiteral("dnd"));
        QCOMPARE(ada.localStorage.item(PresenceStore::storageKey()),
                 std::optional(QStringLiteral("dnd")));
        // While the hub is down others see the user offline, whatever she chose.
        QCOMPARE(ada.stores->auth.state().user->status, QStringLiteral("offline"));
        QCOMPARE(service.userStatus(ada.userId()), QStringLiteral("offline"));

        ada.stores->realtime.setStatus(QStringLiteral("connected"));
        QVERIFY(finishes(ada.presence->publishPresence()));
        QCOMPARE(service.userStatus(ada.userId()), QStringLiteral("dnd"));
        QCOMPARE(ada.stores->auth.state().user->status, QStringLiteral("offline")); // not touched
        QVERIFY(ada.stores->toast.state().toasts.isEmpty());
    }

    void storedPreferenceOutsideTheFourPublishesOnline()
    {
        LiveService service;
        LiveClient ada(service);
        QVERIFY(ada.signIn(QStringLiteral("ada")));
        QVERIFY(await(ada.api->userApi.updateStatus(QStringLiteral("dnd"))).ok());
        ada.localStorage.setItem(PresenceStore::storageKey(), QStringLiteral("busy"));
        QVERIFY(finishes(ada.presence->publishPresence()));
        QCOMPARE(service.userStatus(ada.userId()), QStringLiteral("online"));
    }
};

QTEST_GUILESS_MAIN(TestPresenceLive)
#include "tst_presence_live.moc"
