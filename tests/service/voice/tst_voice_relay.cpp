/*
 * Tests the voice relay through a running service: who may open a media connection, which frames
 * and events reach whom, and how participants leave. VoiceRoom sets up the users, the server and a
 * clock that can be moved; a client joins over REST, receives a URL and a token, and MediaClient
 * opens the WebSocket with them. Service and clients share one thread, so nothing moves unless the
 * event loop runs, and the tests therefore wait with spies and QTRY macros. Where a test asserts
 * that something did not happen, it first waits for a sign that the relay has dealt with the
 * message.
 */
#include "service/api/ServerRoutes.h"
#include "service/voice/VoiceRelay.h"
#include "tests/service/ServiceFixture.h"

#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtEndian>

using namespace corvane::service;
using namespace corvane::service::testing;
using namespace Qt::StringLiterals;

namespace {

// One participant's media connection, answering the relay's round-trip probes as a client does.
class MediaClient : public QObject
{
public:
    // Connecting starts in the constructor and is not finished when it returns, so call opened()
    // before relying on the connection. The handlers are attached before open() so that the first
    // messages are not missed.
    MediaClient(const QString &url, const QString &token)
    {
        connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            const QJsonObject event = QJsonDocument::fromJson(text.toUtf8()).object();
            if (event.value(u"type"_s) == u"ping"_s)
                send({{u"type"_s, u"pong"_s}, {u"id"_s, event.value(u"id"_s)}});
            // Pings are recorded as well as answered, so the list holds the relay's text messages
            // in order of arrival.
            events.append(event);
        });
        connect(&socket, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray &frame) { frames.append(frame); });
        QUrl address(url);
        address.setQuery(QUrlQuery{{u"access_token"_s, token}});
        socket.open(address);
    }
    // The state is checked before waiting because the connection may have been completed while the
    // loop was spinning for something else. The signal would then not come again and the wait
    // would run out after five seconds.
    bool opened()
    {
        QSignalSpy connected(&socket, &QWebSocket::connected);
        return socket.state() == QAbstractSocket::ConnectedState || connected.wait(5000);
    }
    // Works like opened(): a connection that has already closed counts at once, without waiting
    // for a signal that has passed.
    bool waitClosed()
    {
        QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
        return socket.state() == QAbstractSocket::UnconnectedState || disconnected.wait(5000);
    }
    void send(const QJsonObject &message)
    {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson()));
    }
    void mic(bool enabled) { send({{u"type"_s, u"mic"_s}, {u"enabled"_s, enabled}}); }
    void sendFrame(quint16 sequence, bool voice, const QByteArray &opus)
    {
        // The header of a frame sent to the relay: kind in byte 0, voice flag in byte 1, sequence
        // in bytes 2 and 3, timestamp in bytes 4 to 7, both big-endian. The timestamp advances by
        // 960 per frame, so sequence 7 carries 6720.
        QByteArray frame(8, '\0');
        frame[0] = 1;
        frame[1] = voice ? 1 : 0;
        qToBigEndian<quint16>(sequence, frame.data() + 2);
        qToBigEndian<quint32>(sequence * 960u, frame.data() + 4);
        socket.sendBinaryMessage(frame + opus);
    }
    // Keeps the order of arrival, so first() is the oldest event of that type and last() the
    // newest.
    QList<QJsonObject> named(const QString &type) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &event : events) {
            if (event.value(u"type"_s).toString() == type)
                result.append(event);
        }
        return result;
    }
    // Read from the first welcome. Before one has arrived this gives 0, so wait for the welcome or
    // for something that follows it.
    int sessionId() const
    {
        return named(u"welcome"_s).value(0).value(u"self"_s).toObject().value(u"sid"_s).toInt();
    }
    // For frames received from the relay only: there bytes 2 and 3 hold the sender's id, whereas
    // in a frame sent by a client they hold the sequence number.
    static quint16 senderOf(const QByteArray &frame)
    {
        return qFromBigEndian<quint16>(frame.constData() + 2);
    }

    QWebSocket socket;
    QList<QJsonObject> events;
    QList<QByteArray> frames;
};

