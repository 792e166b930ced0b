/*
 * Sends API calls from a signed-in client to a local service and compares the request the service
 * recorded with the expected one. Each _data slot first calls columns() and then adds a row() per
 * call, holding a closure and the expected method, target and body. Qt Test then runs the slot of
 * the same name for each row, and check() invokes the closure on the shared client and reads the
 * newest record. The replies themselves are not compared, so the rows describe what is sent and
 * not what comes back.
 */
#include "tests/core/live/LiveClient.h"
#include "tests/core/live/LiveService.h"

#include <QJsonDocument>

using namespace corvane;
using namespace corvane::api;
using namespace corvane::test;
using namespace Qt::StringLiterals;

using Operation = std::function<QFuture<void>(Catalogue &)>;
// Test columns store their values as QVariant, so the function type has to be known to the
// meta-type system before addColumn() and QFETCH can use it. The macro has to stand at global
// scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Operation)

namespace {

// A typed future is kept as a plain one: a continuation per row made this file take minutes
// to compile.
template<typename Call>
Operation op(Call call)
{
    // The callable is copied into the closure because the row runs long after the _data slot that
    // created it has returned. The catalogue comes in as an argument, so a row is tied to no
    // client until check() runs it. Converting to QFuture<void> drops the result type, which lets
    // calls with different replies share one column.
    return [call](Catalogue &c) {
        return QFuture<void>(call(c));
    };
}

// Adds one case to the current table. The values are streamed by position, so their order must
// match columns(). Leaving out the body stands for a request that carries none, which differs from
// a body of "{}". The QByteArray constructors copy the text, so a caller may pass a pointer into a
// temporary that lives until the end of the call.
void row(const char *name, Operation operation, const char *method, const char *target,
         const char *body = "")
{
    QTest::newRow(name) << operation << QByteArray(method) << QByteArray(target)
                        << QByteArray(body);
}

// Shared input of the upload-session rows. The blank in the name shows that it goes into the JSON
// unchanged. The name and type also make it the non-animated case for createEmoji.
const UploadFile photo{u"a b.png"_s, u"image/png"_s, 2048};
// Mirrors the three fields of photo, so the two have to be changed together.
const char *photoBody = R"({"fileName":"a b.png","contentType":"image/png","size":2048})";

} // namespace

// Every operation of the catalogue: method, path, query and body as the local service receives
// them, from a signed-in client. The ids are made up: the service refuses most of the calls,
// which changes nothing about how they were sent.
class ApiRequestsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, and runs no test if it fails. The service has
    // to be up before the client, which is built from it. Signing in sends requests of its own,
    // and check() therefore counts from the current length of the record instead of from zero.
    void initTestCase()
    {
        m_service = std::make_unique<LiveService>();
        QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
        m_ada = std::make_unique<LiveClient>(*m_service);
        QVERIFY(m_ada->signIn(QStringLiteral("ada")));
    }
    // The client goes first because it was constructed from the service. Resetting an empty
    // pointer does nothing, so this also works when initTestCase() stopped before creating the
    // client.
    void cleanupTestCase()
    {
        m_ada.reset();
        m_service.reset();
    }
    // Qt Test pairs a slot with its _data slot by name, so renaming one of a pair means renaming
    // the other. All the test bodies are the same check(); the groups differ just in their tables.
    void auth_data();
    void auth() { check(); }
    void server_data();
    void server() { check(); }
    void people_data();
    void people() { check(); }
    void conversation_data();
    void conversation() { check(); }
    void message_data();
    void message() { check(); }
    void notificationAndOthers_data();
    void notificationAndOthers() { check(); }

private:
    // These two stay out of the private slots section, since Qt Test would otherwise run them as
    // tests of their own.
    void columns();
    void check();

    // One service and one signed-in client for every row: with made-up ids nothing a row
    // asks changes what the next one sends.
    std::unique_ptr<LiveService> m_service;
    // Declared after m_service, so that member destruction, which runs in reverse order, also ends
    // the client before the service.
    std::unique_ptr<LiveClient> m_ada;
};

// Has to run before the first row() of each table, because a row can only be filled once its
// columns exist. The names and types here must agree with the QFETCH lines in check(), and the
// order with the streaming in row().
void ApiRequestsTest::columns()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body"); // empty: no body at all
}

// Runs one row. The service's record keeps growing from row to row, so its length before the call
// is also the index of the request this call will add. With 5 requests recorded so far, the count
// must become 6 and the new one is at index 5.
void ApiRequestsTest::check()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);

    const qsizetype before = m_service->requests().size();
    // The request is looked at after the operation has finished, when it must have been recorded.
    // The future is a QFuture<void>, so there is no reply value to inspect here.
    QVERIFY(finishes(operation(*m_ada->api)));
    // Exactly one request per operation: a call that sent nothing, sent twice or fetched something
    // else on the side fails here, before a wrong entry is compared.
    QCOMPARE(m_service->requests().size(), before + 1);
    const LiveService::Request &request = m_service->requests().at(before);
    QCOMPARE(request.method, method);
    // The target is compared byte for byte, including the query. Escaping and the order of the
    // parameters therefore count: "before=m1&limit=20" does not match "limit=20&before=m1".
    QCOMPARE(request.target, target);
    if (body.isEmpty()) {
        // A null and an empty QByteArray compare equal, so this asks for zero bytes and does not
        // tell the two apart.
        QCOMPARE(request.body, QByteArray());
    } else {
        // Comparing parsed documents ignores blanks and the order of object keys, so the expected
        // text may be laid out freely. The order of array elements still matters, and a key
        // holding null is not the same as a key that is absent. An unexpected extra key fails the
        // row as well.
        QCOMPARE(QJsonDocument::fromJson(request.body), QJsonDocument::fromJson(body));
    }
}

