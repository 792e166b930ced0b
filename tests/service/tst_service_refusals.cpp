// What a plain member may not do to another member, to a channel hidden from them, to the
// channel tree or to the server's emoji: each request is refused, and afterwards every stored row
// is as it was and no event went out.

#include "service/api/ServerRoutes.h"
#include "tests/service/ServiceFixture.h"

#include <QSqlRecord>

using namespace corvane::service;
using namespace corvane::service::testing;
using namespace Qt::StringLiterals;

namespace {

// An owner, and two plain members: ann, from whom one text channel is hidden by a member
// overwrite, and ben, who sees it. Each channel holds a message of ben's.
struct Community
{
    // The steps depend on each other: tokens come before any call, the server before its members
    // and channels, and the overwrite before the messages. Calls go through the API where it can
    // produce the state, and straight to the database where an upload would be needed.
    explicit Community(ServiceFixture &fixture)
        : fixture(fixture)
    {
        const QJsonObject ownerSession = fixture.registerUser(u"owner"_s);
        const QJsonObject annSession = fixture.registerUser(u"ann"_s);
        const QJsonObject benSession = fixture.registerUser(u"ben"_s);
        // Keyed by name so that a test row can say who is allowed by plain text, as in its
        // allowedTo column.
        tokens = {{u"owner"_s, tokenOf(ownerSession)},
                  {u"ann"_s, tokenOf(annSession)},
                  {u"ben"_s, tokenOf(benSession)}};
        annId = idOf(annSession);
        benId = idOf(benSession);
        serverId = fixture
                       .call("POST", u"/servers"_s, QJsonObject{{u"name"_s, u"Guild"_s}},
                             tokens[u"owner"_s])
                       .object()
                       .value(u"id"_s)
                       .toString();
        // Members are put in directly through the context, which spares the setup an invitation or
        // join request.
        ApiContext &ctx = fixture.service->context();
        addMember(ctx, serverId, annId);
        addMember(ctx, serverId, benId);
        for (const QJsonValue &channel : fixture
                                             .call("GET", u"/servers/%1/channels"_s.arg(serverId),
                                                   QByteArray(), tokens[u"owner"_s])
                                             .array()) {
            // The conditional yields a reference to one of two members, so a text channel's id
            // lands in textChannel and that of any other type in voiceChannel. This must run
            // before the staff channel is created, or that second text channel could take the
            // place of the first.
            const QJsonObject object = channel.toObject();
            (object.value(u"type"_s).toString() == u"text"_s ? textChannel : voiceChannel) =
                object.value(u"id"_s).toString();
        }
        hiddenChannel = fixture
                            .call("POST", u"/servers/%1/channels"_s.arg(serverId),
                                  QJsonObject{{u"name"_s, u"staff"_s}, {u"type"_s, u"text"_s}},
                                  tokens[u"owner"_s])
                            .object()
                            .value(u"id"_s)
                            .toString();
        categoryId = fixture
                         .call("POST", u"/servers/%1/channels/categories"_s.arg(serverId),
                               QJsonObject{{u"name"_s, u"Rooms"_s}}, tokens[u"owner"_s])
                         .object()
                         .value(u"id"_s)
                         .toString();
        // Denies ViewChannel to ann alone. Ben has no such overwrite, so he can still post in the
        // channel below and serve as the allowed caller for the hidden rows.
        const QJsonObject hideFromAnn{
            {u"overrides"_s,
             QJsonArray{QJsonObject{{u"targetType"_s, u"Member"_s},
                                    {u"targetUserId"_s, annId},
                                    {u"denyPermissions"_s, QJsonArray{u"ViewChannel"_s}}}}}};
        // The status is kept for the test to check: had this request failed, ann would see the
        // channel and the 404 rows would fail for a misleading reason.
        overwriteStatus =
            fixture
                .call("PUT", u"/servers/%1/channels/%2/permissions"_s.arg(serverId, hiddenChannel),
                      hideFromAnn, tokens[u"owner"_s])
                .status;
        benMessage = postAsBen(textChannel, u"hello there"_s);
        // The text is one the test later searches for in the refusals, so it must stay the same as
        // the string used there.
        hiddenMessage = postAsBen(hiddenChannel, u"secret plans"_s);
        // Rows a real upload would leave: an attachment on the hidden message, a server emoji.
        attachmentId = ApiContext::newId();
        // The row points at the hidden message, which lets the access-url request succeed for ben
        // and makes ann's 404 a matter of the channel, not of a missing attachment.
        ctx.db.exec(u"INSERT INTO attachments (id, message_id, object_key, file_name, url, "
                    "content_type, size_bytes, is_image) VALUES (?, ?, 'k', 'plans.txt', "
                    "'http://127.0.0.1/objects/k', 'text/plain', 5, 0)"_s,
                    {attachmentId, hiddenMessage});
        emojiId = ApiContext::newId();
        // Gives the rename and delete rows a real emoji in the server, so the owner's follow-up
        // request has something to act on.
        ctx.db.exec(u"INSERT INTO emojis (id, server_id, name, image_url, is_animated) "
                    "VALUES (?, ?, 'wave', 'http://127.0.0.1/objects/e', 0)"_s,
                    {emojiId, serverId});
        // Leaves one reaction of ben's on the visible message, the target of the rows that remove
        // a single reaction or clear them all.
        fixture.call("PUT", u"/channels/%1/messages/%2/reactions/me"_s.arg(textChannel, benMessage),
                     QJsonObject{{u"unicodeEmoji"_s, u"\u2764"_s}}, tokens[u"ben"_s]);
        // Puts ben into the voice channel, so that moving him is a meaningful request and the
        // voice state compared by the test is not empty.
        voiceStatus = fixture
                          .call("POST", u"/channels/%1/voice/join"_s.arg(voiceChannel),
                                QByteArray("{}"), tokens[u"ben"_s])
                          .status;
    }

