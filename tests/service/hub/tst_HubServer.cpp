/*
 * Exercises the hub with raw WebSocket clients, from negotiation and handshake through invocations
 * and group events to timeouts and cleanup. HubFixture supplies the hub, a membership directory, a
 * record of presence changes and a clock that moves only through advance(), so timeouts are tested
 * without waiting for them. A typical test connects, invokes a method, waits for its completion
 * and only then publishes, since an event goes to whoever is in the group at that moment. Silence
 * is proved with a fence: receivesNothingBeforeAPing() asks for an answer and expects nothing to
 * arrive ahead of it.
 */
#include "service/http/HttpServer.h"
#include "service/hub/HubEndpoint.h"
#include "tests/service/hub/HubTestSupport.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace corvane::service::hub;
using namespace corvane::service::hub::test;
using corvane::service::RealtimeEvents;
using namespace Qt::StringLiterals;
namespace groups = corvane::service::groups;

namespace {

// The argument list of the join, leave and typing methods: a single id.
QJsonArray args(const QString &id)
{
    return QJsonArray{id};
}

QString errorOf(const std::optional<QJsonObject> &record)
{
    return record ? record->value(QLatin1String("error")).toString() : QStringLiteral("<none>");
}

// Completions have no target, so they give an empty text here; joinsAreCheckedAgainstMembership
// uses that to recognise one.
QString targetOf(const std::optional<QJsonObject> &record)
{
    return record ? record->value(QLatin1String("target")).toString() : QStringLiteral("<none>");
}

} // namespace

// Each test builds a HubFixture of its own, so connections, groups and clock start afresh and the
// tests can run in any order.
class HubServerTest : public QObject
{
    Q_OBJECT
private slots:
    void negotiateAnswersVersionOne();
    void negotiateRefusesWithoutValidToken_data();
    void negotiateRefusesWithoutValidToken();
    void socketAdmission_data();
    void socketAdmission();
    void connectionTokenIsSingleUse();
    void handshakeErrorsClose_data();
    void handshakeErrorsClose();
    void framing_data();
    void framing();
    void garbageAfterHandshake_data();
    void garbageAfterHandshake();
    void unknownMethodCompletesWithError();
    void joinsAreCheckedAgainstMembership_data();
    void joinsAreCheckedAgainstMembership();
    void invalidArgumentsAreRefused_data();
    void invalidArgumentsAreRefused();
    void eventReachesEachConnectionOnce();
    void eventsKeepTheirOrder();
    void leaveStopsDelivery();
    void userGroupHoldsEveryConnectionOfTheUser();
    void typingReachesOnlyTheOthers();
    void pingMethodCompletes();
    void keepAlivePingWhenIdle();
    void silentClientTimesOut();
    void clientMessagesKeepConnectionAlive();
    void handshakeTimesOut();
    void presenceFollowsFirstAndLastConnection();
    void oversizedMessageCloses();
    void cutConnectionLeavesGroups();
    void clientCloseEndsConnection();
    void upgradeOverHttp_data();
    void upgradeOverHttp();
};

// Calls negotiate() directly with a query and a header value; upgradeOverHttp covers the same step
// through the HTTP server.
void HubServerTest::negotiateAnswersVersionOne()
{
    HubFixture fixture;
    const HubHttpReply reply = fixture.hub->negotiate(
        QUrlQuery(QStringLiteral("negotiateVersion=1")), QByteArrayLiteral("Bearer token-alice"));
    QCOMPARE(reply.status, 200);
    const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
    QCOMPARE(body.value(QLatin1String("negotiateVersion")).toInt(), 1);
    QVERIFY(!body.value(QLatin1String("connectionId")).toString().isEmpty());
    QVERIFY(!body.value(QLatin1String("connectionToken")).toString().isEmpty());
    // The two must differ: the id may be known to others, while the token is what opens the
    // socket.
    QVERIFY(body.value(QLatin1String("connectionId")) !=
            body.value(QLatin1String("connectionToken")));
    // The first transport offered has to be WebSockets with the Text format, which the JSON
    // protocol needs.
    const QJsonObject transport =
        body.value(QLatin1String("availableTransports")).toArray().first().toObject();
    QCOMPARE(transport.value(QLatin1String("transport")).toString(), QStringLiteral("WebSockets"));
    QVERIFY(transport.value(QLatin1String("transferFormats"))
                .toArray()
                .contains(QStringLiteral("Text")));

    // The access token may also come in the query, as browsers cannot set an Authorization header
    // on a WebSocket.
    const HubHttpReply byQuery = fixture.hub->negotiate(
        QUrlQuery(QStringLiteral("negotiateVersion=1&access_token=token-alice")), {});
    QCOMPARE(byQuery.status, 200);
}