void ApiRequestsTest::auth_data()
{
    columns();
    // The display name has blanks on both sides, and the row below expects "Ada L": the ends are
    // trimmed and the inner blank stays.
    Registration registration{u"ada"_s,
                              u"  Ada L  "_s,
                              u"ada@example.org"_s,
                              u"pw"_s,
                              {{u"terms"_s, u"3"_s}, {u"privacy"_s, u"1"_s}}};
    row("register", op([=](Catalogue &c) { return c.authApi.registerAccount(registration); }),
        "POST", "/api/auth/register",
        R"({"username":"ada","displayName":"Ada L","email":"ada@example.org","password":"pw",
            "acceptedLegalDocuments":[{"slug":"terms","version":"3"},
                                      {"slug":"privacy","version":"1"}]})");
    // A display name of blanks is trimmed to nothing, and its key is then left out instead of
    // being sent as null or "". The emptied document list behaves differently: its key stays, with
    // an empty array.
    Registration blankName = registration;
    blankName.displayName = u"   "_s;
    blankName.acceptedLegalDocuments.clear();
    row("register without display name",
        op([=](Catalogue &c) { return c.authApi.registerAccount(blankName); }), "POST",
        "/api/auth/register",
        R"({"username":"ada","email":"ada@example.org","password":"pw",
            "acceptedLegalDocuments":[]})");
    // The identifier keeps its trailing blank and its capital letter, unlike the names elsewhere
    // in these tables, which are trimmed before they are sent.
    row("login", op([](Catalogue &c) { return c.authApi.login(u"Ada "_s, u"pw"_s); }), "POST",
        "/api/auth/login", R"({"identifier":"Ada ","password":"pw"})");
    row("exchangeHandoff", op([](Catalogue &c) { return c.authApi.exchangeHandoff(u"h1"_s); }),
        "POST", "/api/auth/handoff/exchange", R"({"code":"h1"})");
    // The refresh token goes into the body under the key "token", not into the path or the query.
    row("refresh", op([](Catalogue &c) { return c.authApi.refresh(u"r1"_s); }), "POST",
        "/api/auth/refresh", R"({"token":"r1"})");
    row("getCatalog", op([](Catalogue &c) { return c.legalApi.getCatalog(); }), "GET",
        "/api/legal/catalog");
}

