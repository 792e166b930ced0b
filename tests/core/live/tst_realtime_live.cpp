#include "LiveClient.h"
#include "LiveService.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

class TestRealtimeLive : public QObject
{
    Q_OBJECT

private slots:
    void starts()
    {
        LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        LiveClient ada(service, {.realtime = true});
        QVERIFY(ada.signIn(QStringLiteral("ada")));
        QVERIFY(finishes(ada.realtime->startSignalR()));
        QCOMPARE(ada.stores->realtime.state().status, QStringLiteral("connected"));
    }
};

QTEST_GUILESS_MAIN(TestRealtimeLive)
#include "tst_realtime_live.moc"