void HubServerTest::negotiateRefusesWithoutValidToken_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("nothing") << QString() << QByteArray();
    QTest::newRow("unknown bearer") << QString() << QByteArray("Bearer forged");
    // The scheme is right but no token follows it.
    QTest::newRow("empty bearer") << QString() << QByteArray("Bearer ");
    // A token that would be accepted after Bearer; the scheme alone causes the refusal.
    QTest::newRow("basic scheme") << QString() << QByteArray("Basic token-alice");
    QTest::newRow("unknown query token") << QStringLiteral("access_token=forged") << QByteArray();
}

void HubServerTest::negotiateRefusesWithoutValidToken()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, authorization);
    HubFixture fixture;
    QCOMPARE(fixture.hub->negotiate(QUrlQuery(query), authorization).status, 401);
}

void HubServerTest::socketAdmission_data()
{
    QTest::addColumn<QString>("negotiatedBy");
    QTest::addColumn<QString>("accessToken"); // in the query
    QTest::addColumn<QByteArray>("authorization");
    // False leaves out the negotiation, and the socket is opened without a connection token.
    QTest::addColumn<bool>("useToken");
    QTest::addColumn<bool>("admitted");

    QTest::newRow("own token in query") << "alice"
                                        << "token-alice" << QByteArray() << true << true;
    QTest::newRow("own token in header")
        << "alice" << QString() << QByteArray("Bearer token-alice") << true << true;
    // The negotiation may be skipped, because the access token alone already says who is
    // connecting.
    QTest::newRow("no negotiate, WebSockets only")
        << "alice"
        << "token-alice" << QByteArray() << false << true;
    // Both tokens are valid, but they belong to different users. A connection token is bound to
    // the user who negotiated it.
    QTest::newRow("someone else's connection token")
        << "alice"
        << "token-bob" << QByteArray() << true << false;
    // The connection token does not replace the access token: the socket has to prove the user
    // again.
    QTest::newRow("connection token without access token")
        << "alice" << QString() << QByteArray() << true << false;
    QTest::newRow("forged access token") << "alice"
                                         << "forged" << QByteArray() << true << false;
}

void HubServerTest::socketAdmission()
{
    QFETCH(QString, negotiatedBy);
    QFETCH(QString, accessToken);
    QFETCH(QByteArray, authorization);
    QFETCH(bool, useToken);
    QFETCH(bool, admitted);

    HubFixture fixture;
    const QString connectionToken = useToken ? fixture.negotiate(negotiatedBy) : QString();
    RawHubClient client;
    // Opening succeeds in the refused rows as well. The hub decides after the WebSocket is
    // established, so a refusal shows as a close with the policy code and not as a failed open.
    QVERIFY(client.open(fixture.socketUrl(connectionToken, accessToken), authorization));
    if (admitted) {
        client.sendHandshake();
        const auto answer = client.next();
        // An empty object is the positive answer to a handshake; a refusal would carry an error.
        QVERIFY(answer && answer->isEmpty());
        QCOMPARE(fixture.hub->openConnectionCount(negotiatedBy), 1);
    } else {
        QVERIFY(client.waitForDisconnect());
        QCOMPARE(client.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        QCOMPARE(fixture.hub->connectionCount(), 0);
    }
}

void HubServerTest::connectionTokenIsSingleUse()
{
    HubFixture fixture;
    const QString token = fixture.negotiate(QStringLiteral("alice"));
    RawHubClient first;
    QVERIFY(first.open(fixture.socketUrl(token, QStringLiteral("token-alice"))));
    // The first socket has used up the token, so the second is turned away although user and token
    // match. The first connection must not suffer from the attempt.
    RawHubClient second;
    QVERIFY(second.open(fixture.socketUrl(token, QStringLiteral("token-alice"))));
    QVERIFY(second.waitForDisconnect());
    QVERIFY(first.isConnected());

    // An unused token lapses.
    const QString stale = fixture.negotiate(QStringLiteral("alice"));
    // 61 seconds pass on the fixture's clock between negotiation and connection, which is longer
    // than an unused token lasts.
    fixture.advance(61000);
    RawHubClient late;
    QVERIFY(late.open(fixture.socketUrl(stale, QStringLiteral("token-alice"))));
    QVERIFY(late.waitForDisconnect());
}

void HubServerTest::handshakeErrorsClose_data()
{
    QTest::addColumn<QByteArray>("handshake");
    QTest::addColumn<QString>("error");
    QTest::newRow("messagepack") << QByteArray(R"({"protocol":"messagepack","version":1})")
                                 << QStringLiteral("The protocol 'messagepack' is not supported.");
    QTest::newRow("version 2") << QByteArray(R"({"protocol":"json","version":2})")
                               << QStringLiteral(
                                      "The server does not support version 2 of the 'json' "
                                      "protocol.");
    QTest::newRow("garbage") << QByteArray("not json")
                             << QStringLiteral("The handshake request is not valid JSON.");
    // A valid hub message, but the first record is read as the handshake whatever it contains, so
    // it fails for lack of a protocol.
    QTest::newRow("hub message instead")
        << QByteArray(R"({"type":6})") << QStringLiteral("Missing required property 'protocol'.");
}

void HubServerTest::handshakeErrorsClose()
{
    QFETCH(QByteArray, handshake);
    QFETCH(QString, error);
    HubFixture fixture;
    RawHubClient client;
    QVERIFY(client.open(fixture.socketUrl(fixture.negotiate(QStringLiteral("alice")),
                                          QStringLiteral("token-alice"))));
    client.sendRaw(handshake + '\x1e');
    // The error comes as the answer to the handshake, followed by the disconnect and no further
    // record.
    QCOMPARE(errorOf(client.next()), error);
    QVERIFY(client.waitForDisconnect());
    QVERIFY(client.pending().isEmpty());
    QCOMPARE(fixture.hub->openConnectionCount(QStringLiteral("alice")), 0);
    // Presence starts with a completed handshake, so a user whose handshake failed never appears
    // online.
    QVERIFY(fixture.presence.events.isEmpty());
}

// Frames and records are independent: a frame may hold several records, part of one, or nothing.
// The hub has to find the same records however the bytes are divided.
void HubServerTest::framing_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("completions");

    const QByteArray handshake = R"({"protocol":"json","version":1})";
    const QByteArray ping1 = R"({"type":1,"invocationId":"1","target":"Ping","arguments":[]})";
    const QByteArray ping2 = R"({"type":1,"invocationId":"2","target":"Ping","arguments":[]})";
    const QByteArray rs(1, '\x1e');

    // The client need not wait for the handshake's answer before its first call. What follows the
    // handshake in the same frame must be kept and handled as hub messages.
    QTest::newRow("handshake and invocation in one frame")
        << QList<QByteArray>{handshake + rs + ping1 + rs} << QStringList{u"1"_s};
    QTest::newRow("two invocations in one frame")
        << QList<QByteArray>{handshake + rs, ping1 + rs + ping2 + rs}
        << QStringList{u"1"_s, u"2"_s};
    // The first frame after the handshake ends at {"type":1, and the separator travels alone in
    // the last one, so nothing may be handled before that arrives.
    QTest::newRow("invocation split over frames")
        << QList<QByteArray>{handshake + rs, ping1.first(10), ping1.sliced(10), rs}
        << QStringList{u"1"_s};
    // Frame two ends the handshake and starts the first call with 20 bytes; frame three ends that
    // call and starts the second with 3 bytes. Each remainder has to carry over to the next frame.
    QTest::newRow("handshake split, invocations straddling")
        << QList<QByteArray>{handshake.first(5), handshake.sliced(5) + rs + ping1.first(20),
                             ping1.sliced(20) + rs + ping2.first(3), ping2.sliced(3) + rs}
        << QStringList{u"1"_s, u"2"_s};
    // An empty frame adds no bytes and is no record. A lone separator is different: it makes an
    // empty record, which closes the connection in garbageAfterHandshake.
    QTest::newRow("empty frames between")
        << QList<QByteArray>{handshake + rs, QByteArray(), ping1 + rs, QByteArray()}
        << QStringList{u"1"_s};
}

