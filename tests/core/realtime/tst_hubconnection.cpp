/*
 * Drives a HubConnection against a scripted hub and hand-advanced timers, through start,
 * invocation, frame parsing, keep-alive, reconnecting and stop. Each test owns a Fixture that
 * joins the three, and scripts the hub by setting its negotiate answer, its handshake behaviour or
 * its message callback. HTTP and socket traffic still arrives through the event loop, so tests
 * poll for it with the QTRY macros, while timeouts pass only when a test advances the timers. A
 * timer therefore has to be seen armed before time is moved, or the advance would be spent before
 * the timer exists.
 */
#include "realtime/hub/HubConnection.h"
#include "tests/core/realtime/FakeHub.h"
#include "tests/core/realtime/ManualHubTimers.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace corvane::realtime;
using namespace corvane::realtime::testing;

namespace {

// Message type numbers of the SignalR JSON protocol; closeMessages_data writes the close message's
// 7 out in place.
constexpr int completionType = 3;
constexpr int invocationType = 1;
constexpr int pingType = 6;

// The type and id are inserted after copying extra, so extra can add a result or an error but
// cannot replace either of them.
QJsonObject completion(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject message = extra;
    message.insert(QStringLiteral("type"), completionType);
    message.insert(QStringLiteral("invocationId"), id);
    return message;
}

// Carries no invocationId, which in the SignalR protocol marks a call that expects no completion.
QJsonObject hubEvent(const QString &target, const QJsonArray &arguments)
{
    return {{QStringLiteral("type"), invocationType},
            {QStringLiteral("target"), target},
            {QStringLiteral("arguments"), arguments}};
}

} // namespace

class TestHubConnection : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the connection goes first, while the hub, network
    // manager and timers it was given still exist. The token factory captures this, so a Fixture
    // has to stay where it was constructed.
    struct Fixture
    {
        FakeHub hub;
        QNetworkAccessManager network;
        std::shared_ptr<ManualHubTimers> timers = std::make_shared<ManualHubTimers>();
        int tokenRequests = 0;
        QString token = QStringLiteral("secret-token");
        std::unique_ptr<HubConnection> connection;

        Fixture()
        {
            HubConnectionOptions options;
            options.hubUrl = hub.hubUrl();
            options.network = &network;
            options.timers = timers;
            // The counter shows how often a token is asked for: serverSilenceReconnectsAndRejoins
            // expects 2, one for the start and one for the reconnect.
            options.accessTokenFactory = [this] {
                ++tokenRequests;
                return QtFuture::makeReadyFuture(token);
            };
            connection = std::make_unique<HubConnection>(options);
        }

        HubOutcome start()
        {
            // Waiting runs the event loop that the hub and the client both need. After 10 seconds
            // a failure is returned instead, because result() on an unfinished future would block
            // the test.
            QFuture<HubOutcome> future = connection->start();
            if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
                return HubOutcome::failure(QStringLiteral("start did not finish"));
            return future.result();
        }
    };