    // Relies on ben's token and on the channel already existing. A refused post has no id in its
    // reply and so gives an empty string, which the test checks for before going on.
    QString postAsBen(const QString &channelId, const QString &content)
    {
        return fixture
            .call("POST", u"/channels/%1/messages"_s.arg(channelId),
                  QJsonObject{{u"content"_s, content}}, tokens[u"ben"_s])
            .object()
            .value(u"id"_s)
            .toString();
    }

    // Works on its own copy of the text and is used for paths and bodies alike. The braces are
    // part of each placeholder, so {c} does not match inside {cat}, nor {e} inside {ben}, and the
    // order of the replacements does not matter for them.
    QString expand(QString text) const
    {
        return text.replace(u"{s}"_s, serverId)
            .replace(u"{c}"_s, textChannel)
            .replace(u"{h}"_s, hiddenChannel)
            .replace(u"{v}"_s, voiceChannel)
            .replace(u"{bm}"_s, benMessage)
            .replace(u"{hm}"_s, hiddenMessage)
            .replace(u"{att}"_s, attachmentId)
            .replace(u"{e}"_s, emojiId)
            .replace(u"{ben}"_s, benId)
            .replace(u"{cat}"_s, categoryId);
    }

    // Held by reference, so the fixture must be declared before the Community and outlive it.
    ServiceFixture &fixture;
    QHash<QString, QString> tokens;
    QString annId, benId, serverId, textChannel, voiceChannel, hiddenChannel;
    QString benMessage, hiddenMessage, attachmentId, emojiId, categoryId;
    int overwriteStatus = 0;
    int voiceStatus = 0;
};

// Every stored row, table by table, in a stable order.
QStringList storedRows(ApiContext &ctx)
{
    QStringList rows;
    // The table names come from the database itself, so a table added to the schema later is
    // covered without a change here. SQLite's own bookkeeping tables are left out.
    const auto tables = ctx.db.all(
        u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_s);
    for (const QSqlRecord &table : tables) {
        const QString name = table.value(0).toString();
        for (const QSqlRecord &row : ctx.db.all(u"SELECT * FROM \"%1\""_s.arg(name))) {
            // The table name leads each line, so rows with equal values in two tables stay
            // distinct, as in "emojis|<id>|<server>|wave|...".
            QStringList values{name};
            for (int i = 0; i < row.count(); ++i)
                values.append(row.value(i).toString());
            rows.append(values.join(u'|'));
        }
    }
    // SELECT without ORDER BY promises no order, so the lines are sorted; otherwise two readings
    // of the same data could differ.
    rows.sort();
    return rows;
}

} // namespace