void HubServerTest::framing()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, completions);
    HubFixture fixture;
    RawHubClient client;
    QVERIFY(client.open(fixture.socketUrl(fixture.negotiate(QStringLiteral("alice")),
                                          QStringLiteral("token-alice"))));
    // Sends all frames before reading anything, so the answers must come out in order: first the
    // handshake, then one completion per id.
    for (const QByteArray &frame : frames)
        client.sendRaw(frame);
    const auto answer = client.next();
    QVERIFY(answer && answer->isEmpty());
    for (const QString &id : completions) {
        const auto completion = client.completion(id);
        QVERIFY2(completion, qPrintable(id));
        QVERIFY(!completion->contains(QLatin1String("error")));
    }
    // Catches a call that was handled twice because its bytes were read again from the buffer.
    QVERIFY(client.receivesNothingBeforeAPing());
    QVERIFY(!client.receivedInvalidRecord());
}

// Draws the line between a record that cannot be understood, which ends the connection, and a
// well-formed message of a type the hub does not act on, which is skipped.
void HubServerTest::garbageAfterHandshake_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("closes");

    QTest::newRow("invalid json") << QByteArray("{\"type\":1,") << true;
    QTest::newRow("not an object") << QByteArray("[1,2]") << true;
    QTest::newRow("no type") << QByteArray(R"({"target":"Ping"})") << true;
    QTest::newRow("invocation without target")
        << QByteArray(R"({"type":1,"invocationId":"9","arguments":[]})") << true;
    QTest::newRow("control bytes") << QByteArray("\x01\x02\x03") << true;
    QTest::newRow("unknown type") << QByteArray(R"({"type":99,"x":1})") << false;
    QTest::newRow("stream item") << QByteArray(R"({"type":2,"invocationId":"1","item":1})")
                                 << false;
    QTest::newRow("cancel") << QByteArray(R"({"type":5,"invocationId":"1"})") << false;
    QTest::newRow("client ping") << QByteArray(R"({"type":6})") << false;
    // Only the separator is sent. The empty record is not valid JSON and counts as an error.
    QTest::newRow("empty record") << QByteArray() << true;
}