// The HTTP status the relay answers an upgrade with (101 when it becomes a WebSocket).
int upgradeStatus(quint16 port, const QString &path, const QString &token)
{
    // The service runs on this thread: wait by spinning the event loop, never by blocking.
    QTcpSocket socket;
    // Both spies exist before the connection is started, so neither signal can slip by.
    QSignalSpy connected(&socket, &QTcpSocket::connected);
    QSignalSpy readable(&socket, &QTcpSocket::readyRead);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!connected.wait(5000))
        return -1;
    // The handshake is written by hand over plain TCP, which makes the status of a refused upgrade
    // directly readable. The token is percent-encoded because it travels in the query.
    socket.write(
        "GET " + path.toUtf8() + "?access_token=" + QUrl::toPercentEncoding(token) +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QByteArray head;
    // Bytes that have already arrived are taken before waiting for more, and the loop ends at the
    // first complete line or after five seconds without data.
    while (!head.contains("\r\n") && (socket.bytesAvailable() > 0 || readable.wait(5000)))
        head += socket.readAll();
    // "HTTP/1.1 403 Forbidden" split at spaces has 403 in second place. With no answer at all the
    // result is 0, which differs from the -1 of a failed connection.
    return head.split(' ').value(1).toInt();
}

// A server with a voice channel, its owner and two members who joined the channel through the
// REST side; the clock can be moved to let tokens expire.
struct VoiceRoom
{
    // Makes the users, the server and the memberships but puts nobody in the voice channel; join()
    // and connectMedia() do that. The clock function given to the fixture holds this object's
    // address, so a VoiceRoom must stay where it was built.
    VoiceRoom()
        : fixture(QString(), [this] { return now; })
    {
        owner = fixture.registerUser(u"owner"_s);
        ann = fixture.registerUser(u"ann"_s);
        ben = fixture.registerUser(u"ben"_s);
        serverId =
            fixture.call("POST", u"/servers"_s, QJsonObject{{u"name"_s, u"S"_s}}, tokenOf(owner))
                .object()
                .value(u"id"_s)
                .toString();
        addMember(fixture.service->context(), serverId, idOf(ann));
        addMember(fixture.service->context(), serverId, idOf(ben));
        channelId = fixture.service->database()
                        .scalar(u"SELECT id FROM channels WHERE server_id = ? AND type = 'voice'"_s,
                                {serverId})
                        .toString();
    }
    // The REST half of joining. The answer holds the media url, the token and whether the
    // microphone may be used, but no media connection exists yet.
    QJsonObject join(const QJsonObject &session)
    {
        return fixture
            .call("POST", u"/channels/%1/voice/join"_s.arg(channelId), QByteArray(),
                  tokenOf(session))
            .object();
    }
    // The client returned is still connecting; the caller has to wait for opened().
    std::unique_ptr<MediaClient> connectMedia(const QJsonObject &session)
    {
        const QJsonObject answer = join(session);
        return std::make_unique<MediaClient>(answer.value(u"url"_s).toString(),
                                             answer.value(u"token"_s).toString());
    }
    // Ann and Ben in the room over their media connections, the events of their arrival
    // forgotten; false when either did not get in.
    bool seatAnnAndBen(std::unique_ptr<MediaClient> &annMedia,
                       std::unique_ptr<MediaClient> &benMedia)
    {
        annMedia = connectMedia(ann);
        benMedia = connectMedia(ben);
        // A socket that is open on the client's side may not be seated in the relay yet, so the
        // relay's own count is awaited as well.
        if (!annMedia->opened() || !benMedia->opened() ||
            !QTest::qWaitFor([this] { return count() == 2; }))
            return false;
        // With the joins cleared away, a test can later demand an exact number of leave events.
        fixture.events.events.clear();
        return true;
    }
    QString path() const { return u"/media/channel/"_s + channelId; }
    // The relay names a room by its kind and id. The tests look up the service context's
    // voiceRooms with the same key.
    int count() { return fixture.service->relay().participantCount(u"channel:"_s + channelId); }

