/*
 * Runs a client in a separate Node process against a hub in this process and judges it by the
 * lines it prints. runPeer starts the process and keeps the event loop turning until it ends; a
 * READY line triggers the callback that causes the event under test. The later lines start with a
 * word such as REFUSED or NEWMESSAGE, and the tests compare what follows it. Both tests pass their
 * arguments in the same order: hub address, valid token, forged token, server, channel, and a
 * server the user does not belong to.
 */
#include "service/api/ServerRoutes.h"
#include "service/http/HttpServer.h"
#include "service/hub/HubEndpoint.h"
#include "tests/service/ServiceFixture.h"
#include "tests/service/hub/HubTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace corvane::service;
using namespace corvane::service::hub;
using namespace corvane::service::hub::test;
using namespace Qt::StringLiterals;

namespace {

// The outcome of one peer process. The exit code stays -1 unless the process ended by itself, so
// each early return in runPeer fails the caller's check for 0, and the diagnostics say why.
struct PeerRun
{
    int exitCode = -1;
    QStringList lines;
    QString diagnostics;

    // Gives the rest of the first line with this prefix. When there is no such line the result is
    // empty, which makes the callers' contains() and isEmpty() checks fail.
    QString lineStarting(const QString &prefix) const
    {
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                return line.sliced(prefix.size());
        }
        return QString();
    }
};

// Runs node/peer.mjs with the arguments; `onReady` runs once the peer has joined its groups.
PeerRun runPeer(const QStringList &arguments, const std::function<void()> &onReady)
{
    PeerRun run;
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    // The build tree's copy of node/, where the set-up installed the pinned client.
    const QString folder = QStringLiteral(CORVANE_HUB_PEER_DIR);
    if (node.isEmpty()) {
        run.diagnostics = u"node is needed (installed by scripts/setup.sh)"_s;
        return run;
    }
    if (!QFile::exists(folder + u"/node_modules/@microsoft/signalr/package.json"_s)) {
        run.diagnostics = u"the pinned client is missing from "_s + folder +
                          u": run scripts/setup.sh --hub-peer <build folder>"_s;
        return run;
    }
    QProcess peer;
    peer.setWorkingDirectory(folder);
    bool ready = false;
    QObject::connect(&peer, &QProcess::readyReadStandardOutput, &peer, [&] {
        // One signal may announce several lines, or just part of one. An incomplete line stays in
        // the process's buffer until its newline arrives.
        while (peer.canReadLine()) {
            const QString line = QString::fromUtf8(peer.readLine()).trimmed();
            run.lines.append(line);
            // The flag is set before the callback runs, so a further READY line can never start it
            // twice.
            if (line == u"READY"_s && !ready) {
                ready = true;
                onReady();
            }
        }
    });
    peer.start(node, QStringList{folder + u"/peer.mjs"_s} + arguments);
    if (!peer.waitForStarted(10000)) {
        run.diagnostics = u"node did not start"_s;
        return run;
    }
    // Waits by processing events: the slot above and sockets living on this thread need the loop.
    // A blocking waitForFinished here would stop the hub from answering the peer, and both would
    // wait until the time ran out.
    if (!QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 90000)) {
        peer.kill();
        // kill() only asks for the end. Waiting for it settles the exit status, which then reports
        // a crash and turns into -1 below.
        peer.waitForFinished(5000);
    }
    run.exitCode = peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
    run.diagnostics = run.lines.join(u'\n') + u"\n--- stderr:\n"_s +
                      QString::fromUtf8(peer.readAllStandardError());
    return run;
}

} // namespace

// The official JavaScript client (pinned in node/package-lock.json) against the hub, over real
// sockets: on its own HTTP server, and inside the whole service where a REST post causes the
// event.
class HubNodePeerTest : public QObject
{
    Q_OBJECT
private slots:
    void officialClientTalksToTheHub();
    void officialClientGetsAnotherUsersPost();
};