void HubServerTest::garbageAfterHandshake()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, closes);
    HubFixture fixture;
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    client->sendRaw(record + '\x1e');
    if (closes) {
        // Looks for the close message and passes over records of other types that may come first.
        const auto close = client->nextOfType(int(MessageType::Close));
        QVERIFY(close);
        QVERIFY(close->value(QLatin1String("error"))
                    .toString()
                    .startsWith(QLatin1String("Connection closed with an error.")));
        // The client is not invited to reconnect after a protocol error.
        QVERIFY(!close->value(QLatin1String("allowReconnect")).toBool());
        QVERIFY(client->waitForDisconnect());
        QCOMPARE(fixture.hub->connectionCount(), 0);
    } else {
        // Skipped: the connection still answers.
        client->invoke(QStringLiteral("Ping"), {}, QStringLiteral("after"));
        QVERIFY(client->completion(QStringLiteral("after")));
    }
}

// An unknown method is an error of the call, not of the connection: the Ping at the end is still
// answered.
void HubServerTest::unknownMethodCompletesWithError()
{
    HubFixture fixture;
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    client->invoke(QStringLiteral("DeleteEverything"), {}, QStringLiteral("1"));
    QCOMPARE(errorOf(client->completion(QStringLiteral("1"))),
             QStringLiteral("Unknown hub method 'DeleteEverything'"));
    // Fire-and-forget gets no completion, even when it fails.
    client->invoke(QStringLiteral("DeleteEverything"), {});
    client->invoke(QStringLiteral("Ping"), {}, QStringLiteral("2"));
    QVERIFY(client->completion(QStringLiteral("2")));
}

void HubServerTest::joinsAreCheckedAgainstMembership_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("member");
    // Crosses three methods with member and stranger, which gives six rows. The group column names
    // the group that the join would enter.
    for (const bool member : {true, false}) {
        const char *suffix = member ? " as member" : " as stranger";
        QTest::addRow("JoinServer%s", suffix) << "JoinServer" << groups::server(u"s1"_s) << member;
        QTest::addRow("JoinChannel%s", suffix)
            << "JoinChannel" << groups::channel(u"s1"_s) << member;
        QTest::addRow("JoinConversation%s", suffix)
            << "JoinConversation" << groups::conversation(u"s1"_s) << member;
    }
}

void HubServerTest::joinsAreCheckedAgainstMembership()
{
    QFETCH(QString, method);
    QFETCH(QString, group);
    QFETCH(bool, member);
    HubFixture fixture;
    // The id s1 is entered as server, channel and conversation alike, so the test needs no case
    // per method. For a stranger all three sets stay empty.
    if (member) {
        fixture.directory.servers.insert(QStringLiteral("alice/s1"));
        fixture.directory.channels.insert(QStringLiteral("alice/s1"));
        fixture.directory.conversations.insert(QStringLiteral("alice/s1"));
    }
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    client->invoke(method, args(QStringLiteral("s1")), QStringLiteral("1"));
    const auto completion = client->completion(QStringLiteral("1"));
    QVERIFY(completion);
    QCOMPARE(completion->contains(QLatin1String("error")), !member);

    // The completion shows only what the hub said; this event shows what it did. It is published
    // ahead of the Ping, so a member receives Probe first. A stranger receives the Ping's
    // completion first, whose target is empty, which proves that the refused join did not enter
    // the group.
    fixture.hub->publish({group}, QStringLiteral("Probe"), QJsonArray{1});
    client->invoke(QStringLiteral("Ping"), {}, QStringLiteral("2"));
    const auto next = client->next();
    QCOMPARE(targetOf(next), member ? QStringLiteral("Probe") : QString());
}

void HubServerTest::invalidArgumentsAreRefused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("arguments");
    // These rows are well-formed messages with wrong arguments, so they are refused by a
    // completion while the connection stays open, unlike the broken records in
    // garbageAfterHandshake.
    QTest::newRow("no argument") << "JoinServer" << QJsonArray();
    QTest::newRow("two arguments") << "JoinChannel" << QJsonArray{u"a"_s, u"b"_s};
    QTest::newRow("number") << "JoinServer" << QJsonArray{5};
    QTest::newRow("object") << "StartTyping" << QJsonArray{QJsonObject{}};
    QTest::newRow("empty id") << "JoinConversation" << QJsonArray{QString()};
    // Leaving checks its argument too, although it needs no membership.
    QTest::newRow("overlong id") << "LeaveServer" << QJsonArray{QString(500, QLatin1Char('x'))};
    QTest::newRow("ping with argument") << "Ping" << QJsonArray{1};
}

void HubServerTest::invalidArgumentsAreRefused()
{
    QFETCH(QString, method);
    QFETCH(QJsonArray, arguments);
    HubFixture fixture;
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    client->invoke(method, arguments, QStringLiteral("1"));
    QVERIFY(!errorOf(client->completion(QStringLiteral("1"))).isEmpty());
    QVERIFY(client->isConnected());
}

