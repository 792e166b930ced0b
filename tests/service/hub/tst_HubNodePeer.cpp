#include "HttpServer.h"
#include "HubEndpoint.h"
#include "HubTestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace corvane::service;
using namespace corvane::service::hub;
using namespace corvane::service::hub::test;
using namespace Qt::StringLiterals;

// The official JavaScript client (pinned in node/package-lock.json) against the hub on the
// service's HTTP server, over real sockets.
class HubNodePeerTest : public QObject
{
    Q_OBJECT
private slots:
    void officialClientTalksToTheHub();
};

void HubNodePeerTest::officialClientTalksToTheHub()
{
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    QVERIFY2(!node.isEmpty(), "node is needed (installed by scripts/setup.sh)");
    const QString folder =
        QDir(qEnvironmentVariable("CORVANE_SOURCE_DIR")).filePath(u"tests/service/hub/node"_s);
    QVERIFY2(QFile::exists(folder + u"/node_modules/@microsoft/signalr/package.json"_s),
             "run npm ci in tests/service/hub/node (the fixture test does)");

    TestDirectory directory;
    directory.servers.insert(u"alice/s1"_s);
    directory.channels.insert(u"alice/c1"_s);
    TestPresence presence;
    HubServer hub(&HubFixture::verify, directory, &presence);
    http::HttpServer server;
    HubEndpoint endpoint(hub);
    endpoint.mount(server);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QString hubUrl = u"http://127.0.0.1:%1/hubs/chat"_s.arg(server.serverPort());

    QProcess peer;
    peer.setWorkingDirectory(folder);
    peer.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList lines;
    bool published = false;
    const QJsonObject message{
        {u"id"_s, u"m1"_s}, {u"channelId"_s, u"c1"_s}, {u"content"_s, u"merhaba \u00e7\u011f"_s}};
    connect(&peer, &QProcess::readyReadStandardOutput, this, [&] {
        while (peer.canReadLine()) {
            const QString line = QString::fromUtf8(peer.readLine()).trimmed();
            lines.append(line);
            if (line == u"READY"_s && !published) {
                published = true;
                RealtimeEvents &events = hub;
                events.publish({groups::channel(u"c1"_s)}, u"NewMessage"_s, QJsonArray{message});
            }
        }
    });
    peer.start(node, {folder + u"/peer.mjs"_s, hubUrl, u"token-alice"_s, u"forged"_s, u"s1"_s,
                      u"c1"_s, u"s2"_s});
    QVERIFY(peer.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QProcess::NotRunning, 60000);
    const QString diagnostics =
        lines.join(u'\n') + u"\n--- stderr:\n"_s + QString::fromUtf8(peer.readAllStandardError());
    QVERIFY2(peer.exitCode() == 0, qPrintable(diagnostics));

    const auto lineStarting = [&lines](const QString &prefix) {
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                return line.sliced(prefix.size());
        }
        return QString();
    };
    QVERIFY2(lineStarting(u"REFUSED "_s).contains(u"Unauthorized"_s), qPrintable(diagnostics));
    QCOMPARE(lineStarting(u"DENIED "_s).contains(u"Not a member of this server."_s), true);
    QVERIFY2(lineStarting(u"UNKNOWN "_s).contains(u"NoSuchMethod"_s), qPrintable(diagnostics));
    QCOMPARE(QJsonDocument::fromJson(lineStarting(u"NEWMESSAGE "_s).toUtf8()).object(), message);
    QVERIFY(lines.contains(u"DONE"_s));
    QCOMPARE(presence.events, (QStringList{u"+alice"_s, u"-alice"_s}));
}

QTEST_GUILESS_MAIN(HubNodePeerTest)
#include "tst_HubNodePeer.moc"
