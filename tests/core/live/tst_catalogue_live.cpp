#include "LiveClient.h"
#include "LiveService.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

class TestCatalogueLive : public QObject
{
    Q_OBJECT

private slots:
    void signsInAndListsServers()
    {
        LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        LiveClient ada(service);
        QVERIFY(ada.signIn(QStringLiteral("ada")));
        const auto servers = await(ada.api->serverApi.getAll());
        QVERIFY(servers.ok());
        QCOMPARE(servers.value().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueLive)
#include "tst_catalogue_live.moc"