    // Declared before the fixture because members are initialised in order and the fixture's clock
    // reads this value. The time stands still unless a test changes it.
    QDateTime now = QDateTime::currentDateTimeUtc();
    ServiceFixture fixture;
    QJsonObject owner, ann, ben;
    QString serverId, channelId;
};

} // namespace

class TestVoiceRelay : public QObject
{
    Q_OBJECT

private slots:
    // A valid upgrade is proved first, so that each refusal after it comes from the one thing
    // changed. A missing, altered, foreign or expired token gives 401; a valid token for another
    // room, or for a room its user has left, gives 403.
    void admitsOnlyTheRoomOfAFreshTokenOfAMember()
    {
        VoiceRoom room;
        const quint16 port = room.fixture.service->port();
        // Taken from Ann's first join, while the next statement joins her again: the older token
        // must still work after that.
        const QString token = room.join(room.ann).value(u"token"_s).toString();
        QCOMPARE(room.join(room.ann).value(u"url"_s).toString(),
                 u"ws://127.0.0.1:%1%2"_s.arg(port).arg(room.path()));
        QCOMPARE(upgradeStatus(port, room.path(), token), 101);

        QCOMPARE(upgradeStatus(port, room.path(), QString()), 401);
        QCOMPARE(upgradeStatus(port, room.path(), token + u"x"_s), 401);
        // A session token names no room.
        QCOMPARE(upgradeStatus(port, room.path(), tokenOf(room.ann)), 401);
        // The same id under another kind of room, which shows that the kind is compared too.
        QCOMPARE(upgradeStatus(port, u"/media/conversation/"_s + room.channelId, token), 403);
        QCOMPARE(upgradeStatus(port, u"/media/channel/other"_s, token), 403);

        // Bob's token is his own: after he leaves through the API it opens nothing.
        const QString benToken = room.join(room.ben).value(u"token"_s).toString();
        // The token is still unexpired at this point. Its refusal shows that the relay looks at
        // who is in the room now and not just at the token.
        room.fixture.call("POST", u"/channels/%1/voice/leave"_s.arg(room.channelId), QByteArray(),
                          tokenOf(room.ben));
        QCOMPARE(upgradeStatus(port, room.path(), benToken), 403);

        // The token admitted above is sixteen minutes old after this step, with no real time spent
        // waiting.
        room.now = room.now.addSecs(16 * 60);
        QCOMPARE(upgradeStatus(port, room.path(), token), 401);
    }