void ApiRequestsTest::server_data()
{
    columns();
    // The closures below capture this by value with [=]. They run after this function has
    // returned, when a reference to it would dangle.
    const QString s = u"s1"_s;
    row("getAll", op([](Catalogue &c) { return c.serverApi.getAll(); }), "GET", "/api/servers");
    row("getServer", op([=](Catalogue &c) { return c.serverApi.getServer(s); }), "GET",
        "/api/servers/s1");
    // Names are trimmed on creation and on update: " Guild " is sent as "Guild", and " New " in
    // the next row as "New".
    row("create", op([](Catalogue &c) { return c.serverApi.create(u" Guild "_s); }), "POST",
        "/api/servers", R"({"name":"Guild"})");
    row("update", op([=](Catalogue &c) { return c.serverApi.update(s, u" New "_s); }), "PATCH",
        "/api/servers/s1", R"({"name":"New"})");
    row("createIconUploadSession",
        op([=](Catalogue &c) { return c.serverApi.createIconUploadSession(s, photo); }), "POST",
        "/api/servers/s1/icon/upload-session", photoBody);
    // The slash in "k/1" needs no escaping because the key travels in the JSON body. As a path
    // value it would have to become %2F to remain one segment.
    row("finalizeIconUpload",
        op([=](Catalogue &c) { return c.serverApi.finalizeIconUpload(s, u"k/1"_s); }), "POST",
        "/api/servers/s1/icon/complete", R"({"objectKey":"k/1"})");
    row("deleteIcon", op([=](Catalogue &c) { return c.serverApi.deleteIcon(s); }), "DELETE",
        "/api/servers/s1/icon");
    row("createBackgroundUploadSession",
        op([=](Catalogue &c) { return c.serverApi.createBackgroundUploadSession(s, photo); }),
        "POST", "/api/servers/s1/background/upload-session", photoBody);
    row("finalizeBackgroundUpload",
        op([=](Catalogue &c) { return c.serverApi.finalizeBackgroundUpload(s, u"k2"_s); }), "POST",
        "/api/servers/s1/background/complete", R"({"objectKey":"k2"})");
    row("deleteBackground", op([=](Catalogue &c) { return c.serverApi.deleteBackground(s); }),
        "DELETE", "/api/servers/s1/background");
    row("delete", op([=](Catalogue &c) { return c.serverApi.deleteServer(s); }), "DELETE",
        "/api/servers/s1");
    // Leaving and deleting a server are both a DELETE without a body, so the trailing
    // "/membership" is all that tells them apart on the wire.
    row("leave", op([=](Catalogue &c) { return c.serverApi.leave(s); }), "DELETE",
        "/api/servers/s1/membership");
    row("getChannels", op([=](Catalogue &c) { return c.serverApi.getChannels(s); }), "GET",
        "/api/servers/s1/channels");
    row("getChannelCategories",
        op([=](Catalogue &c) { return c.serverApi.getChannelCategories(s); }), "GET",
        "/api/servers/s1/channels/categories");
    // A topic of blanks and a missing category both arrive as null, with their keys still present.
    // This is not the rule registration follows for a blank display name, where the key
    // disappears.
    row("createChannel", op([=](Catalogue &c) {
            return c.serverApi.createChannel(s, u" talk "_s, u"  "_s, u"voice"_s, std::nullopt);
        }),
        "POST", "/api/servers/s1/channels",
        R"({"name":"talk","topic":null,"type":"voice","categoryId":null})");
    row("createChannel in category", op([=](Catalogue &c) {
            return c.serverApi.createChannel(s, u"news"_s, u" daily "_s, u"text"_s, u"cat"_s);
        }),
        "POST", "/api/servers/s1/channels",
        R"({"name":"news","topic":"daily","type":"text","categoryId":"cat"})");
    // An empty topic is sent as null, so the update states explicitly that there is no topic. The
    // body holds just the name and the topic; type and category are not part of this call.
    row("updateChannel",
        op([=](Catalogue &c) { return c.serverApi.updateChannel(s, u"c1"_s, u" n "_s, u""_s); }),
        "PATCH", "/api/servers/s1/channels/c1", R"({"name":"n","topic":null})");
    row("deleteChannel", op([=](Catalogue &c) { return c.serverApi.deleteChannel(s, u"c1"_s); }),
        "DELETE", "/api/servers/s1/channels/c1");
    row("createCategory",
        op([=](Catalogue &c) { return c.serverApi.createCategory(s, u" Cat "_s); }), "POST",
        "/api/servers/s1/channels/categories", R"({"name":"Cat"})");
    row("updateCategory",
        op([=](Catalogue &c) { return c.serverApi.updateCategory(s, u"k1"_s, u"Cat"_s); }), "PATCH",
        "/api/servers/s1/channels/categories/k1", R"({"name":"Cat"})");
    row("deleteCategory", op([=](Catalogue &c) { return c.serverApi.deleteCategory(s, u"k1"_s); }),
        "DELETE", "/api/servers/s1/channels/categories/k1");
    // Positions are sent as given, not renumbered: the channels carry 1 and 2, and the category 0.
    // The second channel has an empty category, which becomes null, while the first refers to "k1"
    // from the category list.
    row("reorderChannelLayout", op([=](Catalogue &c) {
            return c.serverApi.reorderChannelLayout(s, {{u"k1"_s, 0}},
                                                    {{u"c1"_s, u"k1"_s, 1}, {u"c2"_s, {}, 2}});
        }),
        "PUT", "/api/servers/s1/channels/layout",
        R"({"categories":[{"id":"k1","position":0}],
            "channels":[{"id":"c1","categoryId":"k1","position":1},
                        {"id":"c2","categoryId":null,"position":2}]})");
    row("getMembers", op([=](Catalogue &c) { return c.serverApi.getMembers(s); }), "GET",
        "/api/servers/s1/members");
    // Without a cursor the parameter is left out altogether, and the page size of 120 comes from
    // the call itself, since the row passes none.
    row("getMemberDirectoryPage first",
        op([=](Catalogue &c) { return c.serverApi.getMemberDirectoryPage(s); }), "GET",
        "/api/servers/s1/members/directory?limit=120");
    // A cursor is treated as opaque text and escaped in full: "next+1/2" becomes "next%2B1%2F2". A
    // bare plus could be read as a space by the receiver, which would then look up a different
    // cursor.
    row("getMemberDirectoryPage with cursor",
        op([=](Catalogue &c) { return c.serverApi.getMemberDirectoryPage(s, u"next+1/2"_s); }),
        "GET", "/api/servers/s1/members/directory?limit=120&cursor=next%2B1%2F2");
    row("getChannelReadStates",
        op([=](Catalogue &c) { return c.serverApi.getChannelReadStates(s); }), "GET",
        "/api/servers/s1/read-states");
    row("getRoles", op([=](Catalogue &c) { return c.serverApi.getRoles(s); }), "GET",
        "/api/servers/s1/roles");
    row("getCommands", op([=](Catalogue &c) { return c.serverApi.getCommands(s); }), "GET",
        "/api/servers/s1/commands");
    row("getEmojis", op([=](Catalogue &c) { return c.serverApi.getEmojis(s); }), "GET",
        "/api/servers/s1/emojis");
    row("createEmojiUploadSession",
        op([=](Catalogue &c) { return c.serverApi.createEmojiUploadSession(s, photo); }), "POST",
        "/api/servers/s1/emojis/upload-session", photoBody);
    // isAnimated is not an argument; it is derived from the file description. A PNG type with a
    // .png name gives false. The next two rows each satisfy one of the two conditions for true.
    row("createEmoji still",
        op([=](Catalogue &c) { return c.serverApi.createEmoji(s, u"wave"_s, u"k3"_s, photo); }),
        "POST", "/api/servers/s1/emojis", R"({"name":"wave","objectKey":"k3","isAnimated":false})");
    // The type image/gif is enough by itself, since the name ends in ".bin".
    row("createEmoji gif by type", op([=](Catalogue &c) {
            return c.serverApi.createEmoji(s, u"dance"_s, u"k4"_s,
                                           {u"dance.bin"_s, u"image/gif"_s, 10});
        }),
        "POST", "/api/servers/s1/emojis", R"({"name":"dance","objectKey":"k4","isAnimated":true})");
    // The file name is enough by itself when the type is generic. The extension is matched
    // regardless of case, as "Dance.GIF" shows.
    row("createEmoji gif by name", op([=](Catalogue &c) {
            return c.serverApi.createEmoji(s, u"dance"_s, u"k5"_s,
                                           {u"Dance.GIF"_s, u"application/octet-stream"_s, 10});
        }),
        "POST", "/api/servers/s1/emojis", R"({"name":"dance","objectKey":"k5","isAnimated":true})");
    row("updateEmoji",
        op([=](Catalogue &c) { return c.serverApi.updateEmoji(s, u"e1"_s, u" ok "_s); }), "PATCH",
        "/api/servers/s1/emojis/e1", R"({"name":"ok"})");
    row("deleteEmoji", op([=](Catalogue &c) { return c.serverApi.deleteEmoji(s, u"e1"_s); }),
        "DELETE", "/api/servers/s1/emojis/e1");
    // This POST carries an empty JSON object, not an empty body. The expected text "{}" is not
    // empty, so check() takes its JSON branch and would fail on a request without a body.
    row("createRole", op([=](Catalogue &c) { return c.serverApi.createRole(s); }), "POST",
        "/api/servers/s1/roles", "{}");
    // The two flags have different values on purpose of the check: swapping displaySeparately and
    // mentionable would change the body and fail the row.
    row("updateRole", op([=](Catalogue &c) {
            return c.serverApi.updateRole(
                s, u"r1"_s, {u"Mods"_s, u"#ff0000"_s, {u"KickMembers"_s}, true, false});
        }),
        "PATCH", "/api/servers/s1/roles/r1",
        R"({"name":"Mods","colorHex":"#ff0000","permissions":["KickMembers"],
            "displaySeparately":true,"mentionable":false})");
    row("deleteRole", op([=](Catalogue &c) { return c.serverApi.deleteRole(s, u"r1"_s); }),
        "DELETE", "/api/servers/s1/roles/r1");
    // The ids are deliberately not in ascending order. The list is itself the requested order, so
    // "r2" has to stay ahead of "r1", and the array comparison in check() is sensitive to that.
    row("reorderRoles", op([=](Catalogue &c) {
            return c.serverApi.reorderRoles(s, {u"r2"_s, u"r1"_s});
        }),
        "PUT", "/api/servers/s1/roles/order", R"({"roleIds":["r2","r1"]})");
    row("updateMemberRoles",
        op([=](Catalogue &c) { return c.serverApi.updateMemberRoles(s, u"u1"_s, {u"r1"_s}); }),
        "PUT", "/api/servers/s1/members/u1/roles", R"({"roleIds":["r1"]})");
    row("updateMemberMute",
        op([=](Catalogue &c) { return c.serverApi.updateMemberMute(s, u"u1"_s, true); }), "PUT",
        "/api/servers/s1/members/u1/mute", R"({"isMuted":true})");
    // The three fields are the minutes, the end time and the reason. The one of the first two that
    // is unset is sent as null, not left out, and the reason is trimmed from "  spam " to "spam".
    row("applyMemberTimeout minutes", op([=](Catalogue &c) {
            return c.serverApi.applyMemberTimeout(s, u"u1"_s, {60, {}, u"  spam "_s});
        }),
        "PUT", "/api/servers/s1/members/u1/timeout",
        R"({"durationMinutes":60,"untilUtc":null,"reason":"spam"})");
    // The reverse case: the end time passes through as the same text, milliseconds included, and
    // the minutes become null. A reason of a single blank is trimmed to nothing and sent as null.
    row("applyMemberTimeout until", op([=](Catalogue &c) {
            return c.serverApi.applyMemberTimeout(s, u"u1"_s,
                                                  {{}, u"2026-12-31T00:00:00.000Z"_s, u" "_s});
        }),
        "PUT", "/api/servers/s1/members/u1/timeout",
        R"({"durationMinutes":null,"untilUtc":"2026-12-31T00:00:00.000Z","reason":null})");
    row("clearMemberTimeout",
        op([=](Catalogue &c) { return c.serverApi.clearMemberTimeout(s, u"u1"_s); }), "DELETE",
        "/api/servers/s1/members/u1/timeout");
    // The caller passes just the user and the reason. The empty reason becomes null, and
    // "isActive":true is added by the call.
    row("applyMemberBan",
        op([=](Catalogue &c) { return c.serverApi.applyMemberBan(s, u"u1"_s, u""_s); }), "PUT",
        "/api/servers/s1/members/u1/ban", R"({"reason":null,"isActive":true})");
    row("clearMemberBan", op([=](Catalogue &c) { return c.serverApi.clearMemberBan(s, u"u1"_s); }),
        "DELETE", "/api/servers/s1/members/u1/ban");
    row("moveMemberVoiceChannel",
        op([=](Catalogue &c) { return c.serverApi.moveMemberVoiceChannel(s, u"u1"_s, u"v2"_s); }),
        "PUT", "/api/servers/s1/members/u1/voice-channel", R"({"channelId":"v2"})");
    row("kickMember", op([=](Catalogue &c) { return c.serverApi.kickMember(s, u"u1"_s); }),
        "DELETE", "/api/servers/s1/members/u1");
    row("getBans", op([=](Catalogue &c) { return c.serverApi.getBans(s); }), "GET",
        "/api/servers/s1/bans");
    row("getModerationLogs", op([=](Catalogue &c) { return c.serverApi.getModerationLogs(s); }),
        "GET", "/api/servers/s1/moderation/logs");
    row("getChannelPermissions",
        op([=](Catalogue &c) { return c.serverApi.getChannelPermissions(s, u"c1"_s); }), "GET",
        "/api/servers/s1/channels/c1/permissions");
    // The id is set here but does not appear in the expected body: an overwrite is sent by its
    // target and permissions, without its own id. The fields left unset show up as null for the
    // role and user and as an empty array for the allowed permissions.
    PermissionOverwrite everyone;
    everyone.id = u"o1"_s;
    everyone.targetType = u"Everyone"_s;
    everyone.denyPermissions = {u"SendMessages"_s};
    // Covers the opposite case, with a user as the target, no id, two allowed permissions and an
    // empty denied list.
    PermissionOverwrite member;
    member.targetType = u"Member"_s;
    member.targetUserId = u"u1"_s;
    member.allowPermissions = {u"SendMessages"_s, u"AddReactions"_s};
    // One expectation for both the channel and the category call, which have to serialise
    // overwrites alike. The two entries keep the order in which they were passed.
    const char *overridesBody =
        R"({"overrides":[
            {"targetType":"Everyone","targetRoleId":null,"targetUserId":null,
             "allowPermissions":[],"denyPermissions":["SendMessages"]},
            {"targetType":"Member","targetRoleId":null,"targetUserId":"u1",
             "allowPermissions":["SendMessages","AddReactions"],"denyPermissions":[]}]})";
    row("replaceChannelPermissions", op([=](Catalogue &c) {
            return c.serverApi.replaceChannelPermissions(s, u"c1"_s, {everyone, member});
        }),
        "PUT", "/api/servers/s1/channels/c1/permissions", overridesBody);
    // The permissions of a category live under "/categories/k1", while creating, renaming and
    // deleting categories goes through "/channels/categories". The two prefixes are easy to mix up
    // when a path is edited.
    row("getCategoryPermissions",
        op([=](Catalogue &c) { return c.serverApi.getCategoryPermissions(s, u"k1"_s); }), "GET",
        "/api/servers/s1/categories/k1/permissions");
    row("replaceCategoryPermissions", op([=](Catalogue &c) {
            return c.serverApi.replaceCategoryPermissions(s, u"k1"_s, {everyone, member});
        }),
        "PUT", "/api/servers/s1/categories/k1/permissions", overridesBody);
    row("updateOwnMentionPreference",
        op([=](Catalogue &c) { return c.serverApi.updateOwnMentionPreference(s, false); }), "PUT",
        "/api/servers/s1/membership/mentions", R"({"mentionsEnabled":false})");
    row("getVoiceState", op([=](Catalogue &c) { return c.serverApi.getVoiceState(s); }), "GET",
        "/api/servers/s1/voice-state");
    // The flag passed is whether the invite is unlimited. With false the call fills in 24 hours;
    // with true, in the next row, the hours are null. Both keys are present either way.
    row("createInvite 24 hours",
        op([=](Catalogue &c) { return c.serverApi.createInvite(s, false); }), "POST",
        "/api/servers/s1/invites", R"({"expiresInHours":24,"isUnlimited":false})");
    row("createInvite unlimited",
        op([=](Catalogue &c) { return c.serverApi.createInvite(s, true); }), "POST",
        "/api/servers/s1/invites", R"({"expiresInHours":null,"isUnlimited":true})");
    row("getInvites", op([=](Catalogue &c) { return c.serverApi.getInvites(s); }), "GET",
        "/api/servers/s1/invites");
    row("deleteInvite", op([=](Catalogue &c) { return c.serverApi.deleteInvite(s, u"i1"_s); }),
        "DELETE", "/api/servers/s1/invites/i1");
    row("sendDirectInvite",
        op([=](Catalogue &c) { return c.serverApi.sendDirectInvite(s, u"u2"_s); }), "POST",
        "/api/servers/s1/invites/direct-messages", R"({"targetUserId":"u2"})");
}