void HubServerTest::eventReachesEachConnectionOnce()
{
    HubFixture fixture;
    // Alice may join a server and a channel, bob the server only, and carol joins nothing.
    fixture.directory.servers.insert(QStringLiteral("alice/s1"));
    fixture.directory.channels.insert(QStringLiteral("alice/c1"));
    fixture.directory.servers.insert(QStringLiteral("bob/s1"));
    auto alice = fixture.connect(QStringLiteral("alice"));
    auto bob = fixture.connect(QStringLiteral("bob"));
    auto carol = fixture.connect(QStringLiteral("carol"));
    QVERIFY(alice && bob && carol);
    alice->invoke(QStringLiteral("JoinServer"), args(QStringLiteral("s1")), QStringLiteral("1"));
    alice->invoke(QStringLiteral("JoinChannel"), args(QStringLiteral("c1")), QStringLiteral("2"));
    bob->invoke(QStringLiteral("JoinServer"), args(QStringLiteral("s1")), QStringLiteral("1"));
    // The joins have to be complete before the event is published, or it could miss a connection
    // still on its way into the group.
    QVERIFY(alice->completion(QStringLiteral("1")) && alice->completion(QStringLiteral("2")));
    QVERIFY(bob->completion(QStringLiteral("1")));

    const QJsonObject message{{QStringLiteral("id"), QStringLiteral("m1")},
                              {QStringLiteral("channelId"), QStringLiteral("c1")}};
    RealtimeEvents &events = *fixture.hub;
    // Alice's connection is in all three groups, the last one without having asked for it. The hub
    // has to merge the groups into a set of connections, or she would receive three copies.
    events.publish({groups::server(u"s1"_s), groups::channel(u"c1"_s), groups::user(u"alice"_s)},
                   QStringLiteral("NewMessage"), QJsonArray{message});

    const auto received = alice->next();
    QCOMPARE(targetOf(received), QStringLiteral("NewMessage"));
    QCOMPARE(received->value(QLatin1String("arguments")).toArray(), QJsonArray{message});
    // An event is an invocation without an id, so the client owes no completion for it.
    QVERIFY(!received->contains(QLatin1String("invocationId")));
    QCOMPARE(targetOf(bob->next()), QStringLiteral("NewMessage"));
    // For alice the fence would catch a second copy; for carol it would catch any copy at all.
    QVERIFY(alice->receivesNothingBeforeAPing());
    QVERIFY(bob->receivesNothingBeforeAPing());
    QVERIFY(carol->receivesNothingBeforeAPing());
}

void HubServerTest::eventsKeepTheirOrder()
{
    HubFixture fixture;
    auto alice = fixture.connect(QStringLiteral("alice"));
    QVERIFY(alice);
    // All fifty events are published before the first is read, so they queue up. Comparing each
    // number with its position reveals a swapped, lost or repeated event. No join is needed for
    // the user's own group.
    for (int i = 0; i < 50; ++i)
        fixture.hub->publish({groups::user(u"alice"_s)}, QStringLiteral("Seq"), QJsonArray{i});
    for (int i = 0; i < 50; ++i) {
        const auto event = alice->next();
        QVERIFY(event);
        QCOMPARE(event->value(QLatin1String("arguments")).toArray().first().toInt(), i);
    }
}

void HubServerTest::leaveStopsDelivery()
{
    HubFixture fixture;
    fixture.directory.channels.insert(QStringLiteral("alice/c1"));
    auto alice = fixture.connect(QStringLiteral("alice"));
    QVERIFY(alice);
    alice->invoke(QStringLiteral("JoinChannel"), args(QStringLiteral("c1")), QStringLiteral("1"));
    QVERIFY(alice->completion(QStringLiteral("1")));
    alice->invoke(QStringLiteral("LeaveChannel"), args(QStringLiteral("c1")), QStringLiteral("2"));
    QVERIFY(alice->completion(QStringLiteral("2")));
    // The group has lost its only member, so this event must reach nobody.
    fixture.hub->publish({groups::channel(u"c1"_s)}, QStringLiteral("NewMessage"), {});
    // Leaving a group never joined is fine too.
    alice->invoke(QStringLiteral("LeaveServer"), args(QStringLiteral("nope")), QStringLiteral("3"));
    // Takes the very next record and does not search for the completion: a wrongly delivered
    // NewMessage would come first and lack the id 3.
    const auto completion = alice->next();
    QCOMPARE(completion->value(QLatin1String("invocationId")).toString(), QStringLiteral("3"));
    QVERIFY(!completion->contains(QLatin1String("error")));
    // The count also shows that a group disappears with its last member; an empty channel group
    // left behind would make it 2.
    QCOMPARE(fixture.hub->groups().groupCount(), 1); // the user group only
}