    void forwardsFramesToTheOthersOnlyWithRoomEvents()
    {
        VoiceRoom room;
        auto owner = room.connectMedia(room.owner);
        QVERIFY(owner->opened());
        // The owner must be seated before the others connect, otherwise it would not see both of
        // them as joined events.
        QTRY_COMPARE(owner->named(u"welcome"_s).size(), 1);
        auto ann = room.connectMedia(room.ann);
        auto ben = room.connectMedia(room.ben);
        QVERIFY(ann->opened() && ben->opened());
        QTRY_COMPARE(owner->named(u"joined"_s).size(), 2);
        QTRY_COMPARE(ben->named(u"welcome"_s).size(), 1);
        // Ann and the owner are the two listed: Ben, who arrived last, is described under self
        // instead.
        QCOMPARE(ben->named(u"welcome"_s).first().value(u"participants"_s).toArray().size(), 2);
        QVERIFY(ben->named(u"welcome"_s)
                    .first()
                    .value(u"self"_s)
                    .toObject()
                    .value(u"canSpeak"_s)
                    .toBool());

        // Frames are refused while the microphone is off, so it is switched on before the first
        // one is sent.
        ann->mic(true);
        QTRY_COMPARE(ben->named(u"mute"_s).size(), 1);
        QCOMPARE(ben->named(u"mute"_s).first().value(u"muted"_s).toBool(), false);
        ann->sendFrame(7, true, "opus-a");
        QTRY_COMPARE(ben->frames.size(), 1);
        QTRY_COMPARE(owner->frames.size(), 1);
        QCOMPARE(MediaClient::senderOf(ben->frames.first()), ann->sessionId());
        // The payload starts after the ten header bytes and must arrive unaltered.
        QCOMPARE(ben->frames.first().mid(10), QByteArray("opus-a"));
        QTRY_COMPARE(ben->named(u"speaking"_s).size(), 1);
        QCOMPARE(ben->named(u"speaking"_s).first().value(u"userId"_s).toString(), idOf(room.ann));
        // Speaking ends when active frames stop.
        QTRY_COMPARE(ben->named(u"speaking"_s).size(), 2);
        QCOMPARE(ben->named(u"speaking"_s).last().value(u"speaking"_s).toBool(), false);

        // Ann hears Ben, and never herself.
        ben->mic(true);
        // Sent without the voice flag: such a frame is forwarded just like an active one.
        ben->sendFrame(1, false, "opus-b");
        QTRY_COMPARE(ann->frames.size(), 1);
        QCOMPARE(MediaClient::senderOf(ann->frames.first()), ben->sessionId());
        QTRY_COMPARE(owner->frames.size(), 2);
        // Ann sent her own frame well before Ben's, so an echo of it would have made this 2.
        QCOMPARE(ann->frames.size(), 1);

        // A muted participant's frames go nowhere.
        ann->mic(false);
        ann->sendFrame(8, true, "opus-a");
        // Waiting for the refusal shows that the relay has handled the frame. Without it, Ben's
        // unchanged count could simply mean that the frame was still on its way.
        QTRY_COMPARE(room.fixture.service->relay().refusedFrames(), quint64(1));
        QCOMPARE(ben->frames.size(), 1);

        // Answered probes make a quality report.
        QTRY_COMPARE_WITH_TIMEOUT(owner->named(u"quality"_s).size() >= 3, true, 8000);
        QCOMPARE(owner->named(u"quality"_s).first().value(u"quality"_s).toString(), u"excellent"_s);
    }

