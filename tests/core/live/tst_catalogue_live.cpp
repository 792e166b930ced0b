// The REST catalogue against the local service: every module's main operations answer records
// that parse, refusals arrive as the service's error, ids stay inside their path segment and an
// expired access token is renewed once on the real refresh route.

#include "tests/core/live/LiveClient.h"
#include "tests/core/live/LiveService.h"

#include <QJsonDocument>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace corvane;
using namespace corvane::test;
using api::ApiResult;
using api::ApiStatus;

namespace {

template<typename T>
QString failure(const ApiResult<T> &result)
{
    if (result.ok())
        return {};
    const ApiError &error = result.error();
    return QStringLiteral("%1 %2: %3").arg(error.status).arg(error.code, error.message);
}

// Evaluates the call once, so a failure message never sends it again.
#define REQUIRE_OK(call)                                                                           \
    do {                                                                                           \
        const auto &requiredResult = (call);                                                       \
        QVERIFY2(requiredResult.ok(), qPrintable(failure(requiredResult)));                        \
    } while (false)

// The demo community as ada sees it, with the ids the checks need.
struct Demo
{
    LiveService service;
    LiveClient ada{service};
    QString studio = service.serverId(QStringLiteral("Corvane Studio"));
    QString games = service.serverId(QStringLiteral("Game Night"));
    QString general = service.channelId(QStringLiteral("general"));
    QString crew = service.conversationId(QStringLiteral("Release crew"));
    QString boraId = service.userId(QStringLiteral("bora"));

