/*
 * Checks that a reconnect banner takes its visibility, texts and button state from the status
 * string in a RealtimeStore, and that its button stays locked while a restart is under way. Each
 * test builds its own store, an English locale and a banner with a restart callback supplied by
 * the test, then writes statuses into the store and reads the banner back. Locals are destroyed in
 * reverse order, so the banner goes before the store and locale it was built from.
 */
#include "l10n/LocaleController.h"
#include "realtime/ConnectionBanner.h"
#include "stores/RealtimeStore.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::realtime;

class TestConnectionBanner : public QObject
{
    Q_OBJECT

private slots:
    void textsFollowStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sideNote");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");

        // Being connected only hides the banner: the texts and the enabled button are the same as
        // in the disconnected row.
        QTest::newRow("connected") << "connected" << false << "Connection lost"
                                   << "offline"
                                   << "Reconnect" << true;
        QTest::newRow("connecting") << "connecting" << true << "Reconnecting"
                                    << "sync"
                                    << "Connecting..." << false;
        QTest::newRow("disconnected") << "disconnected" << true << "Connection lost"
                                      << "offline"
                                      << "Reconnect" << true;
        QTest::newRow("error") << "error" << true << "Connection lost"
                               << "offline"
                               << "Reconnect" << true;
    }

    void textsFollowStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, visible);
        QFETCH(QString, title);
        QFETCH(QString, sideNote);
        QFETCH(QString, button);
        QFETCH(bool, enabled);

        RealtimeStore store;
        l10n::LocaleController locale([] { return QStringLiteral("en-US"); });
        locale.setLocalePreference(QStringLiteral("en"));
        ConnectionBanner banner(store, locale, [] { return QtFuture::makeReadyFuture(); });
        store.setStatus(status);
        QCOMPARE(banner.isVisible(), visible);
        QCOMPARE(banner.title(), title);
        QCOMPARE(banner.sideNote(), sideNote);
        QCOMPARE(banner.buttonText(), button);
        QCOMPARE(banner.isButtonEnabled(), enabled);
        QVERIFY(!banner.body().isEmpty());
        QVERIFY(!banner.body().startsWith(QStringLiteral("connection.")));
    }

    void reconnectIsBusyUntilConnectingEnds()
    {
        RealtimeStore store;
        l10n::LocaleController locale([] { return QStringLiteral("en-US"); });
        locale.setLocalePreference(QStringLiteral("en"));
        int restarts = 0;
        // Left unfinished until the end of the test, so the busy state cannot end through the
        // restart's future.
        QPromise<void> restart;
        ConnectionBanner banner(store, locale, [&] {
            ++restarts;
            restart.start();
            return restart.future();
        });
        store.setStatus(QStringLiteral("disconnected"));
        QSignalSpy changed(&banner, &ConnectionBanner::changed);

        banner.reconnect();
        QCOMPARE(restarts, 1);
        QVERIFY(!banner.isButtonEnabled());
        QCOMPARE(banner.buttonText(), QStringLiteral("Connecting..."));
        banner.reconnect(); // a second press while busy is ignored
        QCOMPARE(restarts, 1);

        // The button is released by the status passing through connecting to error, although the
        // restart future is still pending here.
        store.setStatus(QStringLiteral("connecting"));
        store.setStatus(QStringLiteral("error"));
        QVERIFY(banner.isButtonEnabled());
        QVERIFY(changed.count() >= 2);
        // A QPromise destroyed before it is finished cancels its future, so it is finished
        // explicitly.
        restart.finish();
    }

    void restartThatNeverConnectsReleasesTheButton()
    {
        RealtimeStore store;
        l10n::LocaleController locale([] { return QStringLiteral("en-US"); });
        locale.setLocalePreference(QStringLiteral("en"));
        ConnectionBanner banner(store, locale, [] { return QtFuture::makeReadyFuture(); });
        store.setStatus(QStringLiteral("disconnected"));
        banner.reconnect();
        // The future is already finished and the status stays disconnected, so the release can
        // only come from the restart's completion. It is polled because that may need a turn of
        // the event loop.
        QTRY_VERIFY(banner.isButtonEnabled());
    }
};

QTEST_GUILESS_MAIN(TestConnectionBanner)
#include "tst_connectionbanner.moc"