void ApiRequestsTest::people_data()
{
    columns();
    // The invite code goes into the path with its mixed case intact.
    row("invite get", op([](Catalogue &c) { return c.inviteApi.get(u"AbC9"_s); }), "GET",
        "/api/invites/AbC9");
    row("invite join", op([](Catalogue &c) { return c.inviteApi.join(u"AbC9"_s); }), "POST",
        "/api/invites/AbC9/join");
    row("getMe", op([](Catalogue &c) { return c.userApi.getMe(); }), "GET", "/api/users/me");
    // This row and the next two share the method and path and differ in the single key they send.
    // Because whole objects are compared, a setter that also sent the other profile fields would
    // fail.
    row("updateMe status", op([](Catalogue &c) { return c.userApi.updateStatus(u"dnd"_s); }),
        "PATCH", "/api/users/me", R"({"status":"dnd"})");
    row("updateMe displayName",
        op([](Catalogue &c) { return c.userApi.updateDisplayName(u" Ada "_s); }), "PATCH",
        "/api/users/me", R"({"displayName":"Ada"})");
    row("updateMe direct messages",
        op([](Catalogue &c) { return c.userApi.updateAllowDirectMessagesFromNonFriends(false); }),
        "PATCH", "/api/users/me", R"({"allowDirectMessagesFromNonFriends":false})");
    row("createAvatarUploadSession",
        op([](Catalogue &c) { return c.userApi.createAvatarUploadSession(photo); }), "POST",
        "/api/users/me/avatar/upload-session", photoBody);
    row("finalizeAvatarUpload",
        op([](Catalogue &c) { return c.userApi.finalizeAvatarUpload(u"k9"_s); }), "POST",
        "/api/users/me/avatar/complete", R"({"objectKey":"k9"})");
    row("deleteAvatar", op([](Catalogue &c) { return c.userApi.deleteAvatar(); }), "DELETE",
        "/api/users/me/avatar");
    row("user getEmojis", op([](Catalogue &c) { return c.userApi.getEmojis(); }), "GET",
        "/api/users/me/emojis");
    row("getProfileSummary", op([](Catalogue &c) { return c.userApi.getProfileSummary(u"u1"_s); }),
        "GET", "/api/users/u1/profile");
    row("getNote", op([](Catalogue &c) { return c.userApi.getNote(u"u1"_s); }), "GET",
        "/api/users/u1/note");
    // The note is trimmed before it is sent, from "  kind  " to "kind".
    row("saveNote", op([](Catalogue &c) { return c.userApi.saveNote(u"u1"_s, u"  kind  "_s); }),
        "PUT", "/api/users/u1/note", R"({"content":"kind"})");
    row("friends getOverview", op([](Catalogue &c) { return c.friendsApi.getOverview(); }), "GET",
        "/api/friends");
    // Each reserved character of the search text is escaped: blanks become %20, the ampersand %26
    // and the pluses %2B. A bare ampersand would end the value after "ada " and start another
    // parameter.
    row("friends search", op([](Catalogue &c) { return c.friendsApi.search(u"ada & c++"_s); }),
        "GET", "/api/friends/search?q=ada%20%26%20c%2B%2B");
    row("sendRequest", op([](Catalogue &c) { return c.friendsApi.sendRequest(u"u2"_s); }), "POST",
        "/api/friends/requests", R"({"targetUserId":"u2"})");
    row("acceptRequest", op([](Catalogue &c) { return c.friendsApi.acceptRequest(u"f1"_s); }),
        "POST", "/api/friends/requests/f1/accept");
    row("rejectRequest", op([](Catalogue &c) { return c.friendsApi.rejectRequest(u"f1"_s); }),
        "POST", "/api/friends/requests/f1/reject");
    // Withdrawing a request is a DELETE on the request itself, whereas accepting and rejecting are
    // POSTs to a path below it.
    row("cancelRequest", op([](Catalogue &c) { return c.friendsApi.cancelRequest(u"f1"_s); }),
        "DELETE", "/api/friends/requests/f1");
    row("removeFriend", op([](Catalogue &c) { return c.friendsApi.removeFriend(u"u2"_s); }),
        "DELETE", "/api/friends/u2");
    // Blocking names the user in the body, but unblocking names the same user in the path and
    // sends no body.
    row("blockUser", op([](Catalogue &c) { return c.friendsApi.blockUser(u"u2"_s); }), "POST",
        "/api/friends/blocks", R"({"targetUserId":"u2"})");
    row("unblockUser", op([](Catalogue &c) { return c.friendsApi.unblockUser(u"u2"_s); }), "DELETE",
        "/api/friends/blocks/u2");
}