    bool ready() { return service.isRunning() && ada.signIn(QStringLiteral("ada")); }
};

// Empty when the call succeeded and its answer passed `accept`; else what went wrong.
template<typename T, typename Accept>
QString check(QFuture<ApiResult<T>> future, Accept accept, const char *expectation)
{
    const ApiResult<T> result = await(future);
    if (!result.ok())
        return failure(result);
    return accept(result.value()) ? QString() : QString::fromLatin1(expectation);
}

using Read = std::function<QString(Demo &)>;

template<typename T>
bool hasNamed(const QList<T> &records, const QString &name)
{
    return std::any_of(records.cbegin(), records.cend(),
                       [&](const T &record) { return record.name == name; });
}

// The reads of every module, each with what the demo data makes certain about its answer.
const QHash<QString, Read> &reads()
{
    static const QHash<QString, Read> table{
        {QStringLiteral("serverApi.getAll"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getAll(),
                 [](const QList<Server> &servers) {
                     return servers.size() == 2 && hasNamed(servers, QStringLiteral("Game Night"));
                 },
                 "both demo servers");
         }},
        {QStringLiteral("serverApi.getServer"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getServer(d.studio),
                 [&](const Server &server) {
                     return server.id == d.studio &&
                            server.name == QStringLiteral("Corvane Studio");
                 },
                 "the studio");
         }},
        {QStringLiteral("serverApi.getChannels"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getChannels(d.studio),
                 [](const QList<Channel> &channels) {
                     return channels.size() == 5 && hasNamed(channels, QStringLiteral("Lounge"));
                 },
                 "three text and two voice channels");
         }},
        {QStringLiteral("serverApi.getChannelCategories"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getChannelCategories(d.studio),
                 [](const QList<ChannelCategory> &categories) {
                     return categories.size() == 2 && hasNamed(categories, QStringLiteral("Voice"));
                 },
                 "two categories");
         }},
        {QStringLiteral("serverApi.getMembers"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getMembers(d.studio),
                 [](const QList<ServerMember> &members) { return members.size() == 5; },
                 "five members");
         }},
        {QStringLiteral("serverApi.getMemberDirectoryPage"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getMemberDirectoryPage(d.studio, std::nullopt, 2),
                 [](const MemberDirectoryPage &page) {
                     return page.members.size() == 2 && page.nextCursor.has_value();
                 },
                 "a first page of two with a cursor");
         }},
        {QStringLiteral("serverApi.getRoles"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getRoles(d.studio),
                 [](const QList<Role> &roles) {
                     return hasNamed(roles, QStringLiteral("Moderators")) &&
                            hasNamed(roles, QStringLiteral("Crew"));
                 },
                 "the two demo roles");
         }},
        {QStringLiteral("serverApi.getChannelReadStates"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getChannelReadStates(d.studio),
                 [](const QList<ChannelReadState> &) { return true; }, "");
         }},
        {QStringLiteral("serverApi.getCommands"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getCommands(d.studio),
                 [](const QList<SlashCommand> &) { return true; }, "");
         }},
        {QStringLiteral("serverApi.getVoiceState"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getVoiceState(d.studio),
                 [](const QList<VoiceChannelState> &) { return true; }, "");
         }},
        {QStringLiteral("serverApi.getEmojis"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getEmojis(d.studio),
                 [](const QList<CustomEmoji> &emojis) { return emojis.isEmpty(); }, "no emoji");
         }},
        {QStringLiteral("serverApi.getBans"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getBans(d.studio),
                 [](const QJsonArray &bans) { return bans.isEmpty(); }, "no bans");
         }},
        {QStringLiteral("serverApi.getChannelPermissions"),
         [](Demo &d) {
             return check(
                 d.ada.api->serverApi.getChannelPermissions(d.studio, d.general),
                 [](const QList<PermissionOverwrite> &) { return true; }, "");
         }},
        {QStringLiteral("messageApi.getMessages"),
         [](Demo &d) {
             return check(
                 d.ada.api->messageApi.getMessages(d.general),
                 [](const api::MessagePage &page) {
                     return page.messages.size() == 50 && page.hasMore &&
                            page.oldestId == page.messages.first().id &&
                            page.messages.last().content.endsWith(QStringLiteral("(#240)"));
                 },
                 "the newest 50 of 240, oldest first");
         }},
        {QStringLiteral("messageApi.getReadState"),
         [](Demo &d) {
             return check(
                 d.ada.api->messageApi.getReadState(d.general),
                 [&](const ChannelReadState &state) { return state.channelId == d.general; },
                 "the read state of general");
         }},
        {QStringLiteral("messageApi.search"),
         [](Demo &d) {
             return check(
                 d.ada.api->messageApi.search(d.general, {.q = QStringLiteral("Lunch at noon")}),
                 [](const api::SearchResults &found) { return !found.results.isEmpty(); },
                 "seeded lunch messages");
         }},
        {QStringLiteral("conversationApi.getAll"),
         [](Demo &d) {
             return check(
                 d.ada.api->conversationApi.getAll(),
                 [&](const QList<Conversation> &conversations) {
                     return std::any_of(conversations.cbegin(), conversations.cend(),
                                        [&](const Conversation &c) { return c.id == d.crew; });
                 },
                 "the release crew group");
         }},
        {QStringLiteral("conversationApi.getMessages"),
         [](Demo &d) {
             return check(
                 d.ada.api->conversationApi.getMessages(d.crew),
                 [](const api::MessagePage &page) {
                     return page.messages.size() == 30 && !page.hasMore;
                 },
                 "all 30 group messages");
         }},
        {QStringLiteral("friendsApi.getOverview"),
         [](Demo &d) {
             return check(
                 d.ada.api->friendsApi.getOverview(),
                 [](const FriendsOverview &overview) {
                     return overview.friends.size() == 2 && overview.incomingRequests.size() == 1 &&
                            overview.incomingRequests.first().user.username ==
                                QStringLiteral("deniz");
                 },
                 "bora and cem, and deniz asking");
         }},
        {QStringLiteral("friendsApi.search"),
         [](Demo &d) {
             return check(
                 d.ada.api->friendsApi.search(QStringLiteral("eli")),
                 [](const QList<UserSearchResult> &found) {
                     return found.size() == 1 && found.first().username == QStringLiteral("eli");
                 },
                 "eli");
         }},
        {QStringLiteral("userApi.getMe"),
         [](Demo &d) {
             return check(
                 d.ada.api->userApi.getMe(),
                 [](const User &me) { return me.username == QStringLiteral("ada"); }, "ada");
         }},
        {QStringLiteral("userApi.getProfileSummary"),
         [](Demo &d) {
             return check(
                 d.ada.api->userApi.getProfileSummary(d.boraId),
                 [](const QJsonObject &summary) { return !summary.isEmpty(); }, "a summary");
         }},
        {QStringLiteral("notificationApi.getCenter"),
         [](Demo &d) {
             return check(
                 d.ada.api->notificationApi.getCenter(),
                 [](const NotificationCenterSnapshot &center) { return center.unreadCount == 0; },
                 "nothing unread yet");
         }},
        {QStringLiteral("legalApi.getCatalog"),
         [](Demo &d) {
             return check(
                 d.ada.api->legalApi.getCatalog(),
                 [](const QJsonArray &documents) {
                     return !documents.isEmpty() && !documents.first()
                                                         .toObject()
                                                         .value(QStringLiteral("slug"))
                                                         .toString()
                                                         .isEmpty();
                 },
                 "documents with a slug");
         }},
    };
    return table;
}

} // namespace

