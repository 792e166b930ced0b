/*
 * Sends the service malformed, oversize or misdirected requests and checks that each gets its
 * expected status and error code while the stored data stays put and no event goes out. A table
 * function lists the requests with {s} and {c} standing where ids belong; the test function then
 * runs once per row on a service of its own, with a new user, server and message, and fills in the
 * ids. Setup must be finished before the snapshot is taken and the recorded events are cleared,
 * because setup writes rows itself.
 */
#include "service/api/ServerRoutes.h"
#include "tests/service/ServiceFixture.h"

using namespace corvane::service;
using namespace corvane::service::testing;

class TestServiceBadInput : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before the test function of the same name and runs that function once per
    // row. No server exists yet at this point, so the paths can only carry placeholders.
    void refusedClearlyAndNothingChanges_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QString messages = QStringLiteral("/channels/{c}/messages");
        // The string and the object are both left open, so this fails in the JSON parser, while
        // the next two rows parse well and fail on their shape.
        QTest::newRow("malformed json")
            << QByteArray("POST") << messages << QByteArray("{\"content\": \"x") << 400
            << QStringLiteral("messages.request_invalid");
        QTest::newRow("array body") << QByteArray("POST") << messages << QByteArray(R"(["x"])")
                                    << 400 << QStringLiteral("messages.request_invalid");
        QTest::newRow("content a number")
            << QByteArray("POST") << messages << QByteArray(R"({"content": 5})") << 400
            << QStringLiteral("messages.request_invalid");
        // Two blanks count as no content, so the check has to look at the trimmed text; the code
        // differs from the one for a wrong type.
        QTest::newRow("empty content")
            << QByteArray("POST") << messages << QByteArray(R"({"content": "  "})") << 400
            << QStringLiteral("messages.content_required");
        QTest::newRow("too long") << QByteArray("POST") << messages
                                  << QByteArray("{\"content\": \"" + QByteArray(4001, 'a') + "\"}")
                                  << 400 << QStringLiteral("messages.content_invalid");
        // The content alone is 3 * 1024 * 1024 = 3145728 bytes. It is also far longer than the
        // 4001 characters refused above, so 413 instead of 400 shows that the body size is judged
        // before the content.
        QTest::newRow("oversize body")
            << QByteArray("POST") << messages
            << QByteArray("{\"content\": \"" + QByteArray(3 * 1024 * 1024, 'a') + "\"}") << 413
            << QStringLiteral("common.payload_too_large");
        QTest::newRow("reply to nothing")
            << QByteArray("POST") << messages
            << QByteArray(R"({"content":"x","replyToMessageId":"nope"})") << 404
            << QStringLiteral("messages.reply_target_not_found");
        QTest::newRow("attachments not a list")
            << QByteArray("POST") << messages << QByteArray(R"({"content":"x","attachments":{}})")
            << 400 << QStringLiteral("messages.request_invalid");
        QTest::newRow("unknown route")
            << QByteArray("GET") << QStringLiteral("/no/such/thing") << QByteArray() << 404
            << QStringLiteral("common.resource_not_found");
        QTest::newRow("unknown channel")
            << QByteArray("GET") << QStringLiteral("/channels/none/messages") << QByteArray() << 404
            << QStringLiteral("common.resource_not_found");
        QTest::newRow("bad limit")
            << QByteArray("GET") << QStringLiteral("/channels/{c}/messages?limit=abc")
            << QByteArray() << 400 << QStringLiteral("messages.request_invalid");
        // A message cursor that matches no message is a 404, whereas the unreadable directory
        // cursor in the next row is a 400.
        QTest::newRow("unknown cursor")
            << QByteArray("GET") << QStringLiteral("/channels/{c}/messages?before=zzz")
            << QByteArray() << 404 << QStringLiteral("messages.message_not_found");
        QTest::newRow("bad directory cursor")
            << QByteArray("GET") << QStringLiteral("/servers/{s}/members/directory?cursor=!!")
            << QByteArray() << 400 << QStringLiteral("moderation.member_list_cursor_invalid");
        QTest::newRow("empty server name") << QByteArray("PATCH") << QStringLiteral("/servers/{s}")
                                           << QByteArray(R"({"name":" "})") << 400
                                           << QStringLiteral("moderation.server_name_required");
        QTest::newRow("channel type")
            << QByteArray("POST") << QStringLiteral("/servers/{s}/channels")
            << QByteArray(R"({"name":"x","type":"video"})") << 400
            << QStringLiteral("messages.request_invalid");
        QTest::newRow("unknown permission")
            << QByteArray("PUT") << QStringLiteral("/servers/{s}/channels/{c}/permissions")
            << QByteArray(R"({"overrides":[{"targetType":"Everyone","allowPermissions":["Fly"]}]})")
            << 400 << QStringLiteral("messages.request_invalid");
        // The path exists for another method, which is why 405 is expected here and not the 404 of
        // an unknown route.
        QTest::newRow("wrong method")
            << QByteArray("DELETE") << QStringLiteral("/servers/{s}/read-states") << QByteArray()
            << 405 << QStringLiteral("messages.request_invalid");
    }

    void refusedClearlyAndNothingChanges()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        const QString token = tokenOf(fixture.registerUser(QStringLiteral("ivy")));
        const QString serverId =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("S")}}, token)
                .object()
                .value(QStringLiteral("id"))
                .toString();
        // The API call above returns the server's id only, so the text channel that comes with a
        // new server is looked up in the database.
        const QString channelId =
            fixture.service->database()
                .scalar(
                    QStringLiteral("SELECT id FROM channels WHERE server_id = ? AND type = 'text'"),
                    {serverId})
                .toString();
        // Gives the snapshot a message to hold; without any message the joined text would be empty
        // and a lost row could not show.
        fixture.call("POST", QStringLiteral("/channels/%1/messages").arg(channelId),
                     QJsonObject{{QStringLiteral("content"), QStringLiteral("kept")}}, token);
        // The query pairs each message with each server, so the message and server made here
        // contribute "keptS", and the number of overwrites is appended. A new message, a renamed
        // server or an added overwrite would each alter the string.
        auto snapshot = [&] {
            return fixture.service->database()
                       .scalar(QStringLiteral(
                           "SELECT group_concat(content || name, '|') FROM messages, servers"))
                       .toString() +
                   fixture.service->database()
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM overwrites"))
                       .toString();
        };
        const QString before = snapshot();
        fixture.events.events.clear();

        // QString::replace changes path in place, so the call below sends the finished path.
        path.replace(QStringLiteral("{s}"), serverId).replace(QStringLiteral("{c}"), channelId);
        const Reply reply = fixture.call(method, path, body, token);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        // Beyond status and code, an error body must carry a readable message and a metadata
        // object, even when the metadata has nothing to tell.
        QVERIFY(!reply.object().value(QStringLiteral("message")).toString().isEmpty());
        QVERIFY(reply.object().value(QStringLiteral("metadata")).isObject());
        QCOMPARE(snapshot(), before);
        QVERIFY(fixture.events.events.isEmpty());
        // The service keeps answering afterwards.
        QCOMPARE(fixture.call("GET", QStringLiteral("/servers"), QByteArray(), token).status, 200);
    }
};

// The guiless main runs the test on a QCoreApplication, so no display is needed. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServiceBadInput)
#include "tst_service_bad_input.moc"
