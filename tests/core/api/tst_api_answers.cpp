/*
 * Runs operations of the REST catalogue against a scripted local server and checks both
 * directions: the request target that goes out, and the record or error that comes back. Each test
 * body builds its own CatalogueFixture, queues replies on its server, starts a call through the
 * fixture's api and waits for the future in await(). Replies are used up in order, so the enqueue
 * calls must stand in the same order as the calls they answer. The tests for parallel reads and
 * for cancelling queue held replies instead and watch the server's counters before they go on. The
 * malformed-answer table hides the different result types behind Probe, so one test body serves
 * them all.
 */
#include "tests/core/api/CatalogueFixture.h"

using namespace corvane;
using namespace corvane::api;
using namespace corvane::test;
using namespace Qt::StringLiterals;

// Runs an operation and gives its outcome as (ok, error) for the malformed-answer table.
struct Outcome
{
    // outcomeOf() fills this struct by position as {true, ok, {}}. The first two members are both
    // bool, so swapping them would still compile and give wrong outcomes.
    bool finished = false;
    bool ok = false;
    // Stays default-constructed when ok is true.
    ApiError error;
};
using Probe = std::function<QFuture<Outcome>(Catalogue &)>;
// Lets a function be a column of a test table, which stores its cells through Qt's meta-type
// system. The macro specialises a Qt template and therefore has to stay at global scope, outside
// the anonymous namespace below.
Q_DECLARE_METATYPE(Probe)
// Starts a call and hands back its future (the same state, without its value type).
using Request = std::function<QFuture<void>(Catalogue &)>;
// Like Probe, this has to be known to the meta-type system before addColumn<Request>() can use it
// as a column type.
Q_DECLARE_METATYPE(Request)

namespace {

// Drops the value type T from a call's result and keeps just success and error, so that calls
// returning servers, pages or tokens all end up as the same QFuture<Outcome>.
template<typename T>
QFuture<Outcome> outcomeOf(QFuture<ApiResult<T>> future)
{
    // then() attaches the conversion without waiting. The returned future finishes after the call
    // itself has finished, so await() can wait on it as on the original.
    return future.then([](const ApiResult<T> &result) {
        Outcome outcome{true, result.ok(), {}};
        // error() is read on a failed result alone, since a successful one has no error to give.
        if (!result.ok()) {
            outcome.error = result.error();
        }
        return outcome;
    });
}

// Turns a lambda that starts a catalogue call into a Probe. It takes the lambda as a template
// parameter so that outcomeOf() can deduce T from the future the lambda returns.
template<typename Call>
Probe probe(Call call)
{
    // The callable is captured by copy because the Probe is stored in the test table and runs
    // after the _data function and its locals are gone.
    return [call](Catalogue &c) {
        return outcomeOf(call(c));
    };
}

// Gives the finished result of a future, and is the one place where the tests wait for a value. It
// returns T, so it cannot use QVERIFY, which leaves the function with a plain return.
template<typename T>
T await(QFuture<T> future)
{
    // result() blocks without running the event loop, so asking an unfinished network call for it
    // could hang the test. qFatal ends the whole test program here, not just the current row.
    if (!finishes(future)) {
        qFatal("operation did not finish");
    }
    return future.result();
}

// A complete user object that is spliced into larger answers. The call sites wrap it in QByteArray
// because two plain character pointers cannot be joined with +.
const char *userJson = R"({"id":"u1","username":"ada","displayName":"Ada","email":"a@x.org"})";
// A message that parses, shared by the page, context and pin tests, which rely on its id m1 and
// content "hi". The line break inside the raw string falls between two members, where JSON allows
// white space.
const char *messageJson = R"({"id":"m1","channelId":"c1","authorId":"u1","content":"hi",
                             "createdAt":"2026-01-01T00:00:00.000Z"})";

} // namespace

// Qt Test runs each private slot as a test, and calls the slot with the _data suffix first to
// build the rows for its namesake. The class holds no state: the fixture lives in the test body,
// so each row starts with a fresh server and an empty script.
class ApiAnswersTest : public QObject
{
    Q_OBJECT

private slots:
    void pathSegmentsOnTheWire_data();
    void pathSegmentsOnTheWire();
    void unusablePathParameterSendsNothing_data();
    void unusablePathParameterSendsNothing();
    void malformedAnswers_data();
    void malformedAnswers();
    void serviceErrorReachesCaller();
    void sessionAnswer();
    void messagePageAndContext();
    void uploadSessionAndInvitePreview();
    void voiceJoinDefaults();
    void pinAnswers();
    void smallAnswers();
    void searchLeavesMissingExcerptToTheView();
    void pinsInObjectForm();
    void unreadCountLeniency();
    void centerRunsInParallel();
    void centerFailsAsAWhole();
    void cancelledCallAbortsItsRequests_data();
    void cancelledCallAbortsItsRequests();
};