void ApiRequestsTest::conversation_data()
{
    columns();
    const QString d = u"d1"_s;
    const QString m = u"m1"_s;
    // Row names such as "getAll" may occur again in other groups, since each test slot has a table
    // of its own.
    row("getAll", op([](Catalogue &c) { return c.conversationApi.getAll(); }), "GET",
        "/api/conversations");
    row("getConversation", op([=](Catalogue &c) { return c.conversationApi.getConversation(d); }),
        "GET", "/api/conversations/d1");
    row("createDirectConversation",
        op([](Catalogue &c) { return c.conversationApi.createDirectConversation(u"u2"_s); }),
        "POST", "/api/conversations/direct/u2");
    // Without a name the key is left out, not sent as null. The following row passes a name and
    // expects the key.
    row("createGroupConversation unnamed", op([](Catalogue &c) {
            return c.conversationApi.createGroupConversation({u"u2"_s, u"u3"_s});
        }),
        "POST", "/api/conversations/group", R"({"memberUserIds":["u2","u3"]})");
    row("createGroupConversation named", op([](Catalogue &c) {
            return c.conversationApi.createGroupConversation({u"u2"_s}, u"Trip"_s);
        }),
        "POST", "/api/conversations/group", R"({"memberUserIds":["u2"],"name":"Trip"})");
    // The ids are listed under "userIds" here but under "memberUserIds" when a group is created.
    // As above, the optional name is absent unless given.
    row("addMembers", op([=](Catalogue &c) { return c.conversationApi.addMembers(d, {u"u4"_s}); }),
        "POST", "/api/conversations/d1/members", R"({"userIds":["u4"]})");
    row("addMembers named",
        op([=](Catalogue &c) { return c.conversationApi.addMembers(d, {u"u4"_s}, u"G"_s); }),
        "POST", "/api/conversations/d1/members", R"({"userIds":["u4"],"name":"G"})");
    row("updateConversation",
        op([=](Catalogue &c) { return c.conversationApi.updateConversation(d, u"G2"_s); }), "PATCH",
        "/api/conversations/d1", R"({"name":"G2"})");
    // With no arguments beyond the conversation, the limit defaults to 50 and there is no
    // "before".
    row("getMessages newest", op([=](Catalogue &c) { return c.conversationApi.getMessages(d); }),
        "GET", "/api/conversations/d1/messages?limit=50");
    // Both optional arguments are given, so the limit of 20 replaces the default, and "before"
    // precedes it in the query.
    row("getMessages older",
        op([=](Catalogue &c) { return c.conversationApi.getMessages(d, m, 20); }), "GET",
        "/api/conversations/d1/messages?before=m1&limit=20");
    // The number of messages on either side is not passed by the row; the call itself asks for 25
    // before and 25 after.
    row("getMessageContext",
        op([=](Catalogue &c) { return c.conversationApi.getMessageContext(d, m); }), "GET",
        "/api/conversations/d1/messages/m1/context?before=25&after=25");
    // Only the content is sent when nothing else is set. The channel version of this call, in
    // message_data(), also sends a null reply id and an empty attachment list.
    row("sendMessage plain",
        op([=](Catalogue &c) { return c.conversationApi.sendMessage(d, {.content = u"hi"_s}); }),
        "POST", "/api/conversations/d1/messages", R"({"content":"hi"})");
    LinkPreview preview;
    preview.url = u"https://example.org"_s;
    preview.title = u"Example"_s;
    // The expected preview is built with the same toJson() the type provides, so this row checks
    // that the preview is placed under "linkPreview", not how its fields are spelled. The pointer
    // from constData() refers to a temporary, which lasts until row() has returned and copied the
    // text.
    row("sendMessage with preview", op([=](Catalogue &c) {
            return c.conversationApi.sendMessage(d, {.content = u"see"_s, .linkPreview = preview});
        }),
        "POST", "/api/conversations/d1/messages",
        QJsonDocument(QJsonObject{{u"content"_s, u"see"_s}, {u"linkPreview"_s, preview.toJson()}})
            .toJson()
            .constData());
    // The flag appears in the body when it is true. The plain row above shows that the key is
    // absent otherwise, and the two editMessage rows follow the same rule.
    row("sendMessage suppressed", op([=](Catalogue &c) {
            return c.conversationApi.sendMessage(d,
                                                 {.content = u"x"_s, .suppressLinkPreview = true});
        }),
        "POST", "/api/conversations/d1/messages", R"({"content":"x","suppressLinkPreview":true})");
    row("editMessage",
        op([=](Catalogue &c) { return c.conversationApi.editMessage(d, m, u"fixed"_s); }), "PATCH",
        "/api/conversations/d1/messages/m1", R"({"content":"fixed"})");
    row("editMessage suppressed",
        op([=](Catalogue &c) { return c.conversationApi.editMessage(d, m, u"fixed"_s, true); }),
        "PATCH", "/api/conversations/d1/messages/m1",
        R"({"content":"fixed","suppressLinkPreview":true})");
    row("deleteMessage", op([=](Catalogue &c) { return c.conversationApi.deleteMessage(d, m); }),
        "DELETE", "/api/conversations/d1/messages/m1");
    // The reason is trimmed, " rude " becoming "rude". In the next row nothing remains after
    // trimming, and the key is sent with null.
    row("reportMessage",
        op([=](Catalogue &c) { return c.conversationApi.reportMessage(d, m, u" rude "_s); }),
        "POST", "/api/conversations/d1/messages/m1/report", R"({"reason":"rude"})");
    row("reportMessage without reason",
        op([=](Catalogue &c) { return c.conversationApi.reportMessage(d, m, u"  "_s); }), "POST",
        "/api/conversations/d1/messages/m1/report", R"({"reason":null})");
    row("clearAllReactions",
        op([=](Catalogue &c) { return c.conversationApi.clearAllReactions(d, m); }), "DELETE",
        "/api/conversations/d1/messages/m1/reactions");
    // A GET names the emoji in its query, where each of its four UTF-8 bytes is escaped
    // separately: F0 9F 91 8D becomes "%F0%9F%91%8D". Adding and removing a reaction put it in the
    // body instead.
    row("getReactionDetails unicode", op([=](Catalogue &c) {
            return c.conversationApi.getReactionDetails(d, m, ReactionEmoji::unicode(u"👍"_s));
        }),
        "GET", "/api/conversations/d1/messages/m1/reactions/details?unicodeEmoji=%F0%9F%91%8D");
    // The kind of emoji picks the key: custom() gives "customEmojiId" and unicode() gives
    // "unicodeEmoji". Just the matching key is sent.
    row("addReaction custom", op([=](Catalogue &c) {
            return c.conversationApi.addReaction(d, m, ReactionEmoji::custom(u"e1"_s));
        }),
        "PUT", "/api/conversations/d1/messages/m1/reactions/me", R"({"customEmojiId":"e1"})");
    // This DELETE needs its body, since the path does not say which reaction to remove. The
    // expected text spells the emoji as its UTF-8 bytes, and parsing it yields the same string as
    // the character passed to the call.
    row("removeReaction unicode", op([=](Catalogue &c) {
            return c.conversationApi.removeReaction(d, m, ReactionEmoji::unicode(u"🎉"_s));
        }),
        "DELETE", "/api/conversations/d1/messages/m1/reactions/me",
        "{\"unicodeEmoji\":\"\xF0\x9F\x8E\x89\"}");
    // Joining, leaving and pinging are POSTs without a body; the path holds all they need.
    row("joinVoice", op([=](Catalogue &c) { return c.conversationApi.joinVoice(d); }), "POST",
        "/api/conversations/d1/voice/join");
    row("leaveVoice", op([=](Catalogue &c) { return c.conversationApi.leaveVoice(d); }), "POST",
        "/api/conversations/d1/voice/leave");
    row("getVoiceParticipants",
        op([=](Catalogue &c) { return c.conversationApi.getVoiceParticipants(d); }), "GET",
        "/api/conversations/d1/voice/participants");
    row("pingVoice", op([=](Catalogue &c) { return c.conversationApi.pingVoice(d); }), "POST",
        "/api/conversations/d1/voice/ping");
}