    // Ben's microphone is on when the owner mutes him, so the relay has to withdraw the right to
    // speak by itself. The test then follows the mute across a reconnection and through its
    // removal.
    void refusesFramesOfAServerMutedMember()
    {
        VoiceRoom room;
        auto ann = room.connectMedia(room.ann);
        auto ben = room.connectMedia(room.ben);
        QVERIFY(ann->opened() && ben->opened());
        QTRY_COMPARE(ann->named(u"joined"_s).size(), 1);
        ben->mic(true);
        QTRY_COMPARE(ann->named(u"mute"_s).size(), 1);

        QCOMPARE(room.fixture
                     .call("PUT",
                           u"/servers/%1/members/%2/mute"_s.arg(room.serverId, idOf(room.ben)),
                           QJsonObject{{u"isMuted"_s, true}}, tokenOf(room.owner))
                     .status,
                 204);
        QTRY_COMPARE(ben->named(u"permission"_s).size(), 1);
        QCOMPARE(ben->named(u"permission"_s).first().value(u"canSpeak"_s).toBool(), false);
        // The first mute event was Ben switching his microphone on, so the server's mute is the
        // second.
        QTRY_COMPARE(ann->named(u"mute"_s).size(), 2);
        QCOMPARE(ann->named(u"mute"_s).last().value(u"muted"_s).toBool(), true);

        // The client keeps sending, as a modified one would: the relay does not trust it.
        QSignalSpy refused(&room.fixture.service->relay(), &voice::VoiceRelay::frameRefused);
        ben->sendFrame(1, true, "opus-b");
        ben->sendFrame(2, true, "opus-b");
        // Once both frames are known to be refused, the empty lists below mean that nothing was
        // passed on, not that it was late.
        QTRY_COMPARE(refused.size(), 2);
        QCOMPARE(refused.first().first().toString(), idOf(room.ben));
        QVERIFY(ann->frames.isEmpty());
        QVERIFY(ann->named(u"speaking"_s).isEmpty());

        // Rejoining while muted starts without the right to speak.
        ben.reset();
        // The old connection must be gone before Ben connects again; otherwise this would test the
        // replacement of a connection instead of a fresh arrival.
        QTRY_COMPARE(ann->named(u"left"_s).size(), 1);
        ben = room.connectMedia(room.ben);
        QVERIFY(ben->opened());
        QTRY_COMPARE(ben->named(u"welcome"_s).size(), 1);
        QVERIFY(!ben->named(u"welcome"_s)
                     .first()
                     .value(u"self"_s)
                     .toObject()
                     .value(u"canSpeak"_s)
                     .toBool());
        // The REST answer has to agree with the welcome sent over the media connection.
        QCOMPARE(room.join(room.ben).value(u"canPublishMicrophone"_s).toBool(), false);

        room.fixture.call("PUT",
                          u"/servers/%1/members/%2/mute"_s.arg(room.serverId, idOf(room.ben)),
                          QJsonObject{{u"isMuted"_s, false}}, tokenOf(room.owner));
        // This is a new client with an empty event list, so the count starts again at one.
        QTRY_COMPARE(ben->named(u"permission"_s).size(), 1);
        // Regaining the right to speak does not replace the microphone message, which is sent here
        // before the frame.
        ben->mic(true);
        ben->sendFrame(3, false, "opus-b");
        QTRY_COMPARE(ann->frames.size(), 1);
    }