// Each row gives an invite code and the exact target expected on the request line. Whatever the
// code contains, it has to stay one path segment between "invites/" and "/join".
void ApiAnswersTest::pathSegmentsOnTheWire_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("target");

    // The dots stay as they are; encoding the slash is enough, because "..%2Fx" is one ordinary
    // segment and not a step up followed by "x".
    QTest::newRow("dot dot slash") << u"../x"_s << QByteArray("/api/invites/..%2Fx/join");
    QTest::newRow("slash") << u"a/b"_s << QByteArray("/api/invites/a%2Fb/join");
    QTest::newRow("space") << u"a b"_s << QByteArray("/api/invites/a%20b/join");
    // One character, two UTF-8 bytes (C3 BC), so two escapes.
    QTest::newRow("umlaut") << u"ü"_s << QByteArray("/api/invites/%C3%BC/join");
    QTest::newRow("query and fragment") << u"?x#y"_s << QByteArray("/api/invites/%3Fx%23y/join");
    // The percent sign itself is encoded, so a server that decodes once gets the text "%2F" back.
    // Passing it through unchanged would turn it into a slash on the other side.
    QTest::newRow("percent") << u"%2F"_s << QByteArray("/api/invites/%252F/join");
    QTest::newRow("backslash") << u"a\\b"_s << QByteArray("/api/invites/a%5Cb/join");
    // Two dots inside a longer value are harmless. The refusal tested further down concerns a
    // value that is exactly "." or "..".
    QTest::newRow("dots inside") << u"a..b"_s << QByteArray("/api/invites/a..b/join");
}

void ApiAnswersTest::pathSegmentsOnTheWire()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, target);
    CatalogueFixture fixture;
    // A 404 is enough here, as the test is about the request. A successful join would need a full
    // Server body to parse.
    fixture.server.enqueueJson(404, R"({"code":"invites.not_found"})");
    const ApiResult<Server> result = await(fixture.api.inviteApi.join(code));
    // Shows that the scripted answer travelled back through the same call before the recorded
    // target is compared.
    QCOMPARE(result.error().code, u"invites.not_found"_s);
    QCOMPARE(fixture.server.requests().size(), 1);
    QCOMPARE(fixture.server.requests().at(0).target, target);
}

// Values that percent-encoding cannot rescue. "." and ".." have a special meaning as whole
// segments, and "%2E" counts as the same character as a dot. An empty value would leave no segment
// at all.
void ApiAnswersTest::unusablePathParameterSendsNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("dot dot") << u".."_s;
}

// The bad value is the second parameter, after a good server id, so checking the first parameter
// alone would not pass. No reply is queued because no request is expected.
void ApiAnswersTest::unusablePathParameterSendsNothing()
{
    QFETCH(QString, id);
    CatalogueFixture fixture;
    const ApiStatus result = await(fixture.api.serverApi.kickMember(u"s1"_s, id));
    QVERIFY(!result.ok());
    // Status 0 tells a call refused before sending from one that failed on an answer:
    // malformedAnswers() expects the answer's own status, 200.
    QCOMPARE(result.error().status, 0);
    QVERIFY(!result.error().message.isEmpty());
    // A sent request would have been answered by the server, which records it first.
    QCOMPARE(fixture.server.requests().size(), 0);
}

