// Waking from sleep as logind announces it on the bus, here a private session bus where the
// test holds logind's name, and no bus at all, as in a container.

#include "host/platform/WakeUpWatcher.h"
#include "realtime/ResumeSignals.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using corvane::host::WakeUpWatcher;
using corvane::realtime::ResumeSignals;

class WakeUpWatcherTest : public QObject
{
    Q_OBJECT

private slots:
    void wakingUpResumesAndGoingToSleepDoesNot()
    {
        if (!qEnvironmentVariableIntValue("CORVANE_SESSION_BUS"))
            QSKIP("this run has no bus");
        // logind speaks on a connection of its own, under its well-known name.
        QDBusConnection logind =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("logind"));
        QVERIFY(logind.registerService(QString::fromLatin1(WakeUpWatcher::kService)));
        ResumeSignals resume;
        QSignalSpy resumed(&resume, &ResumeSignals::resumed);
        WakeUpWatcher watcher(resume, QDBusConnection::sessionBus());
        QVERIFY(watcher.isWatching());

        const auto prepareForSleep = [&](bool sleeping) {
            QDBusMessage signal = QDBusMessage::createSignal(
                QString::fromLatin1(WakeUpWatcher::kPath),
                QString::fromLatin1(WakeUpWatcher::kInterface), QStringLiteral("PrepareForSleep"));
            signal << sleeping;
            return logind.send(signal);
        };
        QVERIFY(prepareForSleep(true));
        QVERIFY(prepareForSleep(false));
        QVERIFY(resumed.wait(10000));
        // One sender's signals arrive in order: going to sleep came first and raised nothing.
        QCOMPARE(resumed.size(), 1);
    }

    void withoutABusNothingIsWatched()
    {
        if (qEnvironmentVariableIntValue("CORVANE_SESSION_BUS"))
            QSKIP("this run has a bus");
        ResumeSignals resume;
        WakeUpWatcher watcher(resume, QDBusConnection::sessionBus());
        QVERIFY(!watcher.isWatching());
    }
};

QTEST_GUILESS_MAIN(WakeUpWatcherTest)
#include "tst_wake_up_watcher.moc"