    // The word in each row selects a branch in the test. "elsewhere" has no comparison of its own
    // and is handled by the final else.
    void everyWayOutLeavesTheRoomAndTellsTheHub_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("socket dropped") << u"drop"_s;
        QTest::newRow("leave message") << u"message"_s;
        QTest::newRow("leave call") << u"call"_s;
        QTest::newRow("joined elsewhere") << u"elsewhere"_s;
        QTest::newRow("kicked") << u"kick"_s;
        QTest::newRow("banned") << u"ban"_s;
        QTest::newRow("left the server") << u"leave server"_s;
    }
    // Whatever the cause, the outcome must be the same: one seat left in the relay, one left event
    // for Ann, a closed socket for Ben, one event for the hub and only Ann in the service's list.
    void everyWayOutLeavesTheRoomAndTellsTheHub()
    {
        QFETCH(QString, way);
        VoiceRoom room;
        std::unique_ptr<MediaClient> ann, ben;
        QVERIFY(room.seatAnnAndBen(ann, ben));

        if (way == u"drop"_s) {
            // abort() drops the connection without a closing handshake, as a lost network would.
            ben->socket.abort();
        } else if (way == u"message"_s) {
            ben->send({{u"type"_s, u"leave"_s}});
        } else if (way == u"call"_s) {
            room.fixture.call("POST", u"/channels/%1/voice/leave"_s.arg(room.channelId),
                              QByteArray(), tokenOf(room.ben));
        } else if (way == u"kick"_s) {
            QCOMPARE(room.fixture
                         .call("DELETE",
                               u"/servers/%1/members/%2"_s.arg(room.serverId, idOf(room.ben)),
                               QByteArray(), tokenOf(room.owner))
                         .status,
                     204);
        } else if (way == u"ban"_s) {
            QCOMPARE(room.fixture
                         .call("PUT",
                               u"/servers/%1/members/%2/ban"_s.arg(room.serverId, idOf(room.ben)),
                               QJsonObject{}, tokenOf(room.owner))
                         .status,
                     204);
        } else if (way == u"leave server"_s) {
            QCOMPARE(room.fixture
                         .call("DELETE", u"/servers/%1/membership"_s.arg(room.serverId),
                               QByteArray(), tokenOf(room.ben))
                         .status,
                     204);
        } else {
            // Ben opens no media connection for the conversation. The REST join alone must take
            // him out of the channel.
            const QString conversation =
                room.fixture
                    .call("POST", u"/conversations/direct/%1"_s.arg(idOf(room.ann)), QByteArray(),
                          tokenOf(room.ben))
                    .object()
                    .value(u"id"_s)
                    .toString();
            QCOMPARE(room.fixture
                         .call("POST", u"/conversations/%1/voice/join"_s.arg(conversation),
                               QByteArray(), tokenOf(room.ben))
                         .status,
                     200);
        }
        QTRY_COMPARE(room.count(), 1);
        QTRY_COMPARE(ann->named(u"left"_s).size(), 1);
        QCOMPARE(ann->named(u"left"_s).first().value(u"userId"_s).toString(), idOf(room.ben));
        QVERIFY(ben->waitClosed());
        // Read only after the waits above, because this is a copy of what has been recorded so
        // far. Exactly one event also means that a leave call and the closing of the socket that
        // follows are not both reported.
        const auto left = room.fixture.events.named(u"VoiceStateChanged"_s);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().payload.value(u"action"_s).toString(), u"left"_s);
        QCOMPARE(left.first().payload.value(u"userId"_s).toString(), idOf(room.ben));
        // The service's list is separate from the relay's count, and the two must agree after the
        // exit.
        QCOMPARE(room.fixture.service->context().voiceRooms.value(u"channel:"_s + room.channelId),
                 QStringList{idOf(room.ann)});
    }

    void deletingTheServerEmptiesItsVoiceRooms()
    {
        VoiceRoom room;
        std::unique_ptr<MediaClient> ann, ben;
        QVERIFY(room.seatAnnAndBen(ann, ben));

        QCOMPARE(room.fixture
                     .call("DELETE", u"/servers/%1"_s.arg(room.serverId), QByteArray(),
                           tokenOf(room.owner))
                     .status,
                 204);
        QTRY_COMPARE(room.count(), 0);
        QVERIFY(ann->waitClosed() && ben->waitClosed());
        QStringList left;
        for (const auto &event : room.fixture.events.named(u"VoiceStateChanged"_s)) {
            QCOMPARE(event.payload.value(u"action"_s).toString(), u"left"_s);
            QCOMPARE(event.payload.value(u"channelId"_s).toString(), room.channelId);
            left.append(event.payload.value(u"userId"_s).toString());
        }
        // The order in which the two leave is not part of the contract, so both lists are sorted
        // before they are compared.
        left.sort();
        QStringList expected{idOf(room.ann), idOf(room.ben)};
        expected.sort();
        QCOMPARE(left, expected);
        // The whole map must be empty: a room left behind under its key with nobody in it would
        // fail here.
        QVERIFY(room.fixture.service->context().voiceRooms.isEmpty());
    }

    void aSecondConnectionReplacesTheFirst()
    {
        VoiceRoom room;
        auto first = room.connectMedia(room.ann);
        QVERIFY(first->opened());
        // The first connection must hold its seat before the second one arrives, or there would be
        // nothing to replace.
        QTRY_COMPARE(room.count(), 1);
        auto second = room.connectMedia(room.ann);
        QVERIFY(second->opened());
        QVERIFY(first->waitClosed());
        QTRY_COMPARE(second->named(u"welcome"_s).size(), 1);
        // Checked after the first socket has closed, when a cleanup that mistook the old
        // connection for the current one would have brought the count to 0. The events were not
        // cleared in this test, so the single one expected below is Ann's original arrival.
        QCOMPARE(room.count(), 1);
        // The replaced connection took nobody out of the room.
        QVERIFY(room.fixture.events.named(u"VoiceStateChanged"_s).size() == 1);
    }
};

QTEST_GUILESS_MAIN(TestVoiceRelay)
#include "tst_voice_relay.moc"