// Each row pairs an operation with a body sent under status 200 and wrong in one respect, plus a
// piece of text that the error has to contain. Keep the rest of a body valid when adding a row, or
// the call may fail for another reason than the one named.
void ApiAnswersTest::malformedAnswers_data()
{
    QTest::addColumn<Probe>("operation");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("mentions"); // a word the error message must carry

    // probe() returns a Probe, not a bare lambda, and that matters here: the type streamed into a
    // row has to match the column's type exactly.
    auto login = probe([](Catalogue &c) { return c.authApi.login(u"a"_s, u"b"_s); });
    // No particular word is asked for in this row: an empty piece of text is contained in any
    // message, so the check comes down to failure with status 200.
    QTest::newRow("not JSON") << login << QByteArray("<html>oops</html>") << QString();
    QTest::newRow("session: no refresh token")
        << login << QByteArray(R"({"accessToken":"a","user":)" + QByteArray(userJson) + "}")
        << u"refreshToken"_s;
    QTest::newRow("session: token of wrong type")
        << login
        << QByteArray(R"({"accessToken":1,"refreshToken":"r","user":)" + QByteArray(userJson) + "}")
        << u"accessToken"_s;
    QTest::newRow("session: user without id")
        << login << QByteArray(R"({"accessToken":"a","refreshToken":"r","user":{"username":"x"}})")
        << u"user"_s;
    QTest::newRow("session: list") << login << QByteArray("[]") << u"object"_s;

    auto servers = probe([](Catalogue &c) { return c.serverApi.getAll(); });
    // The mirror image of the row before: a list is refused where an object belongs, and an object
    // where a list belongs.
    QTest::newRow("server list: object") << servers << QByteArray("{}") << u"list"_s;
    // The first element is complete and the second has no id. The error has to carry the
    // zero-based index, "[1]", and one bad element fails the whole list.
    QTest::newRow("server list: bad element")
        << servers << QByteArray(R"([{"id":"s1","name":"A"},{"name":"B"}])") << u"[1]"_s;
    auto server = probe([](Catalogue &c) { return c.serverApi.getServer(u"s1"_s); });
    QTest::newRow("server: list") << server << QByteArray("[]") << u"Server"_s;
    // An empty body is malformed for an operation that must return a record. Pinning, tested in
    // pinAnswers(), accepts the same empty body as success.
    QTest::newRow("server: null body") << server << QByteArray() << u"Server"_s;

    auto upload = probe([](Catalogue &c) {
        return c.userApi.createAvatarUploadSession({u"a"_s, u"image/png"_s, 1});
    });
    QTest::newRow("upload: no objectKey")
        << upload << QByteArray(R"({"uploadUrl":"http://s","fields":{}})") << u"objectKey"_s;
    // The problem is named by its path inside the answer, "fields.a", not just by the outer
    // member.
    QTest::newRow("upload: field not text")
        << upload << QByteArray(R"({"uploadUrl":"http://s","objectKey":"k","fields":{"a":1}})")
        << u"fields.a"_s;
    QTest::newRow("upload: fields not object")
        << upload << QByteArray(R"({"uploadUrl":"http://s","objectKey":"k","fields":[]})")
        << u"fields"_s;

    auto page = probe([](Catalogue &c) { return c.messageApi.getMessages(u"c1"_s); });
    QTest::newRow("page: no messages")
        << page << QByteArray(R"({"hasMore":true})") << u"messages"_s;
    // Here the error lies inside an element of a list that is itself well formed, so the page
    // parser has to pass on what the message parser found.
    QTest::newRow("page: message without id")
        << page << QByteArray(R"({"messages":[{"content":"x"}],"hasMore":false})") << u"id"_s;
    QTest::newRow("page: hasMore text")
        << page << QByteArray(R"({"messages":[],"hasMore":"yes"})") << u"hasMore"_s;
    auto context =
        probe([](Catalogue &c) { return c.messageApi.getMessageContext(u"c"_s, u"m"_s); });
    QTest::newRow("context: no messageId")
        << context << QByteArray(R"({"messages":[],"hasOlder":false})") << u"messageId"_s;

    auto directory = probe([](Catalogue &c) { return c.serverApi.getMemberDirectoryPage(u"s"_s); });
    QTest::newRow("directory: members not list")
        << directory << QByteArray(R"({"members":{},"nextCursor":null})") << u"members"_s;
    auto friends = probe([](Catalogue &c) { return c.friendsApi.getOverview(); });
    QTest::newRow("friends: friends not list")
        << friends << QByteArray(R"({"friends":"x"})") << u"friends"_s;
    // A count sent as text is an error for the read state of a channel. getUnreadCount() is more
    // lenient and turns the same mistake into 0, see unreadCountLeniency().
    auto readState = probe([](Catalogue &c) { return c.messageApi.getReadState(u"c1"_s); });
    QTest::newRow("read state: count text")
        << readState << QByteArray(R"({"channelId":"c1","unreadCount":"3"})") << u"unreadCount"_s;
    auto voice = probe([](Catalogue &c) { return c.channelVoice.join(u"v1"_s); });
    QTest::newRow("voice: no token") << voice << QByteArray(R"({"url":"wss://m"})") << u"token"_s;
    QTest::newRow("voice: participants not list")
        << voice << QByteArray(R"({"url":"wss://m","token":"t","participants":7})")
        << u"participants"_s;
    auto invite = probe([](Catalogue &c) { return c.inviteApi.get(u"abc"_s); });
    QTest::newRow("invite preview: count text")
        << invite << QByteArray(R"({"serverId":"s","serverName":"S","memberCount":"9"})")
        << u"memberCount"_s;
    // 1.5 is a JSON number, so a check of the type alone would let it through. The row demands a
    // whole number.
    QTest::newRow("invite preview: fractional maxUses")
        << invite << QByteArray(R"({"serverId":"s","serverName":"S","maxUses":1.5})")
        << u"maxUses"_s;
    auto reactions = probe([](Catalogue &c) {
        return c.messageApi.addReaction(u"c"_s, u"m"_s, ReactionEmoji::unicode(u"x"_s));
    });
    QTest::newRow("reactions: missing") << reactions << QByteArray("{}") << u"reactions"_s;
    auto access = probe(
        [](Catalogue &c) { return c.messageApi.getAttachmentAccessUrl(u"c"_s, u"m"_s, u"a"_s); });
    QTest::newRow("access url: number") << access << QByteArray(R"({"url":5})") << u"url"_s;
    auto mentions =
        probe([](Catalogue &c) { return c.serverApi.updateOwnMentionPreference(u"s"_s, true); });
    QTest::newRow("mention preference: no flag")
        << mentions << QByteArray(R"({"userId":"u"})") << u"mentionsEnabled"_s;
    auto direct = probe([](Catalogue &c) { return c.serverApi.sendDirectInvite(u"s"_s, u"u"_s); });
    QTest::newRow("direct invite: no invite")
        << direct << QByteArray(R"({"conversationId":"d"})") << u"invite"_s;
    auto legal = probe([](Catalogue &c) { return c.legalApi.getCatalog(); });
    QTest::newRow("legal: document without version")
        << legal << QByteArray(R"({"documents":[{"slug":"terms"}]})") << u"version"_s;
    // A bare list is an accepted form for pins, so the sole defect is the text in isDeleted. It
    // fails the call; the message is not left out quietly.
    auto pins = probe([](Catalogue &c) { return c.messageApi.getPins(u"c"_s); });
    QTest::newRow("pins: bad message")
        << pins << QByteArray(R"([{"id":"m","isDeleted":"no"}])") << u"isDeleted"_s;
    auto conversation =
        probe([](Catalogue &c) { return c.conversationApi.getConversation(u"d"_s); });
    QTest::newRow("conversation: members not list")
        << conversation << QByteArray(R"({"id":"d","type":"group","members":"x"})") << u"members"_s;
}

// Runs one row: the server sends the body, the probe starts the operation, and the outcome has to
// be a failure that names the problem.
void ApiAnswersTest::malformedAnswers()
{
    QFETCH(Probe, operation);
    QFETCH(QByteArray, answer);
    QFETCH(QString, mentions);

    CatalogueFixture fixture;
    fixture.server.enqueueJson(200, answer);
    const Outcome outcome = await(operation(fixture.api));
    QVERIFY(!outcome.ok);
    // The error keeps the HTTP status of the answer although the body was unusable. A caller
    // therefore cannot take status 200 in an error as a sign of success.
    QCOMPARE(outcome.error.status, 200);
    QVERIFY2(outcome.error.message.contains(mentions), qPrintable(outcome.error.message));
}

// Follows one service error through all the parts a caller can read: the status from HTTP, then
// code, message and metadata from the body.
void ApiAnswersTest::serviceErrorReachesCaller()
{
    CatalogueFixture fixture;
    fixture.server.enqueueJson(409, R"({"code":"messages.already_reported","message":"Already",
                                        "metadata":{"messageId":"m1"}})");
    const ApiStatus result = await(fixture.api.messageApi.report(u"c"_s, u"m1"_s, u"x"_s));
    QVERIFY(!result.ok());
    QCOMPARE(result.error().status, 409);
    QCOMPARE(result.error().code, u"messages.already_reported"_s);
    QCOMPARE(result.error().message, u"Already"_s);
    QCOMPARE(result.error().metadata.value(u"messageId"_s).toString(), u"m1"_s);
}

// The tokens become plain members, while the user is still a keyed JSON-like object in the answer,
// as the lookup by "id" shows.
void ApiAnswersTest::sessionAnswer()
{
    CatalogueFixture fixture;
    fixture.server.enqueueJson(200, R"({"accessToken":"a.b.c","refreshToken":"r1","user":)" +
                                        QByteArray(userJson) + "}");
    const ApiResult<SessionAnswer> result = await(fixture.api.authApi.exchangeHandoff(u"code"_s));
    QVERIFY(result.ok());
    QCOMPARE(result.value().accessToken, u"a.b.c"_s);
    QCOMPARE(result.value().refreshToken, u"r1"_s);
    QCOMPARE(result.value().user.value(u"id"_s).toString(), u"u1"_s);
}

// Takes the page from the channel side and the context from the conversation side. Their flags
// differ by name on the wire: hasMore for a page, hasOlder for a context.
void ApiAnswersTest::messagePageAndContext()
{
    CatalogueFixture fixture;
    fixture.server.enqueueJson(200, R"({"messages":[)" + QByteArray(messageJson) +
                                        R"(],"hasMore":true,"oldestId":"m1"})");
    fixture.server.enqueueJson(200, R"({"messages":[)" + QByteArray(messageJson) +
                                        R"(],"hasOlder":true,"messageId":"m1"})");
    const ApiResult<MessagePage> page = await(fixture.api.messageApi.getMessages(u"c1"_s));
    QVERIFY(page.ok());
    QCOMPARE(page.value().messages.size(), 1);
    QCOMPARE(page.value().messages.at(0).content, u"hi"_s);
    QVERIFY(page.value().hasMore);
    QCOMPARE(page.value().oldestId, std::optional(u"m1"_s));
    const ApiResult<MessageContext> context =
        await(fixture.api.conversationApi.getMessageContext(u"d1"_s, u"m1"_s));
    QVERIFY(context.ok());
    QVERIFY(context.value().hasOlder);
    QCOMPARE(context.value().messageId, u"m1"_s);
}

void ApiAnswersTest::uploadSessionAndInvitePreview()
{
    CatalogueFixture fixture;
    // The field name "x-sig" has to survive untouched, since the fields are an open map of names
    // chosen by the service. The null publicUrl has to read as absent, not as an empty text.
    fixture.server.enqueueJson(200, R"({"uploadUrl":"http://store/b","objectKey":"k1",
                                        "fields":{"policy":"p","x-sig":"s"},"publicUrl":null})");
    fixture.server.enqueueJson(200, R"({"serverId":"s1","serverName":"Guild","serverIconUrl":null,
                                        "memberCount":12,"useCount":3,"maxUses":0,
                                        "expiresAt":"2026-02-01T00:00:00.000Z"})");
    const ApiResult<UploadSession> upload =
        await(fixture.api.messageApi.createAttachmentUploadSession(u"c"_s, {u"f"_s, u"t"_s, 1}));
    QVERIFY(upload.ok());
    QCOMPARE(upload.value().uploadUrl, u"http://store/b"_s);
    QCOMPARE(upload.value().objectKey, u"k1"_s);
    QCOMPARE(upload.value().fields.value(u"x-sig"_s), u"s"_s);
    QCOMPARE(upload.value().fields.size(), 2);
    QCOMPARE(upload.value().publicUrl, std::nullopt);
    const ApiResult<InvitePreview> preview = await(fixture.api.inviteApi.get(u"abc"_s));
    QVERIFY(preview.ok());
    // Compares the whole record by position: no icon for the null, then 12 members, 3 uses and a
    // maxUses of 0 that comes through as given. The extra parentheses keep the commas of the brace
    // list from splitting the macro's arguments.
    QCOMPARE(preview.value(), (InvitePreview{u"s1"_s, u"Guild"_s, std::nullopt, 12, 3, 0,
                                             u"2026-02-01T00:00:00.000Z"_s}));
}

// Permissions missing from a voice answer get defaults that depend on where the call takes place.
// The same bare body is queued twice, so a difference between the first two results can only come
// from the scope.
void ApiAnswersTest::voiceJoinDefaults()
{
    CatalogueFixture fixture;
    const QByteArray bare = R"({"url":"wss://media","token":"t",
        "participants":[{"userId":"u2","displayName":"Bo","avatarUrl":null}]})";
    fixture.server.enqueueJson(200, bare);
    fixture.server.enqueueJson(200, bare);
    // Both flags are the opposite of what a conversation defaults to (microphone true, screen
    // false), so a parser that ignored them would fail. The participants are left out to show that
    // a missing list reads as empty.
    fixture.server.enqueueJson(200, R"({"url":"wss://media","token":"t",
                                        "canPublishMicrophone":false,"canShareScreen":true})");
    const ApiResult<VoiceJoinAnswer> channel = await(fixture.api.channelVoice.join(u"v1"_s));
    QVERIFY(channel.ok());
    QVERIFY(channel.value().canPublishMicrophone);
    // Screen sharing defaults to allowed in a channel and to not allowed in a conversation, which
    // the second result checks below. The microphone defaults to allowed in both.
    QVERIFY(channel.value().canShareScreen);
    QCOMPARE(channel.value().participants.size(), 1);
    QCOMPARE(channel.value().participants.at(0).displayName, u"Bo"_s);
    QVERIFY(!channel.value().participants.at(0).isSpeaking);
    const ApiResult<VoiceJoinAnswer> call = await(fixture.api.conversationApi.joinVoice(u"d1"_s));
    QVERIFY(call.ok());
    QVERIFY(call.value().canPublishMicrophone);
    QVERIFY(!call.value().canShareScreen);
    const ApiResult<VoiceJoinAnswer> given = await(fixture.api.conversationApi.joinVoice(u"d1"_s));
    QVERIFY(!given.value().canPublishMicrophone);
    QVERIFY(given.value().canShareScreen);
    QVERIFY(given.value().participants.isEmpty());
}