void HubNodePeerTest::officialClientTalksToTheHub()
{
    // Directory and presence are declared before the hub that uses them, so they are destroyed
    // after it.
    TestDirectory directory;
    // Entries have the form user/id. Alice belongs to s1 and c1; s2 is left out so that joining it
    // is denied.
    directory.servers.insert(u"alice/s1"_s);
    directory.channels.insert(u"alice/c1"_s);
    TestPresence presence;
    HubServer hub(&HubFixture::verify, directory, &presence);
    http::HttpServer server;
    HubEndpoint endpoint(hub);
    endpoint.mount(server);
    // Port 0 lets the system choose a free port, so the address can only be built after listen()
    // has succeeded.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QString hubUrl = u"http://127.0.0.1:%1/hubs/chat"_s.arg(server.serverPort());

    // The content has letters outside ASCII, to show that the text survives the hub, the client
    // and the peer's output unchanged.
    const QJsonObject message{
        {u"id"_s, u"m1"_s}, {u"channelId"_s, u"c1"_s}, {u"content"_s, u"merhaba \u00e7\u011f"_s}};
    const PeerRun run =
        runPeer({hubUrl, u"token-alice"_s, u"forged"_s, u"s1"_s, u"c1"_s, u"s2"_s}, [&] {
            // Published only after READY: an event reaches the connections in the group at that
            // moment, and before the join there would be none.
            RealtimeEvents &events = hub;
            events.publish({groups::channel(u"c1"_s)}, u"NewMessage"_s, QJsonArray{message});
        });
    QVERIFY2(run.exitCode == 0, qPrintable(run.diagnostics));
    QVERIFY2(run.lineStarting(u"REFUSED "_s).contains(u"Unauthorized"_s),
             qPrintable(run.diagnostics));
    QVERIFY(run.lineStarting(u"DENIED "_s).contains(u"Not a member of this server."_s));
    QVERIFY2(run.lineStarting(u"UNKNOWN "_s).contains(u"NoSuchMethod"_s),
             qPrintable(run.diagnostics));
    // Compared as parsed objects, so the order in which the peer prints the keys does not matter.
    QCOMPARE(QJsonDocument::fromJson(run.lineStarting(u"NEWMESSAGE "_s).toUtf8()).object(),
             message);
    QVERIFY(run.lines.contains(u"DONE"_s));
    // One arrival and one departure: the attempt with the forged token leaves no trace in
    // presence.
    QCOMPARE(presence.events, (QStringList{u"+alice"_s, u"-alice"_s}));
}

void HubNodePeerTest::officialClientGetsAnotherUsersPost()
{
    testing::ServiceFixture fixture;
    QVERIFY(fixture.started);
    // The fixture records events by default; here they go to the hub as in the real service.
    fixture.service->setRealtimeEvents(&fixture.service->hub());
    const QJsonObject ownerSession = fixture.registerUser(u"owner"_s);
    const QJsonObject memberSession = fixture.registerUser(u"member"_s);
    const QString owner = testing::tokenOf(ownerSession);
    const QString serverId =
        fixture.call("POST", u"/servers"_s, QJsonObject{{u"name"_s, u"Guild"_s}}, owner)
            .object()
            .value(u"id"_s)
            .toString();
    QVERIFY(!serverId.isEmpty());
    // Puts the membership straight into the service's data, without going through a request.
    addMember(fixture.service->context(), serverId, testing::idOf(memberSession));
    QString channelId;
    // The test creates no channel itself; it relies on a new server already having a text channel.
    // If there were several, the last one listed would be used.
    for (const QJsonValue &channel :
         fixture.call("GET", u"/servers/%1/channels"_s.arg(serverId), QByteArray(), owner)
             .array()) {
        if (channel.toObject().value(u"type"_s).toString() == u"text"_s)
            channelId = channel.toObject().value(u"id"_s).toString();
    }
    QVERIFY(!channelId.isEmpty());
    // A server the member is not in.
    const QString otherServer =
        fixture.call("POST", u"/servers"_s, QJsonObject{{u"name"_s, u"Other"_s}}, owner)
            .object()
            .value(u"id"_s)
            .toString();

    // Stays 0 when the peer never reports READY, so the range check below fails as well.
    int postStatus = 0;
    const QString hubUrl = u"http://127.0.0.1:%1/hubs/chat"_s.arg(fixture.service->port());
    const PeerRun run = runPeer(
        {hubUrl, testing::tokenOf(memberSession), u"forged"_s, serverId, channelId, otherServer},
        [&] {
            // The owner posts while the member listens, so what arrives is another user's message.
            // The call is made from inside runPeer's output slot, while the peer is still running.
            postStatus = fixture
                             .call("POST", u"/channels/%1/messages"_s.arg(channelId),
                                   QJsonObject{{u"content"_s, u"selam"_s}}, owner)
                             .status;
        });
    QVERIFY2(run.exitCode == 0, qPrintable(run.diagnostics));
    QVERIFY(postStatus >= 200 && postStatus < 300);
    // The forged token is already turned away at the HTTP stage, so the client reports a status
    // code.
    QVERIFY2(run.lineStarting(u"REFUSED "_s).contains(u"Status code '401'"_s),
             qPrintable(run.diagnostics));
    QVERIFY(!run.lineStarting(u"DENIED "_s).isEmpty());
    const QJsonObject received =
        QJsonDocument::fromJson(run.lineStarting(u"NEWMESSAGE "_s).toUtf8()).object();
    // Only the fields known in advance are compared; the service adds others, such as an id, to a
    // posted message.
    QCOMPARE(received.value(u"content"_s).toString(), u"selam"_s);
    QCOMPARE(received.value(u"channelId"_s).toString(), channelId);
    QVERIFY(run.lines.contains(u"DONE"_s));
}

QTEST_GUILESS_MAIN(HubNodePeerTest)
#include "tst_HubNodePeer.moc"