void HubServerTest::userGroupHoldsEveryConnectionOfTheUser()
{
    HubFixture fixture;
    auto first = fixture.connect(QStringLiteral("alice"));
    auto second = fixture.connect(QStringLiteral("alice"));
    auto other = fixture.connect(QStringLiteral("bob"));
    QVERIFY(first && second && other);
    // One event for the user has to reach both of alice's connections and pass bob by. None of
    // them invoked a join.
    fixture.hub->publish({groups::user(u"alice"_s)}, QStringLiteral("NotificationCreated"),
                         QJsonArray{QJsonObject{}});
    QCOMPARE(targetOf(first->next()), QStringLiteral("NotificationCreated"));
    QCOMPARE(targetOf(second->next()), QStringLiteral("NotificationCreated"));
    QVERIFY(other->receivesNothingBeforeAPing());
}

void HubServerTest::typingReachesOnlyTheOthers()
{
    HubFixture fixture;
    for (const char *entry : {"alice/c1", "bob/c1"})
        fixture.directory.channels.insert(QString::fromLatin1(entry));
    for (const char *entry : {"alice/d1", "bob/d1"})
        fixture.directory.conversations.insert(QString::fromLatin1(entry));
    auto alice = fixture.connect(QStringLiteral("alice"));
    // A second connection of the same user: typing must be kept from the sender's other
    // connections as well, not just from the one that sent it.
    auto aliceElsewhere = fixture.connect(QStringLiteral("alice"));
    auto bob = fixture.connect(QStringLiteral("bob"));
    QVERIFY(alice && aliceElsewhere && bob);
    // The same invocation ids serve all three clients, since an id only has meaning within its own
    // connection.
    for (RawHubClient *client : {alice.get(), aliceElsewhere.get(), bob.get()}) {
        client->invoke(QStringLiteral("JoinChannel"), args(QStringLiteral("c1")),
                       QStringLiteral("j1"));
        client->invoke(QStringLiteral("JoinConversation"), args(QStringLiteral("d1")),
                       QStringLiteral("j2"));
        QVERIFY(client->completion(QStringLiteral("j1")));
        QVERIFY(client->completion(QStringLiteral("j2")));
    }

    alice->invoke(QStringLiteral("StartTyping"), args(QStringLiteral("c1")), QStringLiteral("t"));
    QVERIFY(alice->completion(QStringLiteral("t")));
    const auto typing = bob->next();
    QCOMPARE(targetOf(typing), QStringLiteral("TypingStarted"));
    // The client sent nothing but the channel id. Who is typing comes from the user the connection
    // was admitted as, so a client cannot claim to be someone else.
    QCOMPARE(typing->value(QLatin1String("arguments")).toArray().first().toObject(),
             (QJsonObject{{QStringLiteral("channelId"), QStringLiteral("c1")},
                          {QStringLiteral("userId"), QStringLiteral("alice")},
                          {QStringLiteral("username"), QStringLiteral("alice_name")},
                          {QStringLiteral("displayName"), QStringLiteral("ALICE")}}));

    // Sent without an id, so there is no completion to wait for; bob's next record shows that the
    // call was handled.
    alice->invoke(QStringLiteral("StartConversationTyping"), args(QStringLiteral("d1")));
    const auto conversationTyping = bob->next();
    QCOMPARE(targetOf(conversationTyping), QStringLiteral("ConversationTypingStarted"));
    QCOMPARE(conversationTyping->value(QLatin1String("arguments"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QLatin1String("conversationId"))
                 .toString(),
             QStringLiteral("d1"));

    // Typing where the user does not belong is refused and relayed to nobody.
    bob->invoke(QStringLiteral("StartTyping"), args(QStringLiteral("c2")), QStringLiteral("x"));
    QVERIFY(!errorOf(bob->completion(QStringLiteral("x"))).isEmpty());
    // Checked at the end so that one fence per connection covers it all: alice's own typing in the
    // channel and the conversation, and bob's refused call.
    QVERIFY(alice->receivesNothingBeforeAPing());
    QVERIFY(aliceElsewhere->receivesNothingBeforeAPing());
}

// This Ping is a hub method with a completion, not the ping message of type 6, which gets no reply
// of its own.
void HubServerTest::pingMethodCompletes()
{
    HubFixture fixture;
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    client->invoke(QStringLiteral("Ping"), {}, QStringLiteral("p"));
    const auto completion = client->completion(QStringLiteral("p"));
    QVERIFY(completion);
    QVERIFY(!completion->contains(QLatin1String("error")));
}

void HubServerTest::keepAlivePingWhenIdle()
{
    HubFixture fixture;
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    // One second short of the 15 second interval, so no ping may be due yet.
    fixture.advance(14000);
    // The answer to the fence is a message too: quiet starts again from it.
    QVERIFY(client->receivesNothingBeforeAPing());
    // This is 29 seconds after connecting, but exactly 15 after the fence's answer, the last thing
    // the hub sent. The fence also counted as a sign of life from the client, so its own 30 second
    // limit is not near.
    fixture.advance(15000);
    const auto ping = client->next();
    QVERIFY(ping);
    QCOMPARE(ping->value(QLatin1String("type")).toInt(), int(MessageType::Ping));
    // The ping counts as sent: the next is due 15 s later, not at the next tick.
    fixture.advance(1000);
    QVERIFY(client->receivesNothingBeforeAPing());
}

void HubServerTest::silentClientTimesOut()
{
    HubFixture fixture;
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    // The limit for a silent client is 30 seconds: at 29 it is still connected, and one more
    // second ends it.
    fixture.advance(29000);
    QVERIFY(client->isConnected());
    fixture.advance(1000);
    // Keep-alive pings may have been sent during the silence, so the close message is looked for
    // by type. Pings from the hub do not count as activity of the client.
    const auto close = client->nextOfType(int(MessageType::Close));
    QVERIFY(close);
    QVERIFY(close->value(QLatin1String("error")).toString().contains(QLatin1String("timeout")));
    QVERIFY(client->waitForDisconnect());
    QCOMPARE(fixture.hub->connectionCount(), 0);
}

void HubServerTest::clientMessagesKeepConnectionAlive()
{
    HubFixture fixture;
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    // Four rounds of 20 seconds make 80 in all, well past the 30 second limit, but no single gap
    // reaches it. The client stays only if each message restarts the count.
    for (int i = 0; i < 4; ++i) {
        fixture.advance(20000);
        client->sendRaw(QByteArray(R"({"type":6})") + '\x1e');
        // Once the invocation behind it is answered, the hub has read the ping as well.
        client->invoke(QStringLiteral("Ping"), {}, QString::number(i));
        QVERIFY(client->completion(QString::number(i)));
    }
    QVERIFY(client->isConnected());
    QCOMPARE(fixture.hub->connectionCount(), 1);
}

void HubServerTest::handshakeTimesOut()
{
    HubFixture fixture;
    RawHubClient client;
    QVERIFY(client.open(fixture.socketUrl(fixture.negotiate(QStringLiteral("alice")),
                                          QStringLiteral("token-alice"))));
    // The client may see the socket open before the hub has registered it. The clock must not move
    // until then, or the hub would start counting too late. It also shows that a connection counts
    // before its handshake.
    QTRY_COMPARE(fixture.hub->connectionCount(), 1);
    // The handshake has 15 seconds: 14 pass without effect, and the next one ends the connection
    // with an error.
    fixture.advance(14000);
    QVERIFY(client.isConnected());
    fixture.advance(1000);
    QVERIFY(!errorOf(client.next()).isEmpty());
    QVERIFY(client.waitForDisconnect());
}

void HubServerTest::presenceFollowsFirstAndLastConnection()
{
    HubFixture fixture;
    auto first = fixture.connect(QStringLiteral("alice"));
    auto second = fixture.connect(QStringLiteral("alice"));
    QVERIFY(first && second);
    // The second connection of a user who is already online adds no event.
    QCOMPARE(fixture.presence.events, QStringList{QStringLiteral("+alice")});
    first->socket().close();
    // Waits until the hub has noticed the close; only then does the unchanged list below mean that
    // one remaining connection keeps the user online.
    QTRY_COMPARE(fixture.hub->openConnectionCount(QStringLiteral("alice")), 1);
    QCOMPARE(fixture.presence.events, QStringList{QStringLiteral("+alice")});
    // abort() cuts the connection without a closing handshake. The departure must be reported for
    // that as well.
    second->socket().abort();
    QTRY_COMPARE(fixture.presence.events,
                 (QStringList{QStringLiteral("+alice"), QStringLiteral("-alice")}));
}

void HubServerTest::oversizedMessageCloses()
{
    // The settings are changed before the fixture exists, because they are handed over when it is
    // built.
    HubSettings settings = HubFixture::testSettings();
    settings.maxMessageSize = 1024;
    HubFixture fixture(settings);
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    // Without a separator the record would grow for ever; the limit ends it.
    client->sendRaw(QByteArray(600, 'x'));
    // 600 and 600 bytes make 1200, above the limit of 1024, though each frame alone is below it.
    // The hub has to count the unfinished record across frames.
    client->sendRaw(QByteArray(600, 'x'));
    const auto close = client->nextOfType(int(MessageType::Close));
    QVERIFY(close);
    QVERIFY(client->waitForDisconnect());
    QCOMPARE(fixture.hub->connectionCount(), 0);
}

void HubServerTest::cutConnectionLeavesGroups()
{
    HubFixture fixture;
    fixture.directory.servers.insert(QStringLiteral("alice/s1"));
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    client->invoke(QStringLiteral("JoinServer"), args(QStringLiteral("s1")), QStringLiteral("1"));
    QVERIFY(client->completion(QStringLiteral("1")));
    // Half a record, then the TCP connection is cut.
    client->sendRaw(R"({"type":1,"target":"Jo)");
    client->socket().flush(); // handed to the kernel, which delivers it before the cut
    client->socket().abort();
    // The hub learns of the cut through its own socket events, so the count is awaited. Connection
    // and groups must go together.
    QTRY_COMPARE(fixture.hub->connectionCount(), 0);
    // Zero, not one as in leaveStopsDelivery: the user's own group goes too once the last
    // connection has ended.
    QCOMPARE(fixture.hub->groups().groupCount(), 0);
    // Publishing to a group whose member is gone must do nothing; an entry left behind would point
    // to a connection that no longer exists.
    fixture.hub->publish({groups::server(u"s1"_s)}, QStringLiteral("NewMessage"), {});
}

void HubServerTest::clientCloseEndsConnection()
{
    HubFixture fixture;
    auto client = fixture.connect(QStringLiteral("alice"));
    QVERIFY(client);
    // Type 7 is the close message, which a client may send as well. The hub answers by ending the
    // connection, and by then it has already dropped it from its count.
    client->sendRaw(QByteArray(R"({"type":7})") + '\x1e');
    QVERIFY(client->waitForDisconnect());
    QCOMPARE(fixture.hub->connectionCount(), 0);
}

// Over HTTP a refusal comes before the upgrade, as a status code: 401 when the user is not known,
// 403 when the token belongs to another user, 404 when the connection token does not exist. In
// socketAdmission the socket opens first and is then closed.
void HubServerTest::upgradeOverHttp_data()
{
    QTest::addColumn<QString>("negotiatedBy");
    QTest::addColumn<QString>("presentedBy");
    QTest::addColumn<QString>("connectionToken"); // "negotiated", "none" or a literal
    QTest::addColumn<QByteArray>("statusLine");
    QTest::newRow("own token") << "alice"
                               << "alice"
                               << "negotiated" << QByteArray("HTTP/1.1 101");
    QTest::newRow("other user's token") << "alice"
                                        << "bob"
                                        << "negotiated" << QByteArray("HTTP/1.1 403");
    // An empty name leaves access_token out of the query altogether.
    QTest::newRow("no access token") << "alice"
                                     << ""
                                     << "negotiated" << QByteArray("HTTP/1.1 401");
    QTest::newRow("unknown connection token") << "alice"
                                              << "alice"
                                              << "made-up" << QByteArray("HTTP/1.1 404");
}

void HubServerTest::upgradeOverHttp()
{
    QFETCH(QString, negotiatedBy);
    QFETCH(QString, presentedBy);
    QFETCH(QString, connectionToken);
    QFETCH(QByteArray, statusLine);
    HubFixture fixture;
    corvane::service::http::HttpServer server;
    HubEndpoint endpoint(*fixture.hub);
    endpoint.mount(server);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    // negotiate over HTTP, as a client does it.
    QTcpSocket http;
    // Plain TCP sockets let the test see the status line itself, which a WebSocket client would
    // hide behind an error.
    http.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(http.waitForConnected(5000));
    http.write("POST /hubs/chat/negotiate?negotiateVersion=1 HTTP/1.1\r\nHost: x\r\n"
               "Authorization: Bearer token-" +
               negotiatedBy.toUtf8() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // The request asks for the connection to be closed, so the disconnect marks the end of the
    // answer and no length has to be read.
    QVERIFY(QTest::qWaitFor(
        [&] {
            answer += http.readAll();
            return http.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    // Picks up bytes that arrived between the last read in the loop and the disconnect.
    answer += http.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
    // The body starts behind the blank line, four bytes after the position found.
    const QString negotiated =
        QJsonDocument::fromJson(answer.sliced(answer.indexOf("\r\n\r\n") + 4))
            .object()
            .value(QLatin1String("connectionToken"))
            .toString();
    QVERIFY(!negotiated.isEmpty());

    QUrlQuery query;
    // The word "negotiated" is replaced by the token just received; other values are sent as they
    // stand.
    query.addQueryItem(u"id"_s, connectionToken == u"negotiated"_s ? negotiated : connectionToken);
    if (!presentedBy.isEmpty())
        query.addQueryItem(u"access_token"_s, u"token-"_s + presentedBy);
    QTcpSocket upgrade;
    upgrade.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(upgrade.waitForConnected(5000));
    // Encoding the query fully keeps characters of the token from breaking the request line.
    upgrade.write(
        "GET /hubs/chat?" + query.toString(QUrl::FullyEncoded).toUtf8() +
        " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QByteArray reply;
    // Stops at the end of the headers. An accepted upgrade stays open, so waiting for a disconnect
    // as above would run into the time limit.
    QVERIFY(QTest::qWaitFor(
        [&] {
            reply += upgrade.readAll();
            return reply.contains("\r\n\r\n");
        },
        5000));
    QVERIFY2(reply.startsWith(statusLine), reply.constData());
    // Only an accepted upgrade may leave a connection in the hub. The count is awaited, because
    // the answer can arrive before the hub has taken over the socket.
    QTRY_COMPARE(fixture.hub->connectionCount(), statusLine.endsWith("101") ? 1 : 0);
}

// Starts the tests with a core application only: sockets and timers need an event loop, but no
// display.
QTEST_GUILESS_MAIN(HubServerTest)
#include "tst_HubServer.moc"