// Pinning may be answered with nothing or with the changed message. Both are successes, and the
// optional tells them apart.
void ApiAnswersTest::pinAnswers()
{
    CatalogueFixture fixture;
    fixture.server.enqueue({.status = 200, .body = QByteArray()});
    fixture.server.enqueueJson(200, R"({"id":"m1","pinnedAt":"2026-01-01T00:00:00.000Z"})");
    const ApiResult<std::optional<Message>> empty =
        await(fixture.api.messageApi.pin(u"c"_s, u"m1"_s));
    QVERIFY(empty.ok());
    QCOMPARE(empty.value(), std::nullopt);
    const ApiResult<std::optional<Message>> full =
        await(fixture.api.messageApi.unpin(u"c"_s, u"m1"_s));
    QVERIFY(full.ok());
    // Two members, id and pinnedAt, are enough for a message to parse here; ok() alone would not
    // show that the optional holds one.
    QCOMPARE(full.value()->pinnedAt, std::optional(u"2026-01-01T00:00:00.000Z"_s));
}

// Six one-line answers for six calls. The pairing rests on order alone, so a new case needs its
// reply and its call at the same position in both halves.
void ApiAnswersTest::smallAnswers()
{
    CatalogueFixture fixture;
    fixture.server.enqueueJson(200, R"({"content":null})");
    fixture.server.enqueueJson(200, R"({"content":"kind"})");
    fixture.server.enqueueJson(200, R"({"url":"https://store/f?sig=1"})");
    fixture.server.enqueueJson(200, R"({"userId":"u1","mentionsEnabled":false})");
    fixture.server.enqueueJson(200, R"({"conversationId":"d9","invite":{"id":"i1","code":"AbC"}})");
    fixture.server.enqueueJson(200, R"({"reactions":[{"key":"x","kind":"unicode",
                                        "unicodeEmoji":"x","count":2,"reactedByCurrentUser":true}]})");
    // A null note is a success without a value. The next call shows that saving hands back the
    // stored text from the answer, not just a status.
    QCOMPARE(await(fixture.api.userApi.getNote(u"u2"_s)).value(), std::nullopt);
    QCOMPARE(await(fixture.api.userApi.saveNote(u"u2"_s, u"kind"_s)).value(),
             std::optional(u"kind"_s));
    QCOMPARE(await(fixture.api.messageApi.getAttachmentAccessUrl(u"c"_s, u"m"_s, u"a"_s)).value(),
             u"https://store/f?sig=1"_s);
    QCOMPARE(await(fixture.api.serverApi.updateOwnMentionPreference(u"s"_s, false)).value(),
             (MentionPreference{u"u1"_s, false}));
    const ApiResult<DirectInviteAnswer> direct =
        await(fixture.api.serverApi.sendDirectInvite(u"s"_s, u"u2"_s));
    QCOMPARE(direct.value().conversationId, u"d9"_s);
    QCOMPARE(direct.value().invite.code, u"AbC"_s);
    const ApiResult<QList<MessageReaction>> reactions = await(
        fixture.api.messageApi.removeReaction(u"c"_s, u"m"_s, ReactionEmoji::unicode(u"x"_s)));
    QCOMPARE(reactions.value().size(), 1);
    QCOMPARE(reactions.value().at(0).count, 2);
}