class TestCatalogueLive : public QObject
{
    Q_OBJECT

private slots:
    void readsParse_data()
    {
        QTest::addColumn<QString>("operation");
        QStringList names = reads().keys();
        names.sort();
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void readsParse()
    {
        QFETCH(QString, operation);
        Demo d;
        QVERIFY(d.ready());
        const QString problem = reads().value(operation)(d);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void memberDirectoryPagesThroughEveryoneOnce()
    {
        Demo d;
        QVERIFY(d.ready());
        QStringList seen;
        std::optional<QString> cursor;
        int pages = 0;
        do {
            const auto page =
                await(d.ada.api->serverApi.getMemberDirectoryPage(d.studio, cursor, 2));
            REQUIRE_OK(page);
            QVERIFY(page.value().members.size() <= 2);
            for (const ServerMember &member : page.value().members)
                seen.append(member.username);
            cursor = page.value().nextCursor;
            QVERIFY(++pages <= 3);
        } while (cursor);
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("ada"), QStringLiteral("bora"), QStringLiteral("cem"),
                              QStringLiteral("deniz"), QStringLiteral("eli")}));
    }

    void channelMessageLifecycle()
    {
        Demo d;
        QVERIFY(d.ready());
        api::MessageApi &messages = d.ada.api->messageApi;

        const ApiStatus sent =
            await(messages.send(d.general, {.content = QStringLiteral("Live test message")}));
        REQUIRE_OK(sent);
        auto page = await(messages.getMessages(d.general, std::nullopt, 1));
        REQUIRE_OK(page);
        QCOMPARE(page.value().messages.size(), 1);
        const Message posted = page.value().messages.first();
        QCOMPARE(posted.content, QStringLiteral("Live test message"));
        QCOMPARE(posted.authorId, d.ada.userId());

        const auto edited =
            await(messages.edit(d.general, posted.id, QStringLiteral("Edited live message")));
        REQUIRE_OK(edited);
        QCOMPARE(edited.value().id, posted.id);
        QCOMPARE(edited.value().content, QStringLiteral("Edited live message"));
        QVERIFY(edited.value().editedAt.has_value());

        const auto thumbs = api::ReactionEmoji::unicode(QStringLiteral("👍"));
        const auto reacted = await(messages.addReaction(d.general, posted.id, thumbs));
        REQUIRE_OK(reacted);
        QCOMPARE(reacted.value().size(), 1);
        QCOMPARE(reacted.value().first().unicodeEmoji, std::optional(QStringLiteral("👍")));
        QCOMPARE(reacted.value().first().count, 1);
        QVERIFY(reacted.value().first().reactedByCurrentUser);
        const auto details = await(messages.getReactionDetails(d.general, posted.id, thumbs));
        REQUIRE_OK(details);
        QCOMPARE(details.value().size(), 1);
        const auto unreacted = await(messages.removeReaction(d.general, posted.id, thumbs));
        REQUIRE_OK(unreacted);
        QVERIFY(unreacted.value().isEmpty());

        REQUIRE_OK(await(messages.pin(d.general, posted.id)));
        auto pins = await(messages.getPins(d.general));
        REQUIRE_OK(pins);
        QCOMPARE(pins.value().size(), 1);
        QCOMPARE(pins.value().first().id, posted.id);
        QVERIFY(pins.value().first().pinnedAt.has_value());
        REQUIRE_OK(await(messages.unpin(d.general, posted.id)));
        pins = await(messages.getPins(d.general));
        REQUIRE_OK(pins);
        QVERIFY(pins.value().isEmpty());

        const auto context = await(messages.getMessageContext(d.general, posted.id));
        REQUIRE_OK(context);
        QCOMPARE(context.value().messageId, posted.id);

        const auto read = await(messages.updateReadState(d.general, posted.id));
        REQUIRE_OK(read);
        QCOMPARE(read.value().lastReadMessageId, std::optional(posted.id));
        QCOMPARE(read.value().unreadCount, 0);

        REQUIRE_OK(await(messages.deleteMessage(d.general, posted.id)));
        page = await(messages.getMessages(d.general, std::nullopt, 1));
        REQUIRE_OK(page);
        QVERIFY(page.value().messages.isEmpty() || page.value().messages.first().id != posted.id ||
                page.value().messages.first().isDeleted);
    }

    void conversationMessageLifecycle()
    {
        Demo d;
        QVERIFY(d.ready());
        api::ConversationApi &conversations = d.ada.api->conversationApi;

        const auto sent =
            await(conversations.sendMessage(d.crew, {.content = QStringLiteral("Crew, hello")}));
        REQUIRE_OK(sent);
        QCOMPARE(sent.value().conversationId, d.crew);
        QCOMPARE(sent.value().content, QStringLiteral("Crew, hello"));

        const auto edited =
            await(conversations.editMessage(d.crew, sent.value().id, QStringLiteral("Crew, hi")));
        REQUIRE_OK(edited);
        QCOMPARE(edited.value().content, QStringLiteral("Crew, hi"));

        const auto reacted = await(conversations.addReaction(
            d.crew, sent.value().id, api::ReactionEmoji::unicode(QStringLiteral("🎉"))));
        REQUIRE_OK(reacted);
        QCOMPARE(reacted.value().size(), 1);

        REQUIRE_OK(await(conversations.deleteMessage(d.crew, sent.value().id)));
        const auto page = await(conversations.getMessages(d.crew, std::nullopt, 1));
        REQUIRE_OK(page);
        QVERIFY(page.value().messages.first().id != sent.value().id ||
                page.value().messages.first().isDeleted);

        // A direct conversation with a friend opens and answers the same record as the list.
        const auto direct = await(conversations.createDirectConversation(d.boraId));
        REQUIRE_OK(direct);
        QCOMPARE(direct.value().type, QStringLiteral("direct"));
        const auto again = await(conversations.getConversation(direct.value().id));
        REQUIRE_OK(again);
        QCOMPARE(again.value().id, direct.value().id);
    }

    void invitesJoinOnce()
    {
        Demo d;
        QVERIFY(d.ready());
        const auto invite = await(d.ada.api->serverApi.createInvite(d.studio, true));
        REQUIRE_OK(invite);
        QVERIFY(!invite.value().code.isEmpty());
        const auto listed = await(d.ada.api->serverApi.getInvites(d.studio));
        REQUIRE_OK(listed);
        QCOMPARE(listed.value().size(), 1);

        // eli is in the studio only; bora's Game Night takes him by invite.
        LiveClient bora(d.service);
        QVERIFY(bora.signIn(QStringLiteral("bora")));
        const auto gamesInvite = await(bora.api->serverApi.createInvite(d.games, false));
        REQUIRE_OK(gamesInvite);

        LiveClient eli(d.service);
        QVERIFY(eli.signIn(QStringLiteral("eli")));
        const auto preview = await(eli.api->inviteApi.get(gamesInvite.value().code));
        REQUIRE_OK(preview);
        QCOMPARE(preview.value().serverId, d.games);
        QCOMPARE(preview.value().serverName, QStringLiteral("Game Night"));
        QCOMPARE(preview.value().memberCount, 3);

        const auto joined = await(eli.api->inviteApi.join(gamesInvite.value().code));
        REQUIRE_OK(joined);
        QCOMPARE(joined.value().id, d.games);
        const auto twice = await(eli.api->inviteApi.join(gamesInvite.value().code));
        QVERIFY(!twice.ok());
        QCOMPARE(twice.error().code, QStringLiteral("invites.already_member"));
        QCOMPARE(twice.error().status, 409);
    }

    void mentionNotificationIsReadOnce()
    {
        Demo d;
        QVERIFY(d.ready());
        LiveClient bora(d.service);
        QVERIFY(bora.signIn(QStringLiteral("bora")));
        REQUIRE_OK(await(bora.api->messageApi.send(
            d.general,
            {.content = QStringLiteral("<@%1> the build is green").arg(d.ada.userId())})));

        auto center = await(d.ada.api->notificationApi.getCenter());
        REQUIRE_OK(center);
        QCOMPARE(center.value().unreadCount, 1);
        QCOMPARE(center.value().notifications.size(), 1);
        const NotificationItem item = center.value().notifications.first();
        QCOMPARE(item.type, QStringLiteral("channelTag"));
        QCOMPARE(item.channelId, std::optional(d.general));
        QCOMPARE(item.actorId, std::optional(d.boraId));
        QVERIFY(!item.isRead);
        QCOMPARE(center.value().channelTagCounts.value(d.general), 1);

        REQUIRE_OK(await(d.ada.api->notificationApi.markAsRead(item.id)));
        center = await(d.ada.api->notificationApi.getCenter());
        REQUIRE_OK(center);
        QCOMPARE(center.value().unreadCount, 0);
        QVERIFY(center.value().notifications.first().isRead);
        QVERIFY(center.value().channelTagCounts.isEmpty());
    }

    void friendRequestAccepted()
    {
        Demo d;
        QVERIFY(d.ready());
        auto overview = await(d.ada.api->friendsApi.getOverview());
        REQUIRE_OK(overview);
        QCOMPARE(overview.value().incomingRequests.size(), 1);
        REQUIRE_OK(await(d.ada.api->friendsApi.acceptRequest(
            overview.value().incomingRequests.first().friendshipId)));
        overview = await(d.ada.api->friendsApi.getOverview());
        REQUIRE_OK(overview);
        QCOMPARE(overview.value().friends.size(), 3);
        QVERIFY(overview.value().incomingRequests.isEmpty());
    }

    // A refusal is the service's own error: its status and code reach the caller unchanged.
    void refusalsCarryTheServiceCode_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("server of others")
            << "eli"
            << "getServer games" << 404 << "moderation.server_not_found";
        QTest::newRow("rename without the right")
            << "eli"
            << "rename studio" << 403 << "messages.operation_forbidden";
        QTest::newRow("edit another's message")
            << "cem"
            << "edit ada's message" << 403 << "messages.operation_forbidden";
        QTest::newRow("unknown invite") << "eli"
                                        << "invite nope" << 404 << "invites.not_found";
        QTest::newRow("unknown message")
            << "ada"
            << "context of unknown" << 404 << "messages.message_not_found";
        QTest::newRow("owner leaving") << "ada"
                                       << "leave studio" << 409 << "moderation.owner_cannot_leave";
    }
    void refusalsCarryTheServiceCode()
    {
        QFETCH(QString, user);
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(QString, code);
        Demo d;
        QVERIFY(d.ready());
        LiveClient other(d.service);
        LiveClient &client = user == QStringLiteral("ada") ? d.ada : other;
        if (&client == &other)
            QVERIFY(other.signIn(user));
        api::Catalogue &api = *client.api;

        std::optional<ApiError> error;
        auto take = [&](const auto &result) {
            if (!result.ok())
                error = result.error();
        };
        if (call == QStringLiteral("getServer games")) {
            take(await(api.serverApi.getServer(d.games)));
        } else if (call == QStringLiteral("rename studio")) {
            take(await(api.serverApi.update(d.studio, QStringLiteral("Taken over"))));
        } else if (call == QStringLiteral("edit ada's message")) {
            const auto mine = await(d.ada.api->conversationApi.sendMessage(
                d.crew, {.content = QStringLiteral("ada's own words")}));
            REQUIRE_OK(mine);
            take(await(api.conversationApi.editMessage(d.crew, mine.value().id,
                                                       QStringLiteral("cem's words"))));
        } else if (call == QStringLiteral("invite nope")) {
            take(await(api.inviteApi.get(QStringLiteral("nope"))));
        } else if (call == QStringLiteral("context of unknown")) {
            take(await(api.messageApi.getMessageContext(d.general, QStringLiteral("unknown"))));
        } else if (call == QStringLiteral("leave studio")) {
            take(await(api.serverApi.leave(d.studio)));
        } else {
            QFAIL("no such call");
        }
        QVERIFY2(error.has_value(), "the service accepted the call");
        QCOMPARE(error->status, status);
        QCOMPARE(error->code, code);
        QVERIFY(!error->message.isEmpty());
        QCOMPARE(client.reloader.reloads, 0); // a plain refusal signs nobody out
    }

    // Ids from links and events go into paths; none of them may reach another route.
    void idsStayInsideTheirSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << "..";
        QTest::newRow("parent then route") << "../channels";
        QTest::newRow("two segments") << "a/b";
        QTest::newRow("encoded slash") << "..%2F..";
        QTest::newRow("query") << "x?limit=1";
        QTest::newRow("fragment") << "x#y";
    }
    void idsStayInsideTheirSegment()
    {
        QFETCH(QString, id);
        Demo d;
        QVERIFY(d.ready());
        api::Catalogue &api = *d.ada.api;

        // Each of these, were the id spliced in as text, would name a route that answers.
        const auto server = await(api.serverApi.getServer(d.studio + QLatin1Char('/') + id));
        QVERIFY(!server.ok());
        const auto invite = await(api.inviteApi.get(id));
        QVERIFY(!invite.ok());
        QVERIFY(invite.error().status == 404 || !invite.error().hasAnswer());
        const auto messages = await(api.messageApi.getMessages(id));
        QVERIFY(!messages.ok());

        // And the destructive ones leave everything where it was: "/servers/S/channels/.."
        // would be the server itself, "/servers/S/invites/../channels/G" its general channel.
        QVERIFY(!await(api.serverApi.deleteChannel(d.studio, id)).ok());
        QVERIFY(
            !await(api.serverApi.deleteInvite(d.studio, QStringLiteral("../channels/") + id)).ok());
        QVERIFY(
            !await(api.serverApi.deleteInvite(d.studio, QStringLiteral("../channels/") + d.general))
                 .ok());
        QVERIFY(!await(api.messageApi.deleteMessage(d.general, id)).ok());
        const auto channels = await(api.serverApi.getChannels(d.studio));
        REQUIRE_OK(channels);
        QCOMPARE(channels.value().size(), 5);
        QVERIFY(hasNamed(channels.value(), QStringLiteral("general")));
    }

    void serverSideRoutesOfTraversalStayShut()
    {
        // The same in the raw: what the service answers when "../" does reach it encoded.
        Demo d;
        QVERIFY(d.ready());
        const auto answer = await(d.ada.authorizedRequest(
            "DELETE", QStringLiteral("/servers/%1/channels/..%2F..%2Fservers%2F%1").arg(d.studio)));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->status, 404);
        const auto still = await(d.ada.api->serverApi.getServer(d.studio));
        REQUIRE_OK(still);
    }

    // An access token past its expiry is renewed once on POST /auth/refresh and the call then
    // succeeds: whether the client notices first (before sending) or the service does (a 401).
    void expiredTokenIsRefreshedOnce_data()
    {
        QTest::addColumn<bool>("serviceNotices");
        QTest::addColumn<bool>("throughFetch");
        QTest::newRow("client notices, REST client") << false << false;
        QTest::newRow("client notices, authorizedFetch") << false << true;
        QTest::newRow("service refuses, REST client") << true << false;
        QTest::newRow("service refuses, authorizedFetch") << true << true;
    }
    void expiredTokenIsRefreshedOnce()
    {
        QFETCH(bool, serviceNotices);
        QFETCH(bool, throughFetch);
        Demo d;
        QVERIFY(d.ready());
        const QString before = d.ada.accessToken();
        const QString refreshBefore =
            d.ada.stored.readStoredToken(StoredSession::refreshTokenEntry).value_or(QString());
        // Access tokens live 15 minutes. Time passing moves both clocks; a client clock that
        // runs behind leaves the expiry for the service to notice.
        d.service.shiftClock(16 * 60);
        if (!serviceNotices)
            d.ada.clock.shiftSeconds = 16 * 60;

        QString username;
        if (throughFetch) {
            const auto answer = await(d.ada.authorizedRequest("GET", QStringLiteral("/users/me")));
            QVERIFY(answer.has_value());
            QCOMPARE(answer->status, 200);
            username = QJsonDocument::fromJson(answer->body)
                           .object()
                           .value(QStringLiteral("username"))
                           .toString();
        } else {
            const auto me = await(d.ada.api->userApi.getMe());
            REQUIRE_OK(me);
            username = me.value().username;
        }
        QCOMPARE(username, QStringLiteral("ada"));
        QCOMPARE(d.ada.requestsTo(QStringLiteral("/auth/refresh")), 1);
        QCOMPARE(d.ada.requestsTo(QStringLiteral("/users/me")), serviceNotices ? 2 : 1);
        QVERIFY(d.ada.accessToken() != before);
        QVERIFY(d.ada.stored.readStoredToken(StoredSession::refreshTokenEntry) != refreshBefore);
        QCOMPARE(d.ada.reloader.reloads, 0);

        // The renewed token serves the next call without another refresh.
        REQUIRE_OK(await(d.ada.api->userApi.getMe()));
        QCOMPARE(d.ada.requestsTo(QStringLiteral("/auth/refresh")), 1);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueLive)
#include "tst_catalogue_live.moc"