class TestServiceRefusals : public QObject
{
    Q_OBJECT

private slots:
    void plainMemberIsRefused_data();
    void plainMemberIsRefused();
};

// Each row is a request that ann sends and that must fail with the given status. Placeholders in
// path and body are filled in by Community::expand once the ids exist.
void TestServiceRefusals::plainMemberIsRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Who may make the same request, proving the row reaches a real route; empty for requests
    // that need an upload nobody made.
    QTest::addColumn<QString>("allowedTo");

    // A hidden channel looks absent: nothing in it can be read, written or uploaded to.
    const QByteArray none;
    // The status is 404 throughout this group, not 403, because a 403 would tell ann that the
    // channel exists. Ben sends the same request to show that the address is right.
    QTest::newRow("read hidden messages")
        << QByteArray("GET") << u"/channels/{h}/messages"_s << none << 404 << u"ben"_s;
    QTest::newRow("read around a hidden message")
        << QByteArray("GET") << u"/channels/{h}/messages/{hm}/context"_s << none << 404 << u"ben"_s;
    QTest::newRow("search a hidden channel")
        << QByteArray("GET") << u"/channels/{h}/messages/search?q=secret"_s << none << 404
        << u"ben"_s;
    QTest::newRow("hidden pins") << QByteArray("GET") << u"/channels/{h}/pins"_s << none << 404
                                 << u"ben"_s;
    QTest::newRow("hidden attachment address")
        << QByteArray("GET") << u"/channels/{h}/messages/{hm}/attachments/{att}/access-url"_s
        << none << 404 << u"ben"_s;
    // The query value is the percent-encoded UTF-8 form of U+2764, the heart. The hidden message
    // has no such reaction, yet ben's request must still succeed.
    QTest::newRow("hidden reaction details")
        << QByteArray("GET")
        << u"/channels/{h}/messages/{hm}/reactions/details?unicodeEmoji=%E2%9D%A4"_s << none << 404
        << u"ben"_s;
    QTest::newRow("post to a hidden channel")
        << QByteArray("POST") << u"/channels/{h}/messages"_s
        << QByteArray(R"({"content":"let me in"})") << 404 << u"ben"_s;
    QTest::newRow("upload to a hidden channel")
        << QByteArray("POST") << u"/channels/{h}/messages/attachments/upload-session"_s
        << QByteArray(R"({"fileName":"a.txt","contentType":"text/plain","size":5})") << 404
        << u"ben"_s;
    QTest::newRow("react in a hidden channel")
        << QByteArray("PUT") << u"/channels/{h}/messages/{hm}/reactions/me"_s
        << QByteArray(R"({"unicodeEmoji":"x"})") << 404 << u"ben"_s;
    // The body holds a placeholder too, so ann names a real message of the hidden channel and the
    // refusal cannot be put down to an unknown id.
    QTest::newRow("mark a hidden channel read")
        << QByteArray("PUT") << u"/channels/{h}/read-state"_s
        << QByteArray(R"({"lastReadMessageId":"{hm}"})") << 404 << u"ben"_s;
    QTest::newRow("slash command in a hidden channel")
        << QByteArray("POST") << u"/channels/{h}/interactions/commands"_s
        << QByteArray(R"({"commandId":"builtin.shrug","rawInput":"/shrug"})") << 404 << u"ben"_s;

    // Another member's message.
    QTest::newRow("delete another's message")
        << QByteArray("DELETE") << u"/channels/{c}/messages/{bm}"_s << none << 403 << u"owner"_s;
    // Editing belongs to the author, so the allowed caller is ben, while the rows around it that
    // delete or tidy up name the owner.
    QTest::newRow("edit another's message")
        << QByteArray("PATCH") << u"/channels/{c}/messages/{bm}"_s
        << QByteArray(R"({"content":"mine now"})") << 403 << u"ben"_s;
    QTest::newRow("remove another's reaction")
        << QByteArray("DELETE") << u"/channels/{c}/messages/{bm}/reactions/users/{ben}"_s
        << QByteArray(R"({"unicodeEmoji":"❤"})") << 403 << u"owner"_s;
    QTest::newRow("clear the reactions")
        << QByteArray("DELETE") << u"/channels/{c}/messages/{bm}/reactions"_s << none << 403
        << u"owner"_s;
    // Setup pins nothing, so the owner's request also shows that taking down a pin that isn't
    // there counts as success.
    QTest::newRow("unpin") << QByteArray("DELETE") << u"/channels/{c}/messages/{bm}/pin"_s << none
                           << 403 << u"owner"_s;
    QTest::newRow("pin another's message")
        << QByteArray("PUT") << u"/channels/{c}/messages/{bm}/pin"_s << none << 403 << u"owner"_s;

    // Moderation of one plain member by another.
    QTest::newRow("kick") << QByteArray("DELETE") << u"/servers/{s}/members/{ben}"_s << none << 403
                          << u"owner"_s;
    QTest::newRow("ban") << QByteArray("PUT") << u"/servers/{s}/members/{ben}/ban"_s
                         << QByteArray(R"({"reason":"no"})") << 403 << u"owner"_s;
    QTest::newRow("mute") << QByteArray("PUT") << u"/servers/{s}/members/{ben}/mute"_s
                          << QByteArray(R"({"isMuted":true})") << 403 << u"owner"_s;
    QTest::newRow("time out") << QByteArray("PUT") << u"/servers/{s}/members/{ben}/timeout"_s
                              << QByteArray(R"({"durationMinutes":10})") << 403 << u"owner"_s;
    // The target is the voice channel ben is already in, so the owner's request is valid without a
    // second voice channel.
    QTest::newRow("move in voice")
        << QByteArray("PUT") << u"/servers/{s}/members/{ben}/voice-channel"_s
        << QByteArray(R"({"channelId":"{v}"})") << 403 << u"owner"_s;
    // An empty list is a valid request that takes all assigned roles away; ann is refused even
    // though ben has none assigned here.
    QTest::newRow("change roles") << QByteArray("PUT") << u"/servers/{s}/members/{ben}/roles"_s
                                  << QByteArray(R"({"roleIds":[]})") << 403 << u"owner"_s;

    // Shaping the channel tree.
    QTest::newRow("create channel")
        << QByteArray("POST") << u"/servers/{s}/channels"_s
        << QByteArray(R"({"name":"mine","type":"text","categoryId":"{cat}"})") << 403 << u"owner"_s;
    QTest::newRow("rename channel")
        << QByteArray("PATCH") << u"/servers/{s}/channels/{c}"_s
        << QByteArray(R"({"name":"renamed","topic":"t"})") << 403 << u"owner"_s;
    QTest::newRow("delete channel")
        << QByteArray("DELETE") << u"/servers/{s}/channels/{c}"_s << none << 403 << u"owner"_s;
    QTest::newRow("create category") << QByteArray("POST") << u"/servers/{s}/channels/categories"_s
                                     << QByteArray(R"({"name":"mine"})") << 403 << u"owner"_s;
    QTest::newRow("rename category")
        << QByteArray("PATCH") << u"/servers/{s}/channels/categories/{cat}"_s
        << QByteArray(R"({"name":"renamed"})") << 403 << u"owner"_s;
    QTest::newRow("delete category")
        << QByteArray("DELETE") << u"/servers/{s}/channels/categories/{cat}"_s << none << 403
        << u"owner"_s;
    // The two raw literals are joined by the compiler into one JSON object, with the comma at the
    // end of the first. The layout is well formed and names existing ids, so only the missing
    // permission can refuse it.
    QTest::newRow("save the layout")
        << QByteArray("PUT") << u"/servers/{s}/channels/layout"_s
        << QByteArray(R"({"categories":[{"id":"{cat}","position":0}],)"
                      R"("channels":[{"id":"{c}","categoryId":"{cat}","position":0}]})")
        << 403 << u"owner"_s;

    // Custom emoji management.
    QTest::newRow("emoji upload")
        << QByteArray("POST") << u"/servers/{s}/emojis/upload-session"_s
        << QByteArray(R"({"fileName":"e.png","contentType":"image/png","size":5})") << 403
        << u"owner"_s;
    // No object was uploaded under this key, so even the owner could not complete the request and
    // the last column stays empty. The 403 shows that ann's permission is judged before the upload
    // is looked for.
    QTest::newRow("emoji create") << QByteArray("POST") << u"/servers/{s}/emojis"_s
                                  << QByteArray(R"({"name":"party","objectKey":"emojis/x"})") << 403
                                  << QString();
    QTest::newRow("emoji rename") << QByteArray("PATCH") << u"/servers/{s}/emojis/{e}"_s
                                  << QByteArray(R"({"name":"renamed"})") << 403 << u"owner"_s;
    QTest::newRow("emoji delete") << QByteArray("DELETE") << u"/servers/{s}/emojis/{e}"_s << none
                                  << 403 << u"owner"_s;
}

