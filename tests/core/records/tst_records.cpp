/*
 * Checks how records are read from JSON and written back: the defaults for absent fields, the
 * error text for malformed input, and round trips that have to give an equal record. Fixtures are
 * JSON texts that parseJson turns into values, which are then handed to a record's fromJson. A
 * successful parse gives a filled optional, while a failure gives an empty one and a message with
 * the path to the bad field. The malformed rows name their record as text, and parseAs maps that
 * name to the matching parser, so a single test body serves several record types.
 */
#include "records/Records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

using namespace corvane;

// Declared outside the unnamed namespace: inside it the name would have internal linkage and would
// not refer to the definition in fixtures.cpp.
extern const char fullMessageJson[];

namespace {

// Text that is not valid JSON aborts the run, so a typing error in a fixture cannot pass for a
// record that was rightly refused. The top level has to be an array or an object.
QJsonValue parseJson(const char *text)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Parses `value` as the named record; answers whether it parsed and leaves the reason in error.
bool parseAs(const QString &record, const QJsonValue &value, QString *error)
{
    // Built once, on the first call. The lambdas drop the parsed record and keep only whether
    // there was one, which gives the different record types a common signature.
    static const QHash<QString, std::function<bool(const QJsonValue &, QString *)>> parsers{
        {QStringLiteral("User"),
         [](auto &v, auto *e) {
             return User::fromJson(v, e).has_value();
         }},
        {QStringLiteral("Server"),
         [](auto &v, auto *e) {
             return Server::fromJson(v, e).has_value();
         }},
        {QStringLiteral("Channel"),
         [](auto &v, auto *e) {
             return Channel::fromJson(v, e).has_value();
         }},
        {QStringLiteral("ServerMember"),
         [](auto &v, auto *e) {
             return ServerMember::fromJson(v, e).has_value();
         }},
        {QStringLiteral("Message"),
         [](auto &v, auto *e) {
             return Message::fromJson(v, e).has_value();
         }},
        {QStringLiteral("Conversation"),
         [](auto &v, auto *e) {
             return Conversation::fromJson(v, e).has_value();
         }},
        {QStringLiteral("FriendRequest"),
         [](auto &v, auto *e) {
             return FriendRequest::fromJson(v, e).has_value();
         }},
        {QStringLiteral("Invite"),
         [](auto &v, auto *e) {
             return Invite::fromJson(v, e).has_value();
         }},
        {QStringLiteral("NotificationItem"),
         [](auto &v, auto *e) {
             return NotificationItem::fromJson(v, e).has_value();
         }},
        {QStringLiteral("FriendsOverview"),
         [](auto &v, auto *e) {
             return FriendsOverview::fromJson(v, e).has_value();
         }},
    };
    // A name that is not in the table yields an empty std::function, and calling that throws, so a
    // new record name in malformed_data needs an entry above.
    return parsers.value(record)(value, error);
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void userDefaults()
    {
        // Only the id is given a value. An absent username becomes empty text and a null avatarUrl
        // becomes no value, neither of which is an error.
        const auto user = User::fromJson(parseJson(R"({"id":"u1","avatarUrl":null})"));
        QVERIFY(user);
        QCOMPARE(user->id, QStringLiteral("u1"));
        QCOMPARE(user->username, QString());
        QCOMPARE(user->avatarUrl, std::nullopt);
        QCOMPARE(user->status, QStringLiteral("offline"));
        QCOMPARE(user->isPlatformAdmin, false);
        // This flag defaults to true, unlike isPlatformAdmin, so it cannot rely on a
        // zero-initialised bool.
        QCOMPARE(user->allowDirectMessagesFromNonFriends, true);
    }

    void memberAndChannelDefaults()
    {
        const auto member = ServerMember::fromJson(parseJson(R"({"userId":"u1"})"));
        QVERIFY(member);
        QCOMPARE(member->mentionsEnabled, true);
        QCOMPARE(member->isBot, false);
        QCOMPARE(member->timedOutUntil, std::nullopt);
        QCOMPARE(member->roleIds, QStringList());

        const auto channel =
            Channel::fromJson(parseJson(R"({"id":"c1","serverId":"s1","name":"general"})"));
        QVERIFY(channel);
        // The JSON has no type field, so a channel without one counts as a text channel.
        QVERIFY(channel->isText());
        QCOMPARE(channel->categoryId, std::nullopt);
        QCOMPARE(channel->position, 0);

        const auto invite =
            Invite::fromJson(parseJson(R"({"id":"i","code":"abc","maxUses":null})"));
        QVERIFY(invite);
        QCOMPARE(invite->maxUses, std::nullopt);
    }

    void channelOwnPermissions_data()
    {
        QTest::addColumn<QString>("field");
        // The optional separates two cases: no value means the permissions are unknown, while an
        // empty list means they are known and there are none.
        QTest::addColumn<std::optional<QStringList>>("expected");

        QTest::newRow("absent") << QString() << std::optional<QStringList>();
        QTest::newRow("null") << R"(,"currentUserPermissions":null)"
                              << std::optional<QStringList>();
        // A value of the wrong type is read as unknown here, whereas a bad effectivePermissions
        // makes the whole channel fail, as a row in malformed_data shows.
        QTest::newRow("not a list")
            << R"(,"currentUserPermissions":"Administrator")" << std::optional<QStringList>();
        QTest::newRow("empty list")
            << R"(,"currentUserPermissions":[])" << std::optional<QStringList>(QStringList());
        QTest::newRow("list") << R"(,"currentUserPermissions":["ManageMessages"])"
                              << std::optional<QStringList>(
                                     QStringList{QStringLiteral("ManageMessages")});
    }

    void channelOwnPermissions()
    {
        QFETCH(QString, field);
        QFETCH(std::optional<QStringList>, expected);
        // The field text brings its own leading comma, so an empty one still leaves valid JSON.
        // The closing brace is added last.
        const QString json =
            QStringLiteral(R"({"id":"c1","serverId":"s1","name":"general")") + field + u'}';
        const auto channel = Channel::fromJson(parseJson(json.toUtf8().constData()));
        QVERIFY(channel);
        QCOMPARE(channel->currentUserPermissions, expected);

        // Unknown stays unknown on the way out, and a known list survives the round trip.
        const QJsonObject written = channel->toJson();
        QCOMPARE(written.contains(QStringLiteral("currentUserPermissions")), expected.has_value());
        // Both sides are optionals, so this also fails if the written form cannot be parsed again.
        QCOMPARE(Channel::fromJson(written), channel);
    }

    void voiceParticipantIgnoresRoomState()
    {
        // Snapshots say who is in a room; speaking and muting come from the media room only.
        const auto participant = VoiceParticipant::fromJson(
            parseJson(R"({"userId":"u1","displayName":"A","isSpeaking":true,"isMuted":true})"));
        QVERIFY(participant);
        QCOMPARE(participant->isSpeaking, false);
        QCOMPARE(participant->isMuted, false);
        QCOMPARE(participant->screenShareLabel, std::nullopt);
    }

    // An error has the form Record.field: reason, and each enclosing record puts its own path in
    // front, so a nested fault can be traced from the outside in.
    void malformed_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("errorPart");

        QTest::newRow("not an object") << "User"
                                       << R"(["u1"])"
                                       << "User: expected an object";
        QTest::newRow("missing id") << "User"
                                    << R"({"username":"a"})"
                                    << "User.id: missing";
        // For a required id, null is reported exactly like an absent field, while a value of
        // another type gets its own message in the next row.
        QTest::newRow("null id") << "User"
                                 << R"({"id":null})"
                                 << "User.id: missing";
        QTest::newRow("numeric id") << "User"
                                    << R"({"id":5})"
                                    << "User.id: expected text";
        // An empty id is no id, for a record's own id and for its references alike.
        QTest::newRow("empty id") << "User"
                                  << R"({"id":""})"
                                  << "User.id: empty id";
        QTest::newRow("empty reference") << "Message"
                                         << R"({"id":"m","channelId":""})"
                                         << "Message.channelId: empty id";
        QTest::newRow("empty nullable reference") << "NotificationItem"
                                                  << R"({"id":"n","conversationId":""})"
                                                  << "NotificationItem.conversationId: empty id";
        // The reply's own error, MessageReply.id: empty id, is kept whole and prefixed with the
        // field of the message that holds it.
        QTest::newRow("empty nested id") << "Message"
                                         << R"({"id":"m","replyTo":{"id":""}})"
                                         << "Message.replyTo: MessageReply.id: empty id";
        QTest::newRow("empty actor id") << "NotificationItem"
                                        << R"({"id":"n","actor":{"userId":""}})"
                                        << "actor.userId: empty id";
        // A number alone is not enough for a count: 2.5 is refused instead of being rounded, with
        // a different message from that for text.
        QTest::newRow("fractional count") << "Server"
                                          << R"({"id":"s","name":"n","memberCount":2.5})"
                                          << "Server.memberCount: expected a whole number";
        QTest::newRow("bool as text") << "User"
                                      << R"({"id":"u","isPlatformAdmin":"yes"})"
                                      << "User.isPlatformAdmin: expected a boolean";
        QTest::newRow("server without name") << "Server"
                                             << R"({"id":"s"})"
                                             << "Server.name";
        QTest::newRow("count as text") << "Server"
                                       << R"({"id":"s","name":"n","memberCount":"3"})"
                                       << "Server.memberCount: expected a number";
        QTest::newRow("permission not text")
            << "Channel"
            << R"({"id":"c","serverId":"s","name":"n","effectivePermissions":[1]})"
            << "Channel.effectivePermissions: expected a list of text";
        QTest::newRow("roles not a list") << "ServerMember"
                                          << R"({"userId":"u","roleIds":"r1"})"
                                          << "ServerMember.roleIds: expected a list";
        // Indexes in the path start at 0, so [1] is the second attachment, the one without an id.
        // The valid first one does not save the message.
        QTest::newRow("bad attachment")
            << "Message"
            << R"({"id":"m","attachments":[{"id":"a"},{"fileName":"x"}]})"
            << "Message.attachments[1]: MessageAttachment.id: missing";
        QTest::newRow("bad reply") << "Message"
                                   << R"({"id":"m","replyTo":{"id":3}})"
                                   << "Message.replyTo: MessageReply.id: expected text";
        // The fault lies three levels down, and the path names each level: the reaction's index,
        // its customEmoji field and the name missing there.
        QTest::newRow("bad nested emoji")
            << "Message"
            << R"({"id":"m","reactions":[{"key":"k","customEmoji":{"id":"e"}}]})"
            << "Message.reactions[0]: MessageReaction.customEmoji: CustomEmoji.name: missing";
        QTest::newRow("bad member") << "Conversation"
                                    << R"({"id":"c","members":[{"userId":"u"},7]})"
                                    << "Conversation.members[1]";
        QTest::newRow("request without user") << "FriendRequest"
                                              << R"({"friendshipId":"f"})"
                                              << "FriendRequest.user: missing";
        QTest::newRow("max uses as text") << "Invite"
                                          << R"({"id":"i","code":"c","maxUses":"5"})"
                                          << "Invite.maxUses: expected a number";
        QTest::newRow("actor not an object") << "NotificationItem"
                                             << R"({"id":"n","actor":"u"})"
                                             << "actor: expected an object";
        QTest::newRow("bad friend in overview")
            << "FriendsOverview"
            << R"({"friends":[{"userId":"u"},{"username":"x"}]})"
            << "FriendsOverview.friends[1]: Friend.userId: missing";
    }