void ApiRequestsTest::message_data()
{
    columns();
    const QString ch = u"c1"_s;
    const QString m = u"m1"_s;
    row("getMessages newest", op([=](Catalogue &c) { return c.messageApi.getMessages(ch); }), "GET",
        "/api/channels/c1/messages?limit=50");
    // Passing "before" alone leaves the limit at its default of 50, and the parameter is still
    // sent.
    row("getMessages older", op([=](Catalogue &c) { return c.messageApi.getMessages(ch, m); }),
        "GET", "/api/channels/c1/messages?before=m1&limit=50");
    row("createAttachmentUploadSession",
        op([=](Catalogue &c) { return c.messageApi.createAttachmentUploadSession(ch, photo); }),
        "POST", "/api/channels/c1/messages/attachments/upload-session", photoBody);
    row("getAttachmentAccessUrl",
        op([=](Catalogue &c) { return c.messageApi.getAttachmentAccessUrl(ch, m, u"a1"_s); }),
        "GET", "/api/channels/c1/messages/m1/attachments/a1/access-url");
    // A plain channel message still carries its reply id as null and its attachments as an empty
    // array, unlike the suppress flag, whose key is missing when it is not set.
    row("send plain", op([=](Catalogue &c) { return c.messageApi.send(ch, {.content = u"hi"_s}); }),
        "POST", "/api/channels/c1/messages",
        R"({"content":"hi","replyToMessageId":null,"attachments":[]})");
    // An empty content is sent as "", not as null, when the message consists of attachments.
    // Designated initialisers must follow the order in which the fields are declared, so a new
    // field goes in at its declared place.
    row("send reply with files", op([=](Catalogue &c) {
            return c.messageApi.send(ch, {.content = u""_s,
                                          .replyToMessageId = m,
                                          .attachments = {{u"k1"_s, u"a.png"_s}},
                                          .suppressLinkPreview = true});
        }),
        "POST", "/api/channels/c1/messages",
        R"({"content":"","replyToMessageId":"m1",
            "attachments":[{"objectKey":"k1","fileName":"a.png"}],"suppressLinkPreview":true})");
    // The typed command is passed on whole, with its slash and its arguments, next to the id of
    // the command.
    row("executeCommand", op([=](Catalogue &c) {
            return c.messageApi.executeCommand(ch, u"cmd1"_s, u"/roll 2d6"_s);
        }),
        "POST", "/api/channels/c1/interactions/commands",
        R"({"commandId":"cmd1","rawInput":"/roll 2d6"})");
    row("edit", op([=](Catalogue &c) { return c.messageApi.edit(ch, m, u"e"_s); }), "PATCH",
        "/api/channels/c1/messages/m1", R"({"content":"e"})");
    row("delete", op([=](Catalogue &c) { return c.messageApi.deleteMessage(ch, m); }), "DELETE",
        "/api/channels/c1/messages/m1");
    // An empty reason is sent as null here too, matching the conversation reports.
    row("report", op([=](Catalogue &c) { return c.messageApi.report(ch, m, u""_s); }), "POST",
        "/api/channels/c1/messages/m1/report", R"({"reason":null})");
    row("clearAllReactions",
        op([=](Catalogue &c) { return c.messageApi.clearAllReactions(ch, m); }), "DELETE",
        "/api/channels/c1/messages/m1/reactions");
    row("getReactionDetails custom", op([=](Catalogue &c) {
            return c.messageApi.getReactionDetails(ch, m, ReactionEmoji::custom(u"e1"_s));
        }),
        "GET", "/api/channels/c1/messages/m1/reactions/details?customEmojiId=e1");
    // The plus in "+1" stays as it is, because JSON does not give it a meaning; in a query it
    // would need escaping.
    row("addReaction", op([=](Catalogue &c) {
            return c.messageApi.addReaction(ch, m, ReactionEmoji::unicode(u"+1"_s));
        }),
        "PUT", "/api/channels/c1/messages/m1/reactions/me", R"({"unicodeEmoji":"+1"})");
    row("removeReaction", op([=](Catalogue &c) {
            return c.messageApi.removeReaction(ch, m, ReactionEmoji::custom(u"e1"_s));
        }),
        "DELETE", "/api/channels/c1/messages/m1/reactions/me", R"({"customEmojiId":"e1"})");
    // Here the user id stands in the path where the calls for one's own reaction have "me", and
    // the body again names the emoji.
    row("removeUserReaction", op([=](Catalogue &c) {
            return c.messageApi.removeUserReaction(ch, m, u"u2"_s, ReactionEmoji::custom(u"e1"_s));
        }),
        "DELETE", "/api/channels/c1/messages/m1/reactions/users/u2", R"({"customEmojiId":"e1"})");
    row("getReadState", op([=](Catalogue &c) { return c.messageApi.getReadState(ch); }), "GET",
        "/api/channels/c1/read-state");
    row("updateReadState", op([=](Catalogue &c) { return c.messageApi.updateReadState(ch, m); }),
        "PUT", "/api/channels/c1/read-state", R"({"lastReadMessageId":"m1"})");
    row("getPins", op([=](Catalogue &c) { return c.messageApi.getPins(ch); }), "GET",
        "/api/channels/c1/pins");
    // Pinning and unpinning use the same path and no body, so the method alone decides which one
    // happens.
    row("pin", op([=](Catalogue &c) { return c.messageApi.pin(ch, m); }), "PUT",
        "/api/channels/c1/messages/m1/pin");
    row("unpin", op([=](Catalogue &c) { return c.messageApi.unpin(ch, m); }), "DELETE",
        "/api/channels/c1/messages/m1/pin");
    // Filters that are not set stay out of the query. That includes the limit, which getMessages()
    // fills with a default.
    row("search plain",
        op([=](Catalogue &c) { return c.messageApi.search(ch, {.q = u"hello"_s}); }), "GET",
        "/api/channels/c1/messages/search?q=hello");
    // The expected order is q, authorId, beforeMessageId, limit. The text "100% sure?" becomes
    // "100%25%20sure%3F", with the percent sign escaped so that it cannot be taken for the start
    // of an escape. The two adjacent literals join into a single target.
    row("search filtered", op([=](Catalogue &c) {
            return c.messageApi.search(ch, {.q = u"100% sure?"_s,
                                            .authorId = u"u1"_s,
                                            .beforeMessageId = u"m9"_s,
                                            .limit = 25});
        }),
        "GET",
        "/api/channels/c1/messages/search?q=100%25%20sure%3F&authorId=u1&beforeMessageId=m9"
        "&limit=25");
    row("getMessageContext",
        op([=](Catalogue &c) { return c.messageApi.getMessageContext(ch, m); }), "GET",
        "/api/channels/c1/messages/m1/context?before=25&after=25");
}