// Runs in three stages: build the community and record its state, send the request as ann and
// compare, then send the same request as someone allowed. The last stage changes data, so it has
// to come after the comparisons.
void TestServiceRefusals::plainMemberIsRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, allowedTo);
    ServiceFixture fixture;
    QVERIFY(fixture.started);
    Community community(fixture);
    // These checks make sure the setup did what the rows assume, namely that the channel is
    // hidden, ben is in voice and both messages exist.
    QCOMPARE(community.overwriteStatus, 204);
    QCOMPARE(community.voiceStatus, 200);
    QVERIFY(!community.benMessage.isEmpty() && !community.hiddenMessage.isEmpty());
    path = community.expand(path);
    // The body goes through QString and back as UTF-8, which keeps the heart in the reaction row
    // intact.
    body = community.expand(QString::fromUtf8(body)).toUtf8();

    ApiContext &ctx = fixture.service->context();
    const QStringList before = storedRows(ctx);
    // Voice membership is held in the context, so it is copied and compared separately from the
    // stored rows.
    const auto voiceBefore = ctx.voiceRooms;
    // Setup's own posts and changes raise events; they are dropped so that the list must be empty
    // after a refusal.
    fixture.events.events.clear();

    const Reply refused = fixture.call(method, path, body, community.tokens[u"ann"_s]);
    QCOMPARE(refused.status, status);
    QVERIFY2(!refused.code().isEmpty(), refused.raw.constData());
    // A refusal must not give away what it protects, neither the hidden message's id nor its text.
    // The raw reply is searched, so any field counts, and it is printed on failure.
    QVERIFY2(!refused.raw.contains(community.hiddenMessage.toUtf8()) &&
                 !refused.raw.contains("secret plans"),
             refused.raw.constData());
    QCOMPARE(storedRows(ctx), before);
    QCOMPARE(ctx.voiceRooms, voiceBefore);
    QVERIFY(fixture.events.events.isEmpty());

    if (!allowedTo.isEmpty()) {
        // Uses the very same method, path and body under another token, so the caller is the one
        // difference. Without this, a mistyped path could pass as a correct 404.
        const Reply allowed = fixture.call(method, path, body, community.tokens[allowedTo]);
        QVERIFY2(allowed.status < 300, allowed.raw.constData());
    }
}

QTEST_GUILESS_MAIN(TestServiceRefusals)
#include "tst_service_refusals.moc"