// The message has empty content and one image, so there is no text to take an excerpt from. The
// result has to leave it unset rather than invent something from the attachment.
void ApiAnswersTest::searchLeavesMissingExcerptToTheView()
{
    CatalogueFixture fixture;
    fixture.server.enqueueJson(200, R"({"messages":[{"id":"m1","content":"",
        "attachments":[{"id":"a","fileName":"f","url":"u","contentType":"image/png"}]}]})");
    const ApiResult<SearchResults> result =
        await(fixture.api.messageApi.search(u"c1"_s, {.q = u"x"_s}));
    QVERIFY(result.ok());
    QCOMPARE(result.value().results.size(), 1);
    QCOMPARE(result.value().results.at(0).excerpt, std::nullopt);
    QCOMPARE(result.value().nextCursor, std::nullopt);
}

// Pins may also come as an object with the list under "items". An object with no list at all, such
// as {"total":0}, is an empty success and not an error.
void ApiAnswersTest::pinsInObjectForm()
{
    CatalogueFixture fixture;
    fixture.server.enqueueJson(200, R"({"items":[)" + QByteArray(messageJson) + "]}");
    fixture.server.enqueueJson(200, R"({"total":0})");
    const ApiResult<QList<Message>> pins = await(fixture.api.messageApi.getPins(u"c1"_s));
    QVERIFY(pins.ok());
    QCOMPARE(pins.value().size(), 1);
    const ApiResult<QList<Message>> none = await(fixture.api.messageApi.getPins(u"c1"_s));
    QVERIFY(none.ok());
    QVERIFY(none.value().isEmpty());
}