private slots:
    void startsWithTokenInNegotiateAndSocket()
    {
        Fixture f;
        const HubOutcome outcome = f.start();
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(f.connection->state(), HubConnection::State::Connected);
        QCOMPARE(f.connection->connectionId(), QStringLiteral("id-1"));
        QCOMPARE(f.hub.negotiateAuthorizations, QList<QByteArray>{"Bearer secret-token"});
        QCOMPARE(f.hub.socketUrls.size(), 1);
        const QUrlQuery query(f.hub.socketUrls.first());
        // The socket is opened with the connection token from negotiation, token-1, whereas
        // connectionId() above reports the separate connection id, id-1.
        QCOMPARE(query.queryItemValue(QStringLiteral("id")), QStringLiteral("token-1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("access_token")),
                 QStringLiteral("secret-token"));
    }

    void refusedStarts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("handshake");
        QTest::addColumn<QStringList>("errorMustContain");

        QTest::newRow("unauthorised")
            << 401 << QByteArray() << int(FakeHub::Handshake::Accept)
            << QStringList{QStringLiteral("Unauthorized"), QStringLiteral("Status code '401'")};
        QTest::newRow("server error") << 500 << QByteArray("{}") << int(FakeHub::Handshake::Accept)
                                      << QStringList{QStringLiteral("Status code '500'")};
        // A 200 answer can still be a refusal: the error field in the body decides, and its text
        // has to reach the caller.
        QTest::newRow("negotiate error")
            << 200 << QByteArray(R"({"error":"Hub is closed."})") << int(FakeHub::Handshake::Accept)
            << QStringList{QStringLiteral("Hub is closed.")};
        QTest::newRow("not json") << 200 << QByteArray("<html>") << int(FakeHub::Handshake::Accept)
                                  << QStringList{QStringLiteral("negotiation")};
        // Negotiation itself succeeds here, but LongPolling is the only transport on offer, so the
        // start has to fail before a socket is opened.
        QTest::newRow("no websockets")
            << 200
            << QByteArray(R"({"negotiateVersion":1,"connectionId":"a","connectionToken":"b",)"
                          R"("availableTransports":[{"transport":"LongPolling"}]})")
            << int(FakeHub::Handshake::Accept) << QStringList{QStringLiteral("transports")};
        // Negotiation has to succeed in this row, so that the failure comes from the handshake on
        // the open socket.
        QTest::newRow("handshake rejected")
            << 200 << QByteArray() << int(FakeHub::Handshake::Reject)
            << QStringList{QStringLiteral("handshake error")};
    }

    void refusedStarts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, handshake);
        QFETCH(QStringList, errorMustContain);

        Fixture f;
        f.hub.negotiateStatus = status;
        f.hub.negotiateBody = body;
        f.hub.handshake = FakeHub::Handshake(handshake);
        // Created before the start, so a closed signal sent during the attempt would be counted
        // too.
        QSignalSpy closed(f.connection.get(), &HubConnection::closed);
        const HubOutcome outcome = f.start();
        QVERIFY(!outcome.ok());
        for (const QString &part : errorMustContain)
            QVERIFY2(outcome.error.contains(part), qPrintable(outcome.error));
        QCOMPARE(f.connection->state(), HubConnection::State::Disconnected);
        // A failed start neither reports a closed connection nor starts reconnecting.
        f.timers->advance(60000);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(f.hub.negotiateCount(), 1);
    }

    void handshakeTimesOut()
    {
        Fixture f;
        f.hub.handshake = FakeHub::Handshake::Silent;
        // Fixture::start() would block here, because this future finishes only once the test
        // itself has moved the timers.
        QFuture<HubOutcome> future = f.connection->start();
        // The socket has to be open and the 15000 ms handshake timer armed before time moves. A
        // timer armed after the advance would still have its full delay left.
        QTRY_COMPARE(f.hub.clientCount(), 1);
        QTRY_VERIFY(f.timers->isArmedFor(15000));
        QVERIFY(!future.isFinished());
        f.timers->advance(15000);
        QTRY_VERIFY(future.isFinished());
        QVERIFY(future.result().error.contains(QStringLiteral("handshake")));
    }

    void invocationOutcomes_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QJsonValue>("result");

        // A completion without a result counts as success and yields QJsonValue(), which is Null
        // rather than Undefined.
        QTest::newRow("void") << QJsonObject() << true << QJsonValue();
        QTest::newRow("result") << QJsonObject{{QStringLiteral("result"), 42}} << true
                                << QJsonValue(42);
        QTest::newRow("error") << QJsonObject{{QStringLiteral("error"), QStringLiteral("nope")}}
                               << false << QJsonValue();
    }

    void invocationOutcomes()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, ok);
        QFETCH(QJsonValue, result);

        Fixture f;
        QVERIFY(f.start().ok());
        // Answers invocations only, so a ping from the client gets no completion. The invocationId
        // is echoed because the client matches an answer to its pending call by that id.
        f.hub.onMessage = [&](int index, const QJsonObject &message) {
            if (message.value(QStringLiteral("type")).toInt() == invocationType)
                f.hub.sendMessage(
                    index,
                    completion(message.value(QStringLiteral("invocationId")).toString(), answer));
        };
        QFuture<HubOutcome> future =
            f.connection->invoke(QStringLiteral("JoinServer"), {QStringLiteral("s1")});
        QTRY_VERIFY(future.isFinished());
        QCOMPARE(future.result().ok(), ok);
        if (ok)
            QCOMPARE(future.result().result, result);
        else
            QCOMPARE(future.result().error, QStringLiteral("nope"));
        const QJsonObject sent = f.hub.receivedOfType(0, invocationType).first();
        QCOMPARE(sent.value(QStringLiteral("target")).toString(), QStringLiteral("JoinServer"));
        QCOMPARE(sent.value(QStringLiteral("arguments")).toArray(),
                 QJsonArray{QStringLiteral("s1")});
    }

    void invokeWhileDisconnectedFails()
    {
        Fixture f;
        QFuture<HubOutcome> future = f.connection->invoke(QStringLiteral("Ping"));
        // Checked without waiting: the failure has to be in the returned future at once, since
        // there is no connection that could deliver it later.
        QVERIFY(future.isFinished());
        QVERIFY(!future.result().ok());
    }

    void framesAreSplitAndMerged_data()
    {
        QTest::addColumn<QList<QByteArray>>("frames");
        const QByteArray a = R"({"type":1,"target":"NewMessage","arguments":[1]})";
        const QByteArray b = R"({"type":1,"target":"NewMessage","arguments":[2]})";
        // The byte 0x1e ends each message, so frame borders carry no meaning: this single frame
        // has to give two events, with arguments 1 and 2.
        QTest::newRow("two in one frame") << QList<QByteArray>{a + '\x1e' + b + '\x1e'};
        // The first frame holds the first 10 bytes of a and no separator, so nothing can be
        // delivered yet. The second completes a and brings 5 bytes of b, which have to be kept
        // until the third frame arrives.
        QTest::newRow("one across frames")
            << QList<QByteArray>{a.left(10), a.mid(10) + '\x1e' + b.left(5), b.mid(5) + '\x1e'};
        // Between a and b come invalid JSON, a message of type 99 and a completion for id 777,
        // which no call is waiting for. Each has to be skipped without losing b or dropping the
        // connection.
        QTest::newRow("with garbage between")
            << QList<QByteArray>{a + "\x1e{not json\x1e" + R"({"type":99})" + '\x1e' +
                                 R"({"type":3,"invocationId":"777"})" + '\x1e' + b + '\x1e'};
    }

    void framesAreSplitAndMerged()
    {
        QFETCH(QList<QByteArray>, frames);
        Fixture f;
        QList<int> seen;
        f.connection->on(QStringLiteral("NewMessage"), [&](const QJsonArray &arguments) {
            seen.append(arguments.first().toInt());
        });
        QVERIFY(f.start().ok());
        for (const QByteArray &frame : frames)
            f.hub.sendRaw(0, frame);
        // Comparing the whole list checks the order as well as the count, so swapped or repeated
        // events would fail.
        QTRY_COMPARE(seen, (QList<int>{1, 2}));
        QCOMPARE(f.connection->state(), HubConnection::State::Connected);
    }

    void binaryFrameIsIgnored()
    {
        Fixture f;
        int events = 0;
        f.connection->on(QStringLiteral("Ev"), [&](const QJsonArray &) { ++events; });
        QVERIFY(f.start().ok());
        f.hub.client(0)->sendBinaryMessage(QByteArray("\x01\x02", 2));
        // Messages on one socket arrive in order, so once this event is counted the binary frame
        // before it has been received as well.
        f.hub.sendMessage(0, hubEvent(QStringLiteral("Ev"), {}));
        QTRY_COMPARE(events, 1);
        QCOMPARE(f.connection->state(), HubConnection::State::Connected);
    }

    void keepAlivePingAfterQuiet()
    {
        Fixture f;
        QVERIFY(f.start().ok());
        f.timers->advance(14999);
        // The ping is sent from the keep-alive timer, which has not fired yet.
        QVERIFY(f.timers->isArmedFor(1));
        f.timers->advance(1);
        QTRY_COMPARE(f.hub.receivedOfType(0, pingType).size(), 1);
    }

    void serverSilenceReconnectsAndRejoins()
    {
        Fixture f;
        QVERIFY(f.start().ok());
        QSignalSpy reconnecting(f.connection.get(), &HubConnection::reconnecting);
        QSignalSpy reconnected(f.connection.get(), &HubConnection::reconnected);
        QFuture<HubOutcome> pending = f.connection->invoke(QStringLiteral("Never"));
        // A server ping inside the window keeps the connection alive.
        f.timers->advance(20000);
        f.hub.sendMessage(0, QJsonObject{{QStringLiteral("type"), pingType}});
        QTRY_VERIFY(f.timers->isArmedFor(30000)); // the silence window starts again
        // Now 40000 ms have passed since the start but only 20000 since the server's ping, so the
        // 30000 ms silence window is still open. The next 10000 ms close it exactly.
        f.timers->advance(20000);
        QCOMPARE(reconnecting.count(), 0);
        f.timers->advance(10000);
        QCOMPARE(reconnecting.count(), 1);
        QVERIFY(reconnecting.first().first().toString().contains(QStringLiteral("timeout")));
        // A call that is pending when the connection is lost fails at once; it is not carried over
        // to the next connection.
        QVERIFY(pending.isFinished());
        QVERIFY(!pending.result().ok());
        f.timers->advance(0); // first retry has no delay
        QTRY_COMPARE(reconnected.count(), 1);
        // The reconnect negotiates again, so the connection id changes from id-1 to id-2.
        QCOMPARE(reconnected.first().first().toString(), QStringLiteral("id-2"));
        QCOMPARE(f.tokenRequests, 2);
        QCOMPARE(f.connection->state(), HubConnection::State::Connected);
    }

    void droppedSocketRetriesOnScheduleThenCloses()
    {
        Fixture f;
        QVERIFY(f.start().ok());
        QSignalSpy closed(f.connection.get(), &HubConnection::closed);
        // Set only after the start has succeeded, so it affects the retries and not the first
        // negotiation.
        f.hub.negotiateStatus = 503; // the service is gone for good
        f.hub.drop(0);
        QTRY_COMPARE(f.connection->state(), HubConnection::State::Reconnecting);
        // The fixture sets no retry delays, so this is the schedule HubConnection uses by default:
        // five attempts, the first without delay.
        const QList<int> delays{0, 1000, 3000, 5000, 10000};
        for (int i = 0; i < delays.size(); ++i) {
            // The next delay is armed only after the failed negotiation has come back through the
            // event loop, so it has to be polled for.
            QTRY_VERIFY(f.timers->isArmedFor(delays[i]));
            if (delays[i] > 0) {
                // Nothing is tried before the delay is over: its timer still waits.
                f.timers->advance(delays[i] - 1);
                QVERIFY(f.timers->isArmedFor(1));
                f.timers->advance(1);
            } else {
                f.timers->advance(0);
            }
            // The start made one negotiation, so retry i brings the count to 2 + i: 2 for the
            // immediate retry and 6 for the one after 10000 ms.
            QTRY_COMPARE(f.hub.negotiateCount(), 2 + i);
        }
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(f.connection->state(), HubConnection::State::Disconnected);
        // Only a timer could start another attempt, and none is left.
        QCOMPARE(f.timers->armedCount(), 0);
        QCOMPARE(f.hub.negotiateCount(), 6);
    }

    void closeMessages_data()
    {
        QTest::addColumn<QJsonObject>("close");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("allow reconnect")
            << QJsonObject{{QStringLiteral("type"), 7}, {QStringLiteral("allowReconnect"), true}}
            << true;
        // With allowReconnect absent the close is final, and the server's error text is passed on
        // in the closed signal.
        QTest::newRow("error without reconnect")
            << QJsonObject{{QStringLiteral("type"), 7},
                           {QStringLiteral("error"), QStringLiteral("bye")}}
            << false;
    }

    void closeMessages()
    {
        QFETCH(QJsonObject, close);
        QFETCH(bool, reconnects);
        Fixture f;
        QVERIFY(f.start().ok());
        QSignalSpy reconnecting(f.connection.get(), &HubConnection::reconnecting);
        QSignalSpy closed(f.connection.get(), &HubConnection::closed);
        f.hub.sendMessage(0, close);
        if (reconnects) {
            QTRY_COMPARE(reconnecting.count(), 1);
            // A close that allows reconnecting uses the same schedule as a dropped socket,
            // beginning with the retry of zero delay.
            QTRY_VERIFY(f.timers->isArmedFor(0));
            f.timers->advance(0);
            QTRY_COMPARE(f.connection->state(), HubConnection::State::Connected);
        } else {
            QTRY_COMPARE(closed.count(), 1);
            QVERIFY(closed.first().first().toString().contains(QStringLiteral("bye")));
            QCOMPARE(f.timers->armedCount(), 0);
            QCOMPARE(f.hub.negotiateCount(), 1);
        }
    }

    void stopSendsCloseAndEndsReconnecting()
    {
        Fixture f;
        QVERIFY(f.start().ok());
        QSignalSpy closed(f.connection.get(), &HubConnection::closed);
        f.connection->stop();
        QCOMPARE(f.connection->state(), HubConnection::State::Disconnected);
        // The signal is sent within stop() itself, so no event loop turn is needed before
        // counting.
        QCOMPARE(closed.count(), 1);

        // Stopping while reconnecting cancels the pending retry.
        QVERIFY(f.start().ok());
        // The hub keeps counting the first socket, so the second start is client 1, and that is
        // the one dropped next.
        QTRY_COMPARE(f.hub.clientCount(), 2);
        f.hub.drop(1);
        QTRY_COMPARE(f.connection->state(), HubConnection::State::Reconnecting);
        f.connection->stop();
        QCOMPARE(f.timers->armedCount(), 0);
        // The two negotiations belong to the two starts; a retry would have made a third.
        QCOMPARE(f.hub.negotiateCount(), 2);
        QCOMPARE(f.connection->state(), HubConnection::State::Disconnected);
    }
};

QTEST_GUILESS_MAIN(TestHubConnection)
#include "tst_hubconnection.moc"
