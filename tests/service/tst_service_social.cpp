/*
 * Exercises the service's social side through its routes: friendships and blocks, conversations,
 * profiles and notes, invites, moderation, voice and link previews. Each test builds its own
 * ServiceFixture, so nothing carries over from one test or data row to the next, but inside a test
 * the steps build on each other and their order matters. Users are registered first, and the JSON
 * that comes back supplies the id and token for later calls, so the token passed decides who is
 * acting. Outcomes are read from reply statuses, error codes and bodies, and from the events the
 * fixture has recorded so far.
 */
#include "service/api/ServerRoutes.h"
#include "tests/service/ServiceFixture.h"

using namespace corvane::service;
using namespace corvane::service::testing;
using namespace Qt::StringLiterals;

namespace {

// Reads the id straight from the database instead of through a route, so it works whoever is
// acting in the test. The query has no ordering, so it suits servers where any channel of the type
// will do. Callers create a server and add no channels themselves, so they rely on a new server
// already having a text and a voice channel.
QString channelOfType(ServiceFixture &fixture, const QString &serverId, const QString &type)
{
    // The two values are bound in the order of the question marks, server first and type second.
    return fixture.service->database()
        .scalar(QStringLiteral("SELECT id FROM channels WHERE server_id = ? AND type = ?"),
                {serverId, type})
        .toString();
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot whose name ends in _data supplies
// the rows for the slot without that ending. A failed QCOMPARE or QVERIFY returns from the
// function it stands in, so later steps do not run on a broken state. That is also why the lambdas
// below return values and leave the comparing to the test body.
class TestServiceSocial : public QObject
{
    Q_OBJECT

private slots:
    // Walks one pair of users from request to friendship to block. The direct conversation is
    // opened before the block on purpose of the later steps: they show what a block does to a
    // conversation that already exists.
    void friendRequestsAndBlocks()
    {
        ServiceFixture fixture;
        const QJsonObject ann = fixture.registerUser(QStringLiteral("ann"));
        const QJsonObject ben = fixture.registerUser(QStringLiteral("ben"));
        // Sending a request answers 204 with no body, so the id of the friendship has to be
        // fetched from the friends overview.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/friends/requests"),
                           QJsonObject{{QStringLiteral("targetUserId"), idOf(ben)}}, tokenOf(ann))
                     .status,
                 204);
        // Read with ben's token, because the request is incoming only from his side.
        const QJsonObject overview =
            fixture.call("GET", QStringLiteral("/friends"), QByteArray(), tokenOf(ben)).object();
        const QJsonArray incoming = overview.value(QStringLiteral("incomingRequests")).toArray();
        QCOMPARE(incoming.size(), 1);
        // Takes the first notification recorded, which holds as long as nothing before ann's
        // request creates one. A step added above that notifies somebody would shift this check to
        // the wrong event.
        QCOMPARE(fixture.events.named(QStringLiteral("NotificationCreated"))
                     .first()
                     .payload.value(QStringLiteral("type"))
                     .toString(),
                 QStringLiteral("friend_request_received"));
        // The accept route is addressed by this friendship id, not by a user id. Ann's refused
        // attempt must leave the request pending, since ben accepts the same id right after.
        const QString friendshipId =
            incoming.first().toObject().value(QStringLiteral("friendshipId")).toString();
        // Only the addressee accepts.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/friends/requests/%1/accept").arg(friendshipId),
                           QByteArray(), tokenOf(ann))
                     .status,
                 404);
        // Same path as the refused call, with only the token changed, so the difference between
        // 404 and 204 comes from who is asking.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/friends/requests/%1/accept").arg(friendshipId),
                           QByteArray(), tokenOf(ben))
                     .status,
                 204);
        // Looks from ann's side although ben did the accepting, to show that one acceptance makes
        // the friendship visible to the requester too.
        QCOMPARE(fixture.call("GET", QStringLiteral("/friends"), QByteArray(), tokenOf(ann))
                     .object()
                     .value(QStringLiteral("friends"))
                     .toArray()
                     .size(),
                 1);

        // The path names the other person and the caller is taken from the token. The status is
        // 200, unlike the 201 that creating a group answers further down.
        const Reply direct =
            fixture.call("POST", QStringLiteral("/conversations/direct/%1").arg(idOf(ben)),
                         QByteArray(), tokenOf(ann));
        QCOMPARE(direct.status, 200);
        const QString conversationId = direct.object().value(QStringLiteral("id")).toString();
        // Ben opens the conversation from his end and must get the id ann got. A pair has one
        // direct conversation whichever of them asks, and asking again returns it.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/conversations/direct/%1").arg(idOf(ann)),
                           QByteArray(), tokenOf(ben))
                     .object()
                     .value(QStringLiteral("id"))
                     .toString(),
                 conversationId);

        // From here ben is the blocker and ann the blocked one. The remaining calls use ann's
        // token.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/friends/blocks"),
                           QJsonObject{{QStringLiteral("targetUserId"), idOf(ann)}}, tokenOf(ben))
                     .status,
                 204);
        // One overview shows both effects of the block for ann: the friendship is gone from her
        // list, and ben is reported among the users who block her.
        const QJsonObject afterBlock =
            fixture.call("GET", QStringLiteral("/friends"), QByteArray(), tokenOf(ann)).object();
        QVERIFY(afterBlock.value(QStringLiteral("friends")).toArray().isEmpty());
        QCOMPARE(afterBlock.value(QStringLiteral("blockedByUsers")).toArray().size(), 1);
        // The conversation id from before the block is still usable in the path. The message is
        // refused with 403 and a specific code, not with 404, so the conversation has not vanished
        // for ann.
        const Reply blocked = fixture.call(
            "POST", QStringLiteral("/conversations/%1/messages").arg(conversationId),
            QJsonObject{{QStringLiteral("content"), QStringLiteral("hi")}}, tokenOf(ann));
        QCOMPARE(blocked.status, 403);
        QCOMPARE(blocked.code(), QStringLiteral("messages.direct_message_blocked"));
        // Nor may the blocked one ask to be friends again, or put the blocker in a group.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/friends/requests"),
                           QJsonObject{{QStringLiteral("targetUserId"), idOf(ben)}}, tokenOf(ann))
                     .status,
                 403);
        // Ben is the only member asked for, and the refusal carries the same code as the direct
        // message above. Clients therefore see one reason for both cases.
        const Reply group = fixture.call(
            "POST", QStringLiteral("/conversations/group"),
            QJsonObject{{QStringLiteral("memberUserIds"), QJsonArray{idOf(ben)}}}, tokenOf(ann));
        QCOMPARE(group.status, 403);
        QCOMPARE(group.code(), QStringLiteral("messages.direct_message_blocked"));
    }

    // Each step is "<who> <what>": who is ann or ben, what is request, accept, reject,
    // withdraw, block or unblock (of the other one).
    void searchTellsTheRelationship_data()
    {
        // The two result columns hold the relationshipState expected in a search: annSees is what
        // ann's search says about ben, benSees is what ben's search says about ann. The columns
        // must be declared before the rows, and each row streams its values in this order.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("annSees");
        QTest::addColumn<QString>("benSees");
        // With no steps the loop in the test does nothing, so this row checks the state of two
        // freshly registered users.
        QTest::newRow("strangers") << QStringList{} << u"none"_s << u"none"_s;
        // The one row where the two sides differ, and the one where a friendship id is expected in
        // the search results.
        QTest::newRow("request sent")
            << QStringList{u"ann request"_s} << u"outgoing"_s << u"incoming"_s;
        QTest::newRow("accepted") << QStringList{u"ann request"_s, u"ben accept"_s} << u"friends"_s
                                  << u"friends"_s;
        // There is no accept step here: the second request, sent while the first is pending, has
        // to count as the acceptance.
        QTest::newRow("crossing requests befriend")
            << QStringList{u"ann request"_s, u"ben request"_s} << u"friends"_s << u"friends"_s;
        // Rejecting is ben's step and withdrawing, in the next row, is ann's. Both must lead back
        // to the state of strangers.
        QTest::newRow("rejected") << QStringList{u"ann request"_s, u"ben reject"_s} << u"none"_s
                                  << u"none"_s;
        QTest::newRow("withdrawn")
            << QStringList{u"ann request"_s, u"ann withdraw"_s} << u"none"_s << u"none"_s;
        // Both sides read blocked although only ben blocked, so the state does not tell who did
        // it.
        QTest::newRow("blocking ends a friendship")
            << QStringList{u"ann request"_s, u"ben accept"_s, u"ben block"_s} << u"blocked"_s
            << u"blocked"_s;
        // Starts without a friendship, so unblocking leads to none. The row says nothing about
        // whether an earlier friendship would come back.
        QTest::newRow("unblocked")
            << QStringList{u"ben block"_s, u"ben unblock"_s} << u"none"_s << u"none"_s;
    }

    // Runs once per row: plays the steps through the routes, then lets each user search for the
    // other and compares what they are told.
    void searchTellsTheRelationship()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, annSees);
        QFETCH(QString, benSees);
        // Created inside the test function, so each row starts from two users with no history.
        ServiceFixture fixture;
        // Keyed by the names used in the steps, so a step's first word finds the token of the one
        // acting and the id of the other.
        const QHash<QString, QJsonObject> users{
            {QStringLiteral("ann"), fixture.registerUser(QStringLiteral("ann"))},
            {QStringLiteral("ben"), fixture.registerUser(QStringLiteral("ben"))}};
        // Looks up the id of the pending request afresh at each call, from ann's outgoing list.
        // This works because in the rows that need the id it is ann who sent the request. With
        // nothing pending the lookup ends in an empty string.
        auto pendingId = [&] {
            return fixture
                .call("GET", QStringLiteral("/friends"), QByteArray(),
                      tokenOf(users[QStringLiteral("ann")]))
                .object()
                .value(QStringLiteral("outgoingRequests"))
                .toArray()
                .first()
                .toObject()
                .value(QStringLiteral("friendshipId"))
                .toString();
        };
        for (const QString &step : steps) {
            // For "ann request" the part before the space gives ann as the one acting and the part
            // after it gives request. The token is then ann's, and the other user is ben.
            const QString who = step.section(u' ', 0, 0);
            const QString what = step.section(u' ', 1, 1);
            const QString token = tokenOf(users[who]);
            const QString other = idOf(users[who == QStringLiteral("ann") ? QStringLiteral("ben")
                                                                          : QStringLiteral("ann")]);
            // Request and block name the other user in the body. Unblock puts the same id in the
            // path, and accept, reject and withdraw use the friendship id instead.
            const QJsonObject target{{QStringLiteral("targetUserId"), other}};
            Reply reply;
            // Accept and reject share a branch because the word itself is the last part of the
            // path. The final branch takes unblock and anything not matched before it, so a new
            // kind of step needs its own branch above it.
            if (what == QStringLiteral("request"))
                reply = fixture.call("POST", QStringLiteral("/friends/requests"), target, token);
            else if (what == QStringLiteral("accept") || what == QStringLiteral("reject"))
                reply = fixture.call(
                    "POST", QStringLiteral("/friends/requests/%1/%2").arg(pendingId(), what),
                    QByteArray(), token);
            else if (what == QStringLiteral("withdraw"))
                reply =
                    fixture.call("DELETE", QStringLiteral("/friends/requests/%1").arg(pendingId()),
                                 QByteArray(), token);
            else if (what == QStringLiteral("block"))
                reply = fixture.call("POST", QStringLiteral("/friends/blocks"), target, token);
            else
                reply = fixture.call("DELETE", QStringLiteral("/friends/blocks/%1").arg(other),
                                     QByteArray(), token);
            // Each kind of step answers 204 on success. The check stands in the loop so that a
            // failing step stops the row at once, and the message names that step.
            QVERIFY2(reply.status == 204, qPrintable(step));
        }

        // Searches as one user for the other by name and returns the hit only if it is the sole
        // one. No hits or several give an empty object, whose relationshipState reads as an empty
        // string and so matches none of the expected states.
        auto seen = [&](const QString &who, const QString &query) {
            const QJsonArray found =
                fixture
                    .call("GET", QStringLiteral("/friends/search?q=%1").arg(query), QByteArray(),
                          tokenOf(users[who]))
                    .array();
            return found.size() == 1 ? found.first().toObject() : QJsonObject();
        };
        // The name of each result tells whom it describes, not who searched: ofBen is what ann
        // gets when she looks for ben.
        const QJsonObject ofBen = seen(QStringLiteral("ann"), QStringLiteral("ben"));
        const QJsonObject ofAnn = seen(QStringLiteral("ben"), QStringLiteral("ann"));
        QCOMPARE(ofBen.value(QStringLiteral("relationshipState")).toString(), annSees);
        QCOMPARE(ofAnn.value(QStringLiteral("relationshipState")).toString(), benSees);
        // Only a pending request names its friendship, the same one on both sides.
        const bool pending = annSees == QStringLiteral("outgoing");
        // Tests for the key itself, so a friendshipId that is present but null would count as
        // present and fail the rows without a pending request.
        QCOMPARE(ofBen.contains(QStringLiteral("friendshipId")), pending);
        // The lookup through the friends overview is made only in the pending case, where there is
        // an outgoing request to find.
        if (pending)
            QCOMPARE(ofBen.value(QStringLiteral("friendshipId")).toString(), pendingId());
        // Serves both cases. With a pending request the ids must be equal. Without one ofBen lacks
        // the key, which reads as an undefined value, so ofAnn must lack it as well.
        QCOMPARE(ofAnn.value(QStringLiteral("friendshipId")),
                 ofBen.value(QStringLiteral("friendshipId")));
    }

    // Follows one group from creation to a message and to a later member, with cid as the outsider
    // who is let in at the end.
    void conversationsCarryMessagesToMembersOnly()
    {
        ServiceFixture fixture;
        const QJsonObject ann = fixture.registerUser(QStringLiteral("ann"));
        const QJsonObject ben = fixture.registerUser(QStringLiteral("ben"));
        const QJsonObject cid = fixture.registerUser(QStringLiteral("cid"));
        // The list names only ben, yet the group has two members below: the creator belongs to it
        // without being listed.
        const Reply group =
            fixture.call("POST", QStringLiteral("/conversations/group"),
                         QJsonObject{{QStringLiteral("memberUserIds"), QJsonArray{idOf(ben)}},
                                     {QStringLiteral("name"), QStringLiteral("Crew")}},
                         tokenOf(ann));
        QCOMPARE(group.status, 201);
        const QString id = group.object().value(QStringLiteral("id")).toString();
        QCOMPARE(group.object().value(QStringLiteral("members")).toArray().size(), 2);
        // Ben writes, not ann, so the checks that follow look at the message from the side of
        // someone who received it.
        const Reply sent = fixture.call(
            "POST", QStringLiteral("/conversations/%1/messages").arg(id),
            QJsonObject{{QStringLiteral("content"), QStringLiteral("yo")}}, tokenOf(ben));
        QCOMPARE(sent.status, 201);
        QCOMPARE(sent.object().value(QStringLiteral("conversationId")).toString(), id);
        // A message gives one event addressed to the conversation's group, however many members
        // there are. Reactions work differently: they give one event per member.
        const auto created = fixture.events.named(QStringLiteral("ConversationMessageCreated"));
        QCOMPARE(created.size(), 1);
        QVERIFY(created.first().groups.contains(groups::conversation(id)));
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/conversations/%1/messages").arg(id),
                           QByteArray(), tokenOf(ann))
                     .object()
                     .value(QStringLiteral("messages"))
                     .toArray()
                     .size(),
                 1);
        // The conversation itself carries its latest message, so a list of conversations can show
        // it without asking for the messages.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/conversations/%1").arg(id), QByteArray(),
                           tokenOf(ann))
                     .object()
                     .value(QStringLiteral("lastMessage"))
                     .toObject()
                     .value(QStringLiteral("content"))
                     .toString(),
                 QStringLiteral("yo"));
        // The path is the one ann just read with success. An outsider gets 404, the answer for
        // something that does not exist, and not 403.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/conversations/%1/messages").arg(id),
                           QByteArray(), tokenOf(cid))
                     .status,
                 404);
        // Ann has fetched both the messages and the conversation by now, and her count is still
        // one. Reading through these routes does not by itself mark the notification as read.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/notifications/unread-count"), QByteArray(),
                           tokenOf(ann))
                     .object()
                     .value(QStringLiteral("unreadCount"))
                     .toInt(),
                 1);

        // Ann created the group, and only its creator may add people, as a later test shows. The
        // reply holds the updated conversation, so the new member count can be read from it
        // directly.
        const Reply added = fixture.call(
            "POST", QStringLiteral("/conversations/%1/members").arg(id),
            QJsonObject{{QStringLiteral("userIds"), QJsonArray{idOf(cid)}}}, tokenOf(ann));
        QCOMPARE(added.object().value(QStringLiteral("members")).toArray().size(), 3);
        // The same request that gave cid 404 now gives 200, and joining is all that has changed. A
        // new member may also open messages from before they came.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/conversations/%1/messages").arg(id),
                           QByteArray(), tokenOf(cid))
                     .status,
                 200);
    }

    // A block stops the ring: a direct call is refused (on either side of the block), and in a
    // group the blocked member is simply not rung.
    void aBlockStopsTheRing()
    {
        // Both conversations are set up before the block, because a block would stand in the way
        // of creating them afterwards.
        ServiceFixture fixture;
        const QJsonObject ann = fixture.registerUser(QStringLiteral("ann"));
        const QJsonObject ben = fixture.registerUser(QStringLiteral("ben"));
        const QJsonObject cid = fixture.registerUser(QStringLiteral("cid"));
        const QString direct =
            fixture
                .call("POST", QStringLiteral("/conversations/direct/%1").arg(idOf(ben)),
                      QByteArray(), tokenOf(ann))
                .object()
                .value(QStringLiteral("id"))
                .toString();
        // Ann, ben and cid are all in this group. The third member is needed so that somebody is
        // left to ring once ben is out.
        const QString group = fixture
                                  .call("POST", QStringLiteral("/conversations/group"),
                                        QJsonObject{{QStringLiteral("memberUserIds"),
                                                     QJsonArray{idOf(ben), idOf(cid)}}},
                                        tokenOf(ann))
                                  .object()
                                  .value(QStringLiteral("id"))
                                  .toString();
        // Pings a conversation as the given caller and hands back the reply, so the same call can
        // be checked for success and for refusal.
        const auto ring = [&](const QString &conversationId, const QJsonObject &caller) {
            return fixture.call("POST",
                                QStringLiteral("/conversations/%1/voice/ping").arg(conversationId),
                                QByteArray(), tokenOf(caller));
        };
        // Shows that the direct call rings before the block, so the refusals below can be put down
        // to the block alone.
        QCOMPARE(ring(direct, ann).status, 204);
        QCOMPARE(fixture.events.named(QStringLiteral("ConversationVoicePingReceived")).size(), 1);

        // The division keeps only the class of the status: 204 / 100 is 2, and so is any other
        // success code.
        QCOMPARE(fixture.call("POST", QStringLiteral("/friends/blocks"),
                              QJsonObject{{QStringLiteral("targetUserId"), idOf(ann)}},
                              tokenOf(ben))
                         .status /
                     100,
                 2);
        // Drops the ping recorded above. Without this the later count would find two pings, the
        // direct one and the group one, where one is expected. It also means that a ping sent by a
        // refused call would show up in that count.
        fixture.events.events.clear();
        // Ann is the blocked one and ben the blocker, and both get the same status and code.
        for (const QJsonObject &caller : {ann, ben}) {
            const Reply refused = ring(direct, caller);
            QCOMPARE(refused.status, 403);
            QCOMPARE(refused.code(), QStringLiteral("voice.conversation_call_blocked"));
        }
        // Ringing and joining are separate routes, so the refusal is checked on the join as well.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/conversations/%1/voice/join").arg(direct),
                           QByteArray(), tokenOf(ann))
                     .status,
                 403);

        // Ann rings a group that contains ben, who blocks her. The call as a whole succeeds, with
        // the block affecting only who is reached.
        QCOMPARE(ring(group, ann).status, 204);
        const auto rung = fixture.events.named(QStringLiteral("ConversationVoicePingReceived"));
        QCOMPARE(rung.size(), 1);
        // Compares the whole list of recipients, so it also shows that the caller is not rung. Of
        // ann, ben and cid only cid remains.
        QCOMPARE(rung.first().groups, QStringList{groups::user(idOf(cid))});
        // Dan is registered on the spot and belongs to no conversation. For him the group answers
        // 404, as reading messages does for an outsider.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/conversations/%1/voice/ping").arg(group),
                           QByteArray(), tokenOf(fixture.registerUser(QStringLiteral("dan"))))
                     .status,
                 404);
    }

    // Each member hears of a reaction with their own reactions marked, as in a channel.
    void conversationReactionsAreMarkedPerMember()
    {
        // Ben writes and ann reacts, so one member has reacted and the other has not. That gives
        // one event of each kind to compare.
        ServiceFixture fixture;
        const QJsonObject ann = fixture.registerUser(QStringLiteral("ann"));
        const QJsonObject ben = fixture.registerUser(QStringLiteral("ben"));
        const QString id =
            fixture
                .call("POST", QStringLiteral("/conversations/direct/%1").arg(idOf(ben)),
                      QByteArray(), tokenOf(ann))
                .object()
                .value(QStringLiteral("id"))
                .toString();
        const QString message =
            fixture
                .call("POST", QStringLiteral("/conversations/%1/messages").arg(id),
                      QJsonObject{{QStringLiteral("content"), QStringLiteral("hi")}}, tokenOf(ben))
                .object()
                .value(QStringLiteral("id"))
                .toString();
        // The path ends in me: whose reaction it is comes from the token, and the emoji is in the
        // body.
        const Reply reacted = fixture.call(
            "PUT", QStringLiteral("/conversations/%1/messages/%2/reactions/me").arg(id, message),
            QJsonObject{{QStringLiteral("unicodeEmoji"), QStringLiteral("👍")}}, tokenOf(ann));
        QCOMPARE(reacted.status, 200);
        const auto updates =
            fixture.events.named(QStringLiteral("ConversationMessageReactionUpdated"));
        // Two members give two events. One shared event would not do, because the payload says
        // whether the receiver reacted, which differs between ann and ben.
        QCOMPARE(updates.size(), 2);
        for (const auto &update : updates) {
            // Exactly one recipient per event, so that no one gets a payload marked for somebody
            // else. It also makes taking the first group below enough.
            QCOMPARE(update.groups.size(), 1);
            const QJsonObject pill =
                update.payload.value(QStringLiteral("reactions")).toArray().first().toObject();
            // The count is the same for both receivers, since it covers the reactions of all
            // members.
            QCOMPARE(pill.value(QStringLiteral("count")).toInt(), 1);
            // The expected flag is worked out from the recipient: true for the event sent to ann,
            // who reacted, and false for the one sent to ben. The order in which the events were
            // recorded does not matter.
            QCOMPARE(pill.value(QStringLiteral("reactedByCurrentUser")).toBool(),
                     update.groups.first() == groups::user(idOf(ann)));
        }
    }

    // Only the owner brings people into a group or renames it; a member who is not the
    // owner is refused and the group stays as it was.
    void aGroupChangesOnlyByItsOwner()
    {
        // Ann creates the group and so owns it, ben is an ordinary member, and cid is outside and
        // is the one to be added.
        ServiceFixture fixture;
        const QJsonObject ann = fixture.registerUser(QStringLiteral("ann"));
        const QJsonObject ben = fixture.registerUser(QStringLiteral("ben"));
        const QJsonObject cid = fixture.registerUser(QStringLiteral("cid"));
        const QString id =
            fixture
                .call("POST", QStringLiteral("/conversations/group"),
                      QJsonObject{{QStringLiteral("memberUserIds"), QJsonArray{idOf(ben)}}},
                      tokenOf(ann))
                .object()
                .value(QStringLiteral("id"))
                .toString();
        const QString path = QStringLiteral("/conversations/%1").arg(id);
        // Both rename attempts send this same body, so 403 for ben and 200 for ann can only come
        // from who is asking.
        const QJsonObject rename{{QStringLiteral("name"), QStringLiteral("Ours")}};
        QCOMPARE(fixture.call("PATCH", path, rename, tokenOf(ben)).status, 403);
        QCOMPARE(fixture
                     .call("POST", path + QStringLiteral("/members"),
                           QJsonObject{{QStringLiteral("userIds"), QJsonArray{idOf(cid)}}},
                           tokenOf(ben))
                     .status,
                 403);
        // Read after both refusals, so it would show a change that was made in spite of the 403.
        const QJsonObject unchanged =
            fixture.call("GET", path, QByteArray(), tokenOf(ann)).object();
        // The group was created without a name. The key has to be there with a JSON null, since a
        // missing key reads as undefined and does not pass isNull.
        QVERIFY(unchanged.value(QStringLiteral("name")).isNull());
        QCOMPARE(unchanged.value(QStringLiteral("members")).toArray().size(), 2);

        const Reply renamed = fixture.call("PATCH", path, rename, tokenOf(ann));
        QCOMPARE(renamed.status, 200);
        QCOMPARE(renamed.object().value(QStringLiteral("name")).toString(), QStringLiteral("Ours"));
        // The same addition ben was refused. Two members and cid make three.
        QCOMPARE(fixture
                     .call("POST", path + QStringLiteral("/members"),
                           QJsonObject{{QStringLiteral("userIds"), QJsonArray{idOf(cid)}}},
                           tokenOf(ann))
                     .object()
                     .value(QStringLiteral("members"))
                     .toArray()
                     .size(),
                 3);
    }

    // The profile tells a friend since when, the servers and friends two people share, and
    // for oneself one's own; a note is kept trimmed, up to 512 characters.
    void profilesAndNotes()
    {
        // The three users all become friends with each other, while the server belongs to ann
        // alone. That makes the shared lists differ between ben's profile and ann's own.
        ServiceFixture fixture;
        const QJsonObject ann = fixture.registerUser(QStringLiteral("ann"));
        const QJsonObject ben = fixture.registerUser(QStringLiteral("ben"));
        const QJsonObject cid = fixture.registerUser(QStringLiteral("cid"));
        // Sends a request, finds its id in the receiver's incoming list and accepts it as the
        // receiver, returning the status of the acceptance. It takes the first incoming entry, so
        // the receiver must have no other request pending when it is called.
        const auto befriend = [&](const QJsonObject &from, const QJsonObject &to) {
            fixture.call("POST", QStringLiteral("/friends/requests"),
                         QJsonObject{{QStringLiteral("targetUserId"), idOf(to)}}, tokenOf(from));
            const QString friendship =
                fixture.call("GET", QStringLiteral("/friends"), QByteArray(), tokenOf(to))
                    .object()
                    .value(QStringLiteral("incomingRequests"))
                    .toArray()
                    .first()
                    .toObject()
                    .value(QStringLiteral("friendshipId"))
                    .toString();
            return fixture
                .call("POST", QStringLiteral("/friends/requests/%1/accept").arg(friendship),
                      QByteArray(), tokenOf(to))
                .status;
        };
        // Cid receives two requests, from ann and from ben. Each is accepted before the next is
        // sent, which keeps the first incoming entry the right one.
        QCOMPARE(befriend(ann, ben), 204);
        QCOMPARE(befriend(ann, cid), 204);
        QCOMPARE(befriend(ben, cid), 204);
        const QString serverId =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("Dock")}}, tokenOf(ann))
                .object()
                .value(QStringLiteral("id"))
                .toString();

        // Ann looks at ben. They have one friend in common, cid, and no server, since ben never
        // joined the one ann created.
        const QJsonObject ofBen =
            fixture
                .call("GET", QStringLiteral("/users/%1/profile").arg(idOf(ben)), QByteArray(),
                      tokenOf(ann))
                .object();
        QVERIFY(!ofBen.value(QStringLiteral("isCurrentUser")).toBool());
        // Only checks that a value is there, as the moment of the acceptance depends on when the
        // test runs.
        QVERIFY(!ofBen.value(QStringLiteral("friendsSince")).toString().isEmpty());
        QCOMPARE(ofBen.value(QStringLiteral("mutualServers")).toArray().size(), 0);
        const QJsonArray shared = ofBen.value(QStringLiteral("mutualFriends")).toArray();
        // Ann and ben are friends of each other too, but neither counts as shared between them, so
        // cid alone is left.
        QCOMPARE(shared.size(), 1);
        QCOMPARE(shared.first().toObject().value(QStringLiteral("userId")).toString(), idOf(cid));

        // On one's own profile the fields for what is shared hold one's own instead: both friends,
        // ben and cid, and the server ann created. There is no friendship with oneself, so
        // friendsSince is null.
        const QJsonObject own = fixture
                                    .call("GET", QStringLiteral("/users/%1/profile").arg(idOf(ann)),
                                          QByteArray(), tokenOf(ann))
                                    .object();
        QVERIFY(own.value(QStringLiteral("isCurrentUser")).toBool());
        QVERIFY(own.value(QStringLiteral("friendsSince")).isNull());
        QCOMPARE(own.value(QStringLiteral("mutualFriends")).toArray().size(), 2);
        const QJsonObject server =
            own.value(QStringLiteral("mutualServers")).toArray().first().toObject();
        QCOMPARE(server.value(QStringLiteral("serverId")).toString(), serverId);
        // The creator counts as a member, so a server nobody else has joined has one.
        QCOMPARE(server.value(QStringLiteral("memberCount")).toInt(), 1);

        // The path names the person the note is about, and the token says whose note it is. Ann's
        // writes and ben's read at the end use this same path.
        const QString note = QStringLiteral("/users/%1/note").arg(idOf(ben));
        // The two spaces on each side are gone in the reply while the one between the words stays.
        // The reply gives the text as kept, not as sent.
        QCOMPARE(fixture
                     .call("PUT", note,
                           QJsonObject{{QStringLiteral("content"), QStringLiteral("  owes me  ")}},
                           tokenOf(ann))
                     .object()
                     .value(QStringLiteral("content"))
                     .toString(),
                 QStringLiteral("owes me"));
        // Exactly at the limit, and it replaces the earlier note, as PUT on the same path may be
        // repeated.
        QCOMPARE(fixture
                     .call("PUT", note,
                           QJsonObject{{QStringLiteral("content"), QString(512, u'n')}},
                           tokenOf(ann))
                     .status,
                 200);
        // One character more than the longest allowed. It is refused as a bad request and not cut
        // down to 512.
        QCOMPARE(fixture
                     .call("PUT", note,
                           QJsonObject{{QStringLiteral("content"), QString(513, u'n')}},
                           tokenOf(ann))
                     .status,
                 400);
        // Notes are private: ben's own note on himself is not ann's.
        QVERIFY(fixture.call("GET", note, QByteArray(), tokenOf(ben))
                    .object()
                    .value(QStringLiteral("content"))
                    .isNull());
    }

    // Covers the ways an invite stops working, being used up and running out of time, along with
    // who may create, list and delete invites.
    void invitesExpireAndRunOut()
    {
        // The clock is a local variable the test can move. The lambda captures it by reference and
        // reads it at each call, so a later assignment changes what the service takes as the
        // current time. Captured by value, it would stay at the start.
        QDateTime now = QDateTime::currentDateTimeUtc();
        ServiceFixture fixture(QString(), [&now] { return now; });
        const QJsonObject owner = fixture.registerUser(QStringLiteral("owner"));
        const QJsonObject first = fixture.registerUser(QStringLiteral("first"));
        const QJsonObject second = fixture.registerUser(QStringLiteral("second"));
        const QString serverId =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("S")}}, tokenOf(owner))
                .object()
                .value(QStringLiteral("id"))
                .toString();
        // Limited to a single use, so that the first join spends it and the second person finds it
        // used up.
        const Reply invite =
            fixture.call("POST", QStringLiteral("/servers/%1/invites").arg(serverId),
                         QJsonObject{{QStringLiteral("expiresInHours"), 24},
                                     {QStringLiteral("isUnlimited"), false},
                                     {QStringLiteral("maxUses"), 1}},
                         tokenOf(owner));
        QCOMPARE(invite.status, 201);
        const QString code = invite.object().value(QStringLiteral("code")).toString();
        // First is not a member yet and can still see which server the invite leads to. The join
        // that follows succeeds, so looking does not spend the only use. The member count of one
        // is the owner.
        const Reply preview = fixture.call("GET", QStringLiteral("/invites/%1").arg(code),
                                           QByteArray(), tokenOf(first));
        QCOMPARE(preview.object().value(QStringLiteral("serverId")).toString(), serverId);
        QCOMPARE(preview.object().value(QStringLiteral("memberCount")).toInt(), 1);

        const Reply joined = fixture.call("POST", QStringLiteral("/invites/%1/join").arg(code),
                                          QByteArray(), tokenOf(first));
        QCOMPARE(joined.status, 200);
        QCOMPARE(joined.object().value(QStringLiteral("id")).toString(), serverId);
        // The invite is already used up at this point, and yet the answer is that first is a
        // member. That reason takes precedence over the spent use.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/invites/%1/join").arg(code), QByteArray(),
                           tokenOf(first))
                     .code(),
                 QStringLiteral("invites.already_member"));
        // Second is not a member, so here the spent use is what gets reported.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/invites/%1/join").arg(code), QByteArray(),
                           tokenOf(second))
                     .code(),
                 QStringLiteral("invites.max_uses_exceeded"));

        // Has a time limit but sets no number of uses. Nobody joins with it before the clock is
        // moved, so it is left to show expiry alone.
        const QString open =
            fixture
                .call("POST", QStringLiteral("/servers/%1/invites").arg(serverId),
                      QJsonObject{{QStringLiteral("expiresInHours"), 24}}, tokenOf(owner))
                .object()
                .value(QStringLiteral("code"))
                .toString();
        // A plain member may create timed invites but not permanent ones, and neither list
        // nor delete them; someone outside the server creates none.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/servers/%1/invites").arg(serverId),
                           QJsonObject{{QStringLiteral("isUnlimited"), true}}, tokenOf(first))
                     .status,
                 403);
        // First is a member by now through the invite, so the refusal is about what a member may
        // do and not about being outside.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/servers/%1/invites").arg(serverId), QByteArray(),
                           tokenOf(first))
                     .status,
                 403);
        // Deleting goes by the invite's id, while previewing and joining go by its code.
        const QString inviteId = invite.object().value(QStringLiteral("id")).toString();
        QCOMPARE(fixture
                     .call("DELETE",
                           QStringLiteral("/servers/%1/invites/%2").arg(serverId, inviteId),
                           QByteArray(), tokenOf(first))
                     .status,
                 403);
        // Second never got in. The check accepts 403 or any higher status, so it does not fix
        // whether the server is reported as forbidden or as not found.
        QVERIFY(fixture
                    .call("POST", QStringLiteral("/servers/%1/invites").arg(serverId),
                          QJsonObject{{QStringLiteral("expiresInHours"), 24}}, tokenOf(second))
                    .status >= 403);
        // The same deletion that first was refused. It removes the used-up invite and leaves the
        // open one for the expiry check.
        QCOMPARE(fixture
                     .call("DELETE",
                           QStringLiteral("/servers/%1/invites/%2").arg(serverId, inviteId),
                           QByteArray(), tokenOf(owner))
                     .status,
                 204);
        // The open invite lasts 24 hours, so moving the clock on by 25 puts it one hour past its
        // end.
        now = now.addSecs(25 * 3600);
        // Logs in after the clock has moved, so the join is tried with a token issued at the new
        // time and not with one that is 25 hours old. The password has to be the one registerUser
        // gives its users. The login reply has the shape tokenOf expects, like the registration
        // reply.
        const QString secondToken =
            tokenOf(fixture
                        .call("POST", QStringLiteral("/auth/login"),
                              QJsonObject{{QStringLiteral("identifier"), QStringLiteral("second")},
                                          {QStringLiteral("password"),
                                           QStringLiteral("correct horse battery")}})
                        .object());
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/invites/%1/join").arg(open), QByteArray(),
                           secondToken)
                     .code(),
                 QStringLiteral("invites.expired"));
        // A code that was never issued has an error of its own, distinct from an expired one.
        QCOMPARE(
            fixture.call("GET", QStringLiteral("/invites/nope"), QByteArray(), secondToken).code(),
            QStringLiteral("invites.not_found"));
    }

    // The owner's measures against a member grow stronger step by step, from timeout to ban, and
    // the lists at the end count what was recorded.
    void moderationFollowsTheHierarchy()
    {
        ServiceFixture fixture;
        const QJsonObject owner = fixture.registerUser(QStringLiteral("owner"));
        const QJsonObject member = fixture.registerUser(QStringLiteral("member"));
        const QString serverId =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("S")}}, tokenOf(owner))
                .object()
                .value(QStringLiteral("id"))
                .toString();
        // Puts the member in through a helper and not with an invite, so the only invite in this
        // test is the one made after the ban.
        addMember(fixture.service->context(), serverId, idOf(member));
        const QString base = QStringLiteral("/servers/%1/members/").arg(serverId);
        // Goes upwards in rank, member against owner, and is refused. The next call has the owner
        // as both actor and target.
        QCOMPARE(fixture.call("DELETE", base + idOf(owner), QByteArray(), tokenOf(member)).status,
                 403);
        QCOMPARE(fixture.call("DELETE", base + idOf(owner), QByteArray(), tokenOf(owner)).status,
                 403); // not oneself

        // A duration of zero is refused with its own code. It does not act as a way to lift a
        // timeout.
        QCOMPARE(fixture
                     .call("PUT", base + idOf(member) + QStringLiteral("/timeout"),
                           QJsonObject{{QStringLiteral("durationMinutes"), 0}}, tokenOf(owner))
                     .code(),
                 QStringLiteral("moderation.timeout_duration_invalid"));
        // Ten minutes, and the test does not move the clock, so the timeout is still running in
        // the checks that follow.
        QCOMPARE(fixture
                     .call("PUT", base + idOf(member) + QStringLiteral("/timeout"),
                           QJsonObject{{QStringLiteral("durationMinutes"), 10}}, tokenOf(owner))
                     .status,
                 204);
        // The timeout leaves the member in the server but stops them from writing. The error is
        // specific to sending, and the voice join below has a different one for the same cause.
        const Reply send = fixture.call(
            "POST",
            QStringLiteral("/channels/%1/messages")
                .arg(channelOfType(fixture, serverId, QStringLiteral("text"))),
            QJsonObject{{QStringLiteral("content"), QStringLiteral("x")}}, tokenOf(member));
        QCOMPARE(send.code(), QStringLiteral("messages.send_blocked"));
        const QString voice = channelOfType(fixture, serverId, QStringLiteral("voice"));
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/channels/%1/voice/join").arg(voice),
                           QByteArray(), tokenOf(member))
                     .code(),
                 QStringLiteral("voice.join_blocked_by_timeout"));

        // The ban is a state that is set, with isActive saying which. It is applied while the
        // timeout is still in force.
        QCOMPARE(fixture
                     .call("PUT", base + idOf(member) + QStringLiteral("/ban"),
                           QJsonObject{{QStringLiteral("isActive"), true}}, tokenOf(owner))
                     .status,
                 204);
        QCOMPARE(fixture.events.named(QStringLiteral("ServerBanStateChanged")).size(), 1);
        // To the banned member the server now answers as if it did not exist, where the timeout
        // had only blocked single actions.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/servers/%1").arg(serverId), QByteArray(),
                           tokenOf(member))
                     .status,
                 404);
        // Made after the ban, and neither used nor expired, so the ban is the only thing that can
        // stop the join.
        const QString code =
            fixture
                .call("POST", QStringLiteral("/servers/%1/invites").arg(serverId),
                      QJsonObject{{QStringLiteral("expiresInHours"), 1}}, tokenOf(owner))
                .object()
                .value(QStringLiteral("code"))
                .toString();
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/invites/%1/join").arg(code), QByteArray(),
                           tokenOf(member))
                     .code(),
                 QStringLiteral("invites.server_banned"));
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/servers/%1/bans").arg(serverId), QByteArray(),
                           tokenOf(owner))
                     .array()
                     .size(),
                 1);
        // Two entries for the two measures that took effect, the timeout and the ban. The refused
        // removals and the timeout of zero minutes leave none.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/servers/%1/moderation/logs").arg(serverId),
                           QByteArray(), tokenOf(owner))
                     .array()
                     .size(),
                 2);
    }

    // Two people join one voice channel and one leaves again. The reply to a join, the server's
    // overview and the recorded events must agree about who is there.
    void voiceJoinAnswersAddressTokenAndParticipants()
    {
        ServiceFixture fixture;
        const QJsonObject owner = fixture.registerUser(QStringLiteral("owner"));
        const QJsonObject member = fixture.registerUser(QStringLiteral("member"));
        const QString serverId =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("S")}}, tokenOf(owner))
                .object()
                .value(QStringLiteral("id"))
                .toString();
        addMember(fixture.service->context(), serverId, idOf(member));
        const QString voice = channelOfType(fixture, serverId, QStringLiteral("voice"));
        // Only checks that an address and a token are handed out, not what they contain.
        const Reply first =
            fixture.call("POST", QStringLiteral("/channels/%1/voice/join").arg(voice), QByteArray(),
                         tokenOf(owner));
        QCOMPARE(first.status, 200);
        QVERIFY(!first.object().value(QStringLiteral("url")).toString().isEmpty());
        QVERIFY(!first.object().value(QStringLiteral("token")).toString().isEmpty());
        const Reply second =
            fixture.call("POST", QStringLiteral("/channels/%1/voice/join").arg(voice), QByteArray(),
                         tokenOf(member));
        // The reply to the second join already includes the one joining, next to the owner who was
        // there before.
        QCOMPARE(second.object().value(QStringLiteral("participants")).toArray().size(), 2);
        // One event per join, and this is counted before anyone leaves, since leaving records
        // another of the same name.
        QCOMPARE(fixture.events.named(QStringLiteral("VoiceStateChanged")).size(), 2);
        // The overview lists voice channels, each with its participants. The first entry is taken
        // as the channel just joined.
        QCOMPARE(fixture
                     .call("GET", QStringLiteral("/servers/%1/voice-state").arg(serverId),
                           QByteArray(), tokenOf(member))
                     .array()
                     .first()
                     .toObject()
                     .value(QStringLiteral("participants"))
                     .toArray()
                     .size(),
                 2);
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/channels/%1/voice/leave").arg(voice),
                           QByteArray(), tokenOf(member))
                     .status,
                 204);
        // Joining and leaving share one event name and are told apart by the action in the
        // payload, so the latest event is the one to look at.
        QCOMPARE(fixture.events.named(QStringLiteral("VoiceStateChanged"))
                     .last()
                     .payload.value(QStringLiteral("action"))
                     .toString(),
                 QStringLiteral("left"));
        // The channel exists and the member may see it, so what is refused is its type.
        QCOMPARE(fixture
                     .call("POST",
                           QStringLiteral("/channels/%1/voice/join")
                               .arg(channelOfType(fixture, serverId, QStringLiteral("text"))),
                           QByteArray(), tokenOf(member))
                     .code(),
                 QStringLiteral("voice.channel_type_invalid"));
        // Both expected values can be read off the address. The last part of the path,
        // hello-world.html, without its ending and with the hyphen as a space gives the title, and
        // the host without its leading www gives the site name.
        const Reply preview = fixture.call(
            "POST", QStringLiteral("/link-previews/resolve"),
            QJsonObject{{QStringLiteral("url"),
                         QStringLiteral("https://www.example.org/blog/hello-world.html")}},
            tokenOf(member));
        QCOMPARE(preview.object().value(QStringLiteral("title")).toString(),
                 QStringLiteral("hello world"));
        QCOMPARE(preview.object().value(QStringLiteral("siteName")).toString(),
                 QStringLiteral("example.org"));
        // An address with the file scheme is turned down as a bad request and gets no preview.
        QCOMPARE(
            fixture
                .call("POST", QStringLiteral("/link-previews/resolve"),
                      QJsonObject{{QStringLiteral("url"), QStringLiteral("file:///etc/passwd")}},
                      tokenOf(member))
                .status,
            400);
    }
};

// Generates a main function with a QCoreApplication, so the tests run without a display. The moc
// output is included below it because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestServiceSocial)
#include "tst_service_social.moc"