// A wrong shape gives 0 here and not a failure: the number 7 is read as 7, while the text "7" and
// the list [7] both come out as 0.
void ApiAnswersTest::unreadCountLeniency()
{
    CatalogueFixture fixture;
    fixture.server.enqueueJson(200, R"({"unreadCount":7})");
    fixture.server.enqueueJson(200, R"({"unreadCount":"7"})");
    fixture.server.enqueueJson(200, R"([7])");
    QCOMPARE(await(fixture.api.notificationApi.getUnreadCount()).value(), 7);
    QCOMPARE(await(fixture.api.notificationApi.getUnreadCount()).value(), 0);
    QCOMPARE(await(fixture.api.notificationApi.getUnreadCount()).value(), 0);
}

// Proves that the centre's three reads overlap. If one waited for another's answer, the held count
// would stop below 3 and the wait would time out.
void ApiAnswersTest::centerRunsInParallel()
{
    CatalogueFixture fixture;
    for (int i = 0; i < 3; ++i) {
        fixture.server.enqueue({.hold = true});
    }
    QFuture<ApiResult<NotificationCenterSnapshot>> center = fixture.api.notificationApi.getCenter();
    // All three requests reach the server before any of them is answered.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.server.heldCount(), 3, 10000);
    QVERIFY(!center.isFinished());
    // The requests may arrive in any order, so the answers are looked up by path and not by
    // position.
    QMap<QByteArray, QByteArray> answers{
        {"/api/notifications", R"({"notifications":[{"id":"n1","type":"reply_received"}]})"},
        {"/api/notifications/unread-count", R"({"unreadCount":4})"},
        {"/api/notifications/channel-tag-counts", R"([{"channelId":"c1","count":2}])"}};
    // Answering from last to first shows that the result does not depend on the order of
    // completion. Using i for both lists works because all three requests are held, so the held
    // index equals the request index.
    for (int i = 2; i >= 0; --i) {
        fixture.server.answerHeld(
            i, {.status = 200, .body = answers.value(fixture.server.requests().at(i).path())});
    }
    const ApiResult<NotificationCenterSnapshot> result = await(center);
    QVERIFY(result.ok());
    QCOMPARE(result.value().notifications.size(), 1);
    // The type on the wire, "reply_received", has already been mapped to "reply", so the centre
    // passes its answers through the normalisers.
    QCOMPARE(result.value().notifications.at(0).type, u"reply"_s);
    QCOMPARE(result.value().unreadCount, 4);
    QCOMPARE(result.value().channelTagCounts, (QMap<QString, int>{{u"c1"_s, 2}}));
}