void ApiRequestsTest::notificationAndOthers_data()
{
    columns();
    row("getNotifications", op([](Catalogue &c) { return c.notificationApi.getNotifications(); }),
        "GET", "/api/notifications");
    row("getUnreadCount", op([](Catalogue &c) { return c.notificationApi.getUnreadCount(); }),
        "GET", "/api/notifications/unread-count");
    row("getChannelTagCounts",
        op([](Catalogue &c) { return c.notificationApi.getChannelTagCounts(); }), "GET",
        "/api/notifications/channel-tag-counts");
    // The rows from here to markAllAsRead post to one path, and the key in the body selects what
    // is marked. A single id is wrapped in a list, so it has the same form as the call with
    // several.
    row("markAsRead", op([](Catalogue &c) { return c.notificationApi.markAsRead(u"n1"_s); }),
        "POST", "/api/notifications/read", R"({"notificationIds":["n1"]})");
    row("markNotificationsAsRead", op([](Catalogue &c) {
            return c.notificationApi.markNotificationsAsRead({u"n1"_s, u"n2"_s});
        }),
        "POST", "/api/notifications/read", R"({"notificationIds":["n1","n2"]})");
    row("markChannelAsRead",
        op([](Catalogue &c) { return c.notificationApi.markChannelAsRead(u"c1"_s); }), "POST",
        "/api/notifications/read", R"({"channelId":"c1"})");
    row("markConversationAsRead",
        op([](Catalogue &c) { return c.notificationApi.markConversationAsRead(u"d1"_s); }), "POST",
        "/api/notifications/read", R"({"conversationId":"d1"})");
    row("markAllAsRead", op([](Catalogue &c) { return c.notificationApi.markAllAsRead(); }), "POST",
        "/api/notifications/read", R"({"markAll":true})");
    // The address to resolve goes into the body, so its question mark and equals sign need no
    // escaping and cannot mix with the request's own query.
    row("link preview resolve",
        op([](Catalogue &c) { return c.linkPreviewApi.resolve(u"https://example.org/a?b=c"_s); }),
        "POST", "/api/link-previews/resolve", R"({"url":"https://example.org/a?b=c"})");
    // Voice in a channel uses the same join and leave form as voice in a conversation, under
    // "/api/channels" instead of "/api/conversations".
    row("channel voice join", op([](Catalogue &c) { return c.channelVoice.join(u"v1"_s); }), "POST",
        "/api/channels/v1/voice/join");
    row("channel voice leave", op([](Catalogue &c) { return c.channelVoice.leave(u"v1"_s); }),
        "POST", "/api/channels/v1/voice/leave");
}

// Creates a QCoreApplication, which supplies an event loop for asynchronous work without needing a
// display. The moc include has to follow because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(ApiRequestsTest)
#include "tst_api_requests.moc"