    void malformed()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        QFETCH(QString, errorPart);
        QString error;
        QVERIFY(!parseAs(record, parseJson(json.toUtf8().constData()), &error));
        // Only a part has to match, so a row may leave out the start of the path or the end of the
        // reason.
        QVERIFY2(error.contains(errorPart), qPrintable(error));
    }

    void listFailsWhole()
    {
        QString error;
        const auto good = json::parseList<Role>(parseJson(R"([{"id":"a","name":"A"}])"), &error);
        QVERIFY(good);
        QCOMPARE(good->size(), 1);

        // The second entry lacks a name, so the whole list is refused, although the first and
        // third are valid. The error starts with that entry's index, [1].
        const auto bad = json::parseList<Role>(
            parseJson(R"([{"id":"a","name":"A"},{"id":"b"},{"id":"c","name":"C"}])"), &error);
        QVERIFY(!bad);
        QVERIFY2(error.startsWith(QStringLiteral("[1]: Role.name")), qPrintable(error));

        QVERIFY(!json::parseList<Role>(parseJson(R"({"id":"a"})"), &error));
        // The same string still held the previous error, so the exact comparison also shows that a
        // new failure replaces the old text instead of adding to it.
        QCOMPARE(error, QStringLiteral("expected a list"));
    }

    void messageRoundTrip()
    {
        const auto message = Message::fromJson(parseJson(fullMessageJson));
        QVERIFY(message);
        // 5000000000 is above 4294967295, the largest unsigned 32-bit value, so the size has to be
        // kept in 64 bits on the whole way from the JSON.
        QCOMPARE(message->attachments.at(0).sizeBytes, Q_INT64_C(5000000000));
        QCOMPARE(message->replyTo->isDeleted, true);
        // The fixture has no authorAvatarUrl in the reply, so an absent field reads as no value,
        // just as a null one does.
        QCOMPARE(message->replyTo->authorAvatarUrl, std::nullopt);
        QCOMPARE(message->reactions.at(0).customEmoji->name, QStringLiteral("party"));
        QCOMPARE(message->linkPreview->siteName, std::nullopt);

        const QJsonObject written = message->toJson();
        // An unset pinnedAt is written as an explicit null, but an unset conversationId is left
        // out entirely.
        QCOMPARE(written.value(QStringLiteral("pinnedAt")), QJsonValue(QJsonValue::Null));
        QVERIFY(!written.contains(QStringLiteral("conversationId")));
        QCOMPARE(Message::fromJson(written), message);

        Message inConversation = *message;
        // Turns the channel message into a conversation message. The emptied channelId has to be
        // left out when writing, because fromJson refuses an empty id and the round trip below
        // would then fail.
        inConversation.channelId.clear();
        inConversation.conversationId = QStringLiteral("d1");
        QVERIFY(!inConversation.toJson().contains(QStringLiteral("channelId")));
        QCOMPARE(Message::fromJson(inConversation.toJson()), inConversation);
    }

    void notificationNormalised_data()
    {
        QTest::addColumn<QString>("serviceType");
        QTest::addColumn<QString>("kind");
        // Several service types may share one kind: this one and role_tagged both become
        // channelTag.
        QTest::newRow("user tag") << "user_tagged"
                                  << "channelTag";
        QTest::newRow("role tag") << "role_tagged"
                                  << "channelTag";
        QTest::newRow("reply") << "reply_received"
                               << "reply";
        QTest::newRow("conv reaction") << "conversation_message_reacted"
                                       << "reaction";
        QTest::newRow("request") << "friend_request_received"
                                 << "friendRequest";
        QTest::newRow("accepted") << "friend_request_accepted"
                                  << "friendAccepted";
        QTest::newRow("member added") << "conversation_member_added"
                                      << "conversation";
        QTest::newRow("voice ping") << "conversation_voice_ping"
                                    << "conversationVoicePing";
        // A type that is not recognised is no error; it falls back to system, so the notification
        // can still be read.
        QTest::newRow("unknown") << "server_boosted"
                                 << "system";
        QTest::newRow("absent") << ""
                                << "system";
    }

    void notificationNormalised()
    {
        QFETCH(QString, serviceType);
        QFETCH(QString, kind);
        QJsonObject wire{{QStringLiteral("id"), QStringLiteral("n1")},
                         {QStringLiteral("body"), QStringLiteral("hello")},
                         {QStringLiteral("actor"),
                          QJsonObject{{QStringLiteral("userId"), QStringLiteral("u1")},
                                      {QStringLiteral("displayName"), QStringLiteral("Ada")}}}};
        // The row with an empty type leaves the field out, so it tests an absent type and not an
        // empty one.
        if (!serviceType.isEmpty())
            wire.insert(QStringLiteral("type"), serviceType);

        const auto item = NotificationItem::fromJson(wire);
        QVERIFY(item);
        QCOMPARE(item->type, kind);
        // The service's own type is kept next to the kind, since the kind alone cannot tell
        // user_tagged from role_tagged or say which unknown type arrived.
        QCOMPARE(item->rawType, serviceType);
        // The record is flatter than the wire form: body is read into preview, and the nested
        // actor's userId into actorId.
        QCOMPARE(item->preview, QStringLiteral("hello"));
        QCOMPARE(item->actorId, QStringLiteral("u1"));
        QCOMPARE(item->actorAvatarUrl, std::nullopt);
        QCOMPARE(item->isRead, false);
        // The stored form reads back as the same item.
        QCOMPARE(NotificationItem::fromJson(item->toJson()), item);
    }

    void userMerge()
    {
        const User user = *User::fromJson(parseJson(R"({"id":"u1","displayName":"Ada"})"));
        // Only the fields in the given object are replaced: displayName keeps its value while
        // avatarUrl, unset before, is filled in.
        const auto merged =
            user.merged(QJsonObject{{QStringLiteral("avatarUrl"), QStringLiteral("a.png")}});
        QVERIFY(merged);
        QCOMPARE(merged->displayName, QStringLiteral("Ada"));
        QCOMPARE(merged->avatarUrl, QStringLiteral("a.png"));
        // A merge is checked like a parse, so a numeric id yields no record instead of one that is
        // partly updated.
        QVERIFY(!user.merged(QJsonObject{{QStringLiteral("id"), 3}}));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