// One failed read out of three makes the whole snapshot fail with that read's error, and no
// half-filled snapshot is returned.
void ApiAnswersTest::centerFailsAsAWhole()
{
    CatalogueFixture fixture;
    for (int i = 0; i < 3; ++i) {
        fixture.server.enqueue({.hold = true});
    }
    QFuture<ApiResult<NotificationCenterSnapshot>> center = fixture.api.notificationApi.getCenter();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.server.heldCount(), 3, 10000);
    // Finds the unread-count request by its path, since its place among the three is not fixed.
    int failing = -1;
    for (int i = 0; i < 3; ++i) {
        if (fixture.server.requests().at(i).path() == "/api/notifications/unread-count") {
            failing = i;
        }
    }
    fixture.server.answerHeld(failing,
                              {.status = 503, .body = R"({"code":"service.unavailable"})"});
    // An empty list is a valid answer for both remaining reads, which leaves the 503 as the only
    // failure that can reach the caller.
    for (int i = 0; i < 3; ++i) {
        if (i != failing) {
            fixture.server.answerHeld(i, {.status = 200, .body = "[]"});
        }
    }
    const ApiResult<NotificationCenterSnapshot> result = await(center);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().status, 503);
    QCOMPARE(result.error().code, u"service.unavailable"_s);
}

// Each row gives a call and the number of requests it opens, which is 3 for the notification
// centre and 1 for the others. The test uses that number both for the held replies and for the
// connections it expects to be dropped.
void ApiAnswersTest::cancelledCallAbortsItsRequests_data()
{
    QTest::addColumn<Request>("call");
    QTest::addColumn<int>("requests");
    QTest::newRow("link preview") << Request([](Catalogue &c) {
        return QFuture<void>(c.linkPreviewApi.resolve(u"https://example.org"_s));
    }) << 1;
    QTest::newRow("server list") << Request([](Catalogue &c) {
        return QFuture<void>(c.serverApi.getAll());
    }) << 1;
    QTest::newRow("an answer not read")
        << Request([](Catalogue &c) { return QFuture<void>(c.serverApi.leave(u"s1"_s)); }) << 1;
    QTest::newRow("the notification centre's three reads")
        << Request([](Catalogue &c) { return QFuture<void>(c.notificationApi.getCenter()); }) << 3;
}

// Cancelling has to reach the network: the client closes its connections instead of just ignoring
// the late answers.
void ApiAnswersTest::cancelledCallAbortsItsRequests()
{
    QFETCH(Request, call);
    QFETCH(int, requests);
    CatalogueFixture fixture;
    for (int i = 0; i < requests; ++i) {
        fixture.server.enqueue({.hold = true});
    }
    QFuture<void> answer = call(fixture.api);
    // Waits until the server has seen all the requests. Cancelling earlier could stop some before
    // they were sent, and the drop count would then never reach the expected number.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.server.requests().size(), requests, 10000);
    answer.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.server.droppedByClient(), requests, 10000);
    // cancel() marks the future as cancelled at once, but does not finish it. This checks that the
    // operation behind it also ends, so that nobody waiting on it is left hanging.
    QVERIFY(finishes(answer));
    QVERIFY(answer.isCanceled());

    // The next call is unaffected and parses normally.
    fixture.server.enqueueJson(200, R"({"url":"https://example.org","title":"Example"})");
    const ApiResult<LinkPreview> next =
        await(fixture.api.linkPreviewApi.resolve(u"https://example.org"_s));
    QVERIFY(next.ok());
    QCOMPARE(next.value().title, std::optional(u"Example"_s));
}

// Starts a QCoreApplication, which supplies the event loop for the network calls and needs no
// display. The .moc include below is required because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(ApiAnswersTest)
#include "tst_api_answers.moc"
