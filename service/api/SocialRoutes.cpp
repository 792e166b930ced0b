/*
 * Answers requests about a user's own account, other users' profiles, private notes, friendships
 * and blocks. Handlers read and write the tables through the call's context and, after a change
 * that others can see, publish an event to user or server groups. A pair of users shares one
 * friendships row, written in the direction of the request, so lookups of a pair test both orders
 * of the two ids. The row starts as pending and becomes accepted; rejecting, withdrawing,
 * unfriending and blocking delete it. Refusals leave a handler as a thrown ApiError, so the lines
 * after a check can rely on it.
 */
#include "service/api/SocialRoutes.h"

#include "service/api/Notifications.h"
#include "service/api/Records.h"

namespace corvane::service {

namespace {

// Turns a missing row into a 404, so callers can use the record without testing it. Several
// handlers call it for the check alone, before they write rows that name the user.
QSqlRecord requireUser(ApiContext &ctx, const QString &userId)
{
    const auto row = records::userRow(ctx, userId);
    if (!row)
        throw ApiError(404, QStringLiteral("invites.target_user_not_found"),
                       QStringLiteral("The selected user could not be found."));
    return *row;
}

// Puts the smaller id first, so both argument orders give the same key: "u7" and "u2" make "u2:u7"
// either way. A conversation is found only if its direct_key was stored in that form. Without a
// match the result is an empty string, which callers test with isEmpty().
QString directConversationId(ApiContext &ctx, const QString &a, const QString &b)
{
    const QString key = a < b ? a + u':' + b : b + u':' + a;
    return ctx.db.scalar(QStringLiteral("SELECT id FROM conversations WHERE direct_key = ?"), {key})
        .toString();
}

// Sends the same event to each listed user. The conversation id is left out of the payload when
// empty, rather than sent as null.
void publishFriendship(ApiContext &ctx, const QStringList &userIds,
                       const QString &directConversation = {})
{
    // The list has the same name as the groups namespace. A name before :: is looked up only among
    // namespaces and types, so groups::user still resolves.
    QStringList groups;
    for (const QString &id : userIds)
        groups.append(groups::user(id));
    QJsonObject payload;
    if (!directConversation.isEmpty())
        payload.insert(QStringLiteral("directConversationId"), directConversation);
    ctx.publish(groups, QStringLiteral("FriendshipUpdated"), payload);
}

// Sorts the rows of one query into friends, incoming and outgoing requests, then adds the blocks
// of both directions. Each row costs a further user lookup, and each friend one more for the
// direct conversation.
QJsonObject friendsOverview(ApiContext &ctx, const QString &me)
{
    QJsonArray friends, incoming, outgoing, blocked, blockedBy;
    const auto rows = ctx.db.all(QStringLiteral("SELECT * FROM friendships WHERE requester_id = ? "
                                                "OR addressee_id = ? ORDER BY created_at"),
                                 {me, me});
    for (const QSqlRecord &row : rows) {
        // Decides two things: which column holds the other user, and whether a pending row is an
        // outgoing or an incoming request.
        const bool mine = row.value(QStringLiteral("requester_id")).toString() == me;
        const QString other =
            row.value(mine ? QStringLiteral("addressee_id") : QStringLiteral("requester_id"))
                .toString();
        const auto user = records::userRow(ctx, other);
        // A row whose other user no longer exists is skipped, as there is nothing to show for it.
        if (!user)
            continue;
        const QJsonObject summary = records::userSummary(*user);
        // Any status other than accepted is treated as an open request. The handlers below store
        // only pending and accepted.
        if (row.value(QStringLiteral("status")).toString() == QStringLiteral("accepted")) {
            QJsonObject entry = summary;
            const QString direct = directConversationId(ctx, me, other);
            // Written as null when there is no conversation, so the key is present for each
            // friend.
            entry.insert(QStringLiteral("directConversationId"),
                         direct.isEmpty() ? QJsonValue() : QJsonValue(direct));
            entry.insert(QStringLiteral("friendsSince"),
                         records::text(row, QStringLiteral("accepted_at")));
            friends.append(entry);
        } else {
            const QJsonObject request{
                {QStringLiteral("friendshipId"), row.value(QStringLiteral("id")).toString()},
                {QStringLiteral("user"), summary},
                {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()}};
            (mine ? outgoing : incoming).append(request);
        }
    }
    // Reads the columns by position, so both queries must select the other user's id first and the
    // time second. The single placeholder is bound to the caller's id.
    auto blockList = [&](const QString &sql, QJsonArray &into) {
        for (const QSqlRecord &row : ctx.db.all(sql, {me})) {
            if (const auto user = records::userRow(ctx, row.value(0).toString())) {
                QJsonObject entry = records::userSummary(*user);
                // The presence status is taken out, so neither side of a block reads it from these
                // two lists.
                entry.remove(QStringLiteral("status"));
                entry.insert(QStringLiteral("blockedAt"), row.value(1).toString());
                into.append(entry);
            }
        }
    };
    blockList(QStringLiteral("SELECT blocked_id, created_at FROM blocks WHERE blocker_id = ?"),
              blocked);
    // The same table seen from the other side: here the caller is the one who was blocked.
    blockList(QStringLiteral("SELECT blocker_id, created_at FROM blocks WHERE blocked_id = ?"),
              blockedBy);
    return {{QStringLiteral("friends"), friends},
            {QStringLiteral("incomingRequests"), incoming},
            {QStringLiteral("outgoingRequests"), outgoing},
            {QStringLiteral("blockedUsers"), blocked},
            {QStringLiteral("blockedByUsers"), blockedBy}};
}

struct Relationship
{
    // One of "blocked", "none", "friends", "outgoing" or "incoming".
    QString state;
    QString friendshipId; // a pending request's, for "incoming" and "outgoing"
};

// How `other` stands to `me`, as a search result shows it. A block either way reads as
// "blocked": a request to such a user is refused anyway. Rejected requests are deleted, so
// "rejected" never comes back from here and such users read as "none".
Relationship relationshipOf(ApiContext &ctx, const QString &me, const QString &other)
{
    // Tested before the friendships table, so a block decides the state whatever else is stored.
    if (isBlockedEitherWay(ctx, me, other))
        return {QStringLiteral("blocked"), {}};
    // The ids are bound as me, other, other, me to cover both directions. The columns are read by
    // position below: id, status, requester.
    const auto row =
        ctx.db.one(QStringLiteral("SELECT id, status, requester_id FROM friendships WHERE "
                                  "(requester_id = ? AND addressee_id = ?) "
                                  "OR (requester_id = ? AND addressee_id = ?)"),
                   {me, other, other, me});
    if (!row)
        return {QStringLiteral("none"), {}};
    if (row->value(1).toString() == QStringLiteral("accepted"))
        return {QStringLiteral("friends"), {}};
    // The requester tells the direction: for a row from u1 to u2, u1 sees "outgoing" and u2 sees
    // "incoming". The id goes along so that the request can be accepted, rejected or withdrawn.
    return {row->value(2).toString() == me ? QStringLiteral("outgoing")
                                           : QStringLiteral("incoming"),
            row->value(0).toString()};
}

// Finds the pending request named in the path, provided the caller stands on the required side:
// the addressee for accept and reject, the requester for withdrawal. As the side and the status
// are part of the query, an unknown id, someone else's request and one already accepted all give
// the same 404. The %1 is filled from two fixed column names; the values are bound.
QSqlRecord requireRequest(ApiCall &call, bool addressee)
{
    const auto row = call.ctx.db.one(
        QStringLiteral("SELECT * FROM friendships WHERE id = ? AND status = 'pending' AND %1 = ?")
            .arg(addressee ? QStringLiteral("addressee_id") : QStringLiteral("requester_id")),
        {call.param(QStringLiteral("friendshipId")), call.userId});
    if (!row)
        throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                 QStringLiteral("Friend request not found."));
    return *row;
}

void registerUsers(ApiRouter &router)
{
    router.get(QStringLiteral("/users/me"),
               [](ApiCall &call) { return ok(records::user(requireUser(call.ctx, call.userId))); });
    // Each field is optional, and an absent one leaves its column alone. The answer reads the row
    // again after the updates, so it shows what is stored.
    router.patch(QStringLiteral("/users/me"), [](ApiCall &call) {
        const QJsonObject &in = call.body();
        if (const auto status = body::optionalString(in, QStringLiteral("status"))) {
            // The comparison is exact, so "Online" is refused.
            if (!QStringList{QStringLiteral("online"), QStringLiteral("idle"),
                             QStringLiteral("dnd"), QStringLiteral("offline")}
                     .contains(*status))
                throw ApiError::badRequest(
                    QStringLiteral("`status` must be online, idle, dnd or offline."));
            call.ctx.db.exec(QStringLiteral("UPDATE users SET status = ? WHERE id = ?"),
                             {*status, call.userId});
            // The event goes to each server the user is a member of and to the user's own group,
            // which is reached even without any membership.
            QStringList servers;
            for (const QSqlRecord &row :
                 call.ctx.db.all(QStringLiteral("SELECT server_id FROM members WHERE user_id = ?"),
                                 {call.userId}))
                servers.append(groups::server(row.value(0).toString()));
            servers.append(groups::user(call.userId));
            call.ctx.publish(
                servers, QStringLiteral("PresenceChanged"),
                {{QStringLiteral("userId"), call.userId}, {QStringLiteral("status"), *status}});
        }
        if (const auto name = body::optionalString(in, QStringLiteral("displayName"))) {
            // size() counts UTF-16 code units, so a character outside the Basic Multilingual
            // Plane, such as most emoji, uses two of the 64.
            if (name->isEmpty() || name->size() > 64)
                throw ApiError::badRequest(
                    QStringLiteral("The display name must have 1 to 64 characters."));
            call.ctx.db.exec(QStringLiteral("UPDATE users SET display_name = ? WHERE id = ?"),
                             {*name, call.userId});
            // Supplies the username and avatar, which the event carries beside the new name.
            const QSqlRecord user = requireUser(call.ctx, call.userId);
            QStringList groups{groups::user(call.userId)};
            for (const QSqlRecord &row :
                 call.ctx.db.all(QStringLiteral("SELECT server_id FROM members WHERE user_id = ?"),
                                 {call.userId}))
                groups.append(groups::server(row.value(0).toString()));
            call.ctx.publish(
                groups, QStringLiteral("UserProfileUpdated"),
                {{QStringLiteral("userId"), call.userId},
                 {QStringLiteral("displayName"), *name},
                 {QStringLiteral("avatarUrl"), records::text(user, QStringLiteral("avatar_url"))},
                 {QStringLiteral("username"), user.value(QStringLiteral("username")).toString()}});
        }
        // Tests for the key itself, because false is a value to be stored and not a missing one.
        if (in.contains(QStringLiteral("allowDirectMessagesFromNonFriends")))
            call.ctx.db.exec(
                QStringLiteral("UPDATE users SET allow_dm_non_friends = ? WHERE id = ?"),
                {body::boolean(in, QStringLiteral("allowDirectMessagesFromNonFriends"), true),
                 call.userId});
        return ok(records::user(requireUser(call.ctx, call.userId)));
    });
    // Builds the profile as the caller sees it: friendship, block, shared servers and shared
    // friends all depend on who asks.
    router.get(QStringLiteral("/users/{userId}/profile"), [](ApiCall &call) {
        const QString userId = call.param(QStringLiteral("userId"));
        const QSqlRecord user = requireUser(call.ctx, userId);
        QJsonObject profile = records::userSummary(user);
        profile.insert(QStringLiteral("createdAt"),
                       user.value(QStringLiteral("created_at")).toString());
        profile.insert(QStringLiteral("isFriend"), areFriends(call.ctx, call.userId, userId));
        // Looks in one direction only: true when the caller has blocked this user. A block by the
        // other side does not show here, unlike in isBlockedEitherWay.
        profile.insert(
            QStringLiteral("isBlocked"),
            call.ctx.db
                .one(QStringLiteral("SELECT 1 FROM blocks WHERE blocker_id = ? AND blocked_id = ?"),
                     {call.userId, userId})
                .has_value());
        const bool self = userId == call.userId;
        profile.insert(QStringLiteral("isCurrentUser"), self);
        profile.insert(QStringLiteral("isBot"), user.value(QStringLiteral("is_bot")).toBool());
        // Since when the two are friends; for oneself the servers and friends are one's own.
        const QVariant since = call.ctx.db.scalar(
            QStringLiteral("SELECT accepted_at FROM friendships WHERE status = 'accepted' AND "
                           "((requester_id = ? AND addressee_id = ?) OR (requester_id = ? AND "
                           "addressee_id = ?))"),
            {call.userId, userId, userId, call.userId});
        profile.insert(QStringLiteral("friendsSince"),
                       since.isNull() ? QJsonValue() : QJsonValue(since.toString()));
        // Joins members twice, once for each user, so only servers with both remain; for oneself
        // both joins meet the same row and all own servers are listed. The subquery counts the
        // whole server: two users who share a server of 40 members get a memberCount of 40.
        QJsonArray mutualServers;
        for (const QSqlRecord &row : call.ctx.db.all(
                 QStringLiteral("SELECT s.id, s.name, s.icon_url, (SELECT COUNT(*) FROM members c "
                                "WHERE c.server_id = s.id) FROM servers s JOIN members a ON "
                                "a.server_id = s.id JOIN members b ON b.server_id = s.id WHERE "
                                "a.user_id = ? AND b.user_id = ? ORDER BY s.name"),
                 {call.userId, userId}))
            mutualServers.append(QJsonObject{
                {QStringLiteral("id"), row.value(0).toString()},
                {QStringLiteral("serverId"), row.value(0).toString()},
                {QStringLiteral("name"), row.value(1).toString()},
                {QStringLiteral("iconUrl"), records::text(row, QStringLiteral("icon_url"))},
                {QStringLiteral("memberCount"), row.value(3).toInt()}});
        profile.insert(QStringLiteral("mutualServers"), mutualServers);
        // The CASE picks the column that is not the given id, so for a row from u1 to u2,
        // friendsOf(u2) yields u1.
        const auto friendsOf = [&call](const QString &id) {
            QStringList ids;
            for (const QSqlRecord &row : call.ctx.db.all(
                     QStringLiteral("SELECT CASE WHEN requester_id = ? THEN addressee_id ELSE "
                                    "requester_id END FROM friendships WHERE status = 'accepted' "
                                    "AND (requester_id = ? OR addressee_id = ?)"),
                     {id, id, id}))
                ids.append(row.value(0).toString());
            return ids;
        };
        const QStringList mine = friendsOf(call.userId);
        // For oneself the same list stands on both sides, so each id passes the test below and all
        // own friends are listed.
        const QStringList theirs = self ? mine : friendsOf(userId);
        QJsonArray mutualFriends;
        // Keeps the ids found in both lists: u3, u4 against u4, u5 leaves u4. When the two users
        // are friends, each appears only in the other's list, so neither is counted as a mutual
        // friend.
        for (const QString &id : theirs) {
            if (!mine.contains(id))
                continue;
            if (const auto row = records::userRow(call.ctx, id))
                mutualFriends.append(records::userSummary(*row));
        }
        profile.insert(QStringLiteral("mutualFriends"), mutualFriends);
        const QString direct = directConversationId(call.ctx, call.userId, userId);
        profile.insert(QStringLiteral("directConversationId"),
                       direct.isEmpty() ? QJsonValue() : QJsonValue(direct));
        return ok(profile);
    });
    // Notes belong to their writer: the query is bound to the caller, so a user cannot read what
    // others wrote about them. No row and a row with NULL content both give null.
    router.get(QStringLiteral("/users/{userId}/note"), [](ApiCall &call) {
        const QVariant content = call.ctx.db.scalar(
            QStringLiteral("SELECT content FROM notes WHERE user_id = ? AND target_id = ?"),
            {call.userId, call.param(QStringLiteral("userId"))});
        return ok(QJsonObject{{QStringLiteral("content"),
                               content.isNull() ? QJsonValue() : QJsonValue(content.toString())}});
    });
    // A missing or blank content clears the note. Trimming comes before the length check, so
    // surrounding whitespace does not count towards the 512.
    router.put(QStringLiteral("/users/{userId}/note"), [](ApiCall &call) {
        const QString content = body::optionalString(call.body(), QStringLiteral("content"))
                                    .value_or(QStringLiteral(""))
                                    .trimmed();
        if (content.size() > 512)
            throw ApiError::badRequest(QStringLiteral("A note has at most 512 characters."));
        // Checked before the write, so that no note is stored for an unknown user.
        requireUser(call.ctx, call.param(QStringLiteral("userId")));
        // Replacing relies on a unique key over user_id and target_id; without one, each save
        // would add a row. A cleared note keeps its row with NULL content.
        call.ctx.db.exec(
            QStringLiteral(
                "INSERT OR REPLACE INTO notes (user_id, target_id, content) VALUES (?, ?, ?)"),
            {call.userId, call.param(QStringLiteral("userId")),
             content.isEmpty() ? QVariant() : QVariant(content)});
        return ok(QJsonObject{
            {QStringLiteral("content"), content.isEmpty() ? QJsonValue() : QJsonValue(content)}});
    });
}

// A pending row is inserted by a request and turned into accepted by the accept route or by a
// crossing request. As every other ending deletes the row, the same two users can start again
// later.
void registerFriends(ApiRouter &router)
{
    router.get(QStringLiteral("/friends"),
               [](ApiCall &call) { return ok(friendsOverview(call.ctx, call.userId)); });
    router.get(QStringLiteral("/friends/search"), [](ApiCall &call) {
        // The query is lowercased once here. The SQL lowercases display_name to match, but
        // compares username as it is stored.
        const QString query = call.request.queryValue(QStringLiteral("q")).trimmed().toLower();
        QJsonArray result;
        // Counted after trimming, so "a " is too short. The answer is an empty list, not an error.
        if (query.size() < 2)
            return ok(result);
        // instr looks for plain text, so % and _ in a query have no special meaning, as they would
        // with LIKE.
        const auto rows =
            call.ctx.db.all(QStringLiteral("SELECT * FROM users WHERE id != ? AND (instr(username, "
                                           "?) > 0 OR instr(lower(display_name), ?) > 0) "
                                           "ORDER BY username LIMIT 20"),
                            {call.userId, query, query});
        for (const QSqlRecord &row : rows) {
            QJsonObject entry = records::userSummary(row);
            // Takes up to two queries per user found, so at most 40 for the 20 rows the search
            // returns.
            const Relationship relation =
                relationshipOf(call.ctx, call.userId, row.value(QStringLiteral("id")).toString());
            entry.insert(QStringLiteral("relationshipState"), relation.state);
            if (!relation.friendshipId.isEmpty())
                entry.insert(QStringLiteral("friendshipId"), relation.friendshipId);
            result.append(entry);
        }
        return ok(result);
    });
    // The checks run in a fixed order and the first to fail decides the answer: unknown user 404,
    // oneself 400, block 403, existing row 409.
    router.post(QStringLiteral("/friends/requests"), [](ApiCall &call) {
        const QString target = body::requiredString(call.body(), QStringLiteral("targetUserId"));
        requireUser(call.ctx, target);
        if (target == call.userId)
            throw ApiError(400, QStringLiteral("invites.target_user_invalid"),
                           QStringLiteral("You cannot befriend yourself."));
        if (isBlockedEitherWay(call.ctx, call.userId, target))
            throw ApiError(403, QStringLiteral("messages.operation_forbidden"),
                           QStringLiteral("A friend request cannot be sent to this user."));
        // Searches both directions, since a row created by the other user must be found as well.
        const auto existing =
            call.ctx.db.one(QStringLiteral("SELECT id, status, requester_id FROM friendships WHERE "
                                           "(requester_id = ? AND addressee_id = ?) "
                                           "OR (requester_id = ? AND addressee_id = ?)"),
                            {call.userId, target, target, call.userId});
        if (existing) {
            // A request crossing one from the other side accepts it.
            if (existing->value(1).toString() == QStringLiteral("pending") &&
                existing->value(2).toString() == target) {
                // Example: u1 has asked u2, and now u2 asks u1. The stored requester equals the
                // target, so the row is accepted and no second one is inserted. No notification is
                // made on this path; both sides get the event.
                call.ctx.db.exec(
                    QStringLiteral(
                        "UPDATE friendships SET status = 'accepted', accepted_at = ? WHERE id = ?"),
                    {call.ctx.now(), existing->value(0)});
                publishFriendship(call.ctx, {call.userId, target});
                return noContent();
            }
            // Reached when the two are already friends, or when the caller repeats a request that
            // is still pending.
            throw ApiError(409, QStringLiteral("messages.request_invalid"),
                           QStringLiteral("There is already a friendship or request."));
        }
        // Kept in a variable because the notification below refers to the new row too.
        const QString id = ApiContext::newId();
        call.ctx.db.exec(QStringLiteral("INSERT INTO friendships (id, requester_id, addressee_id, "
                                        "status, created_at) VALUES (?, ?, ?, 'pending', ?)"),
                         {id, call.userId, target, call.ctx.now()});
        const QString name =
            requireUser(call.ctx, call.userId).value(QStringLiteral("display_name")).toString();
        // The braces fill the notification by position, so the empty places must stay for the
        // friendship id and the text to land in the right fields.
        notifyUser(call.ctx, target,
                   {QStringLiteral("friend_request_received"),
                    call.userId,
                    {},
                    {},
                    {},
                    {},
                    id,
                    QStringLiteral("%1 sent you a friend request").arg(name),
                    {}});
        publishFriendship(call.ctx, {call.userId, target});
        return noContent();
    });
    router.post(QStringLiteral("/friends/requests/{friendshipId}/accept"), [](ApiCall &call) {
        // Only the addressee gets past this line, so requesters cannot accept their own requests.
        // A second accept fails here as well, because the row is no longer pending, and the first
        // accepted_at stays.
        const QSqlRecord request = requireRequest(call, true);
        const QString requester = request.value(QStringLiteral("requester_id")).toString();
        call.ctx.db.exec(
            QStringLiteral(
                "UPDATE friendships SET status = 'accepted', accepted_at = ? WHERE id = ?"),
            {call.ctx.now(), request.value(QStringLiteral("id"))});
        const QString name =
            requireUser(call.ctx, call.userId).value(QStringLiteral("display_name")).toString();
        notifyUser(call.ctx, requester,
                   {QStringLiteral("friend_request_accepted"),
                    call.userId,
                    {},
                    {},
                    {},
                    {},
                    request.value(QStringLiteral("id")).toString(),
                    QStringLiteral("%1 accepted your friend request").arg(name),
                    {}});
        // An accepted pair may already have a direct conversation from earlier; its id is sent
        // along if so.
        publishFriendship(call.ctx, {call.userId, requester},
                          directConversationId(call.ctx, call.userId, requester));
        return noContent();
    });
    // One handler serves two routes: with true the addressee rejects, with false the requester
    // withdraws. The flag is captured by value, because the handler runs long after the loop
    // variable is gone.
    for (const bool reject : {true, false}) {
        auto handler = [reject](ApiCall &call) {
            const QSqlRecord request = requireRequest(call, reject);
            // Deleting the row, rather than marking it, is what lets either user ask again: any
            // row left for the pair would lead to the 409 above.
            call.ctx.db.exec(QStringLiteral("DELETE FROM friendships WHERE id = ?"),
                             {request.value(QStringLiteral("id"))});
            // The record was read before the delete, so both ids are still at hand.
            publishFriendship(call.ctx, {request.value(QStringLiteral("requester_id")).toString(),
                                         request.value(QStringLiteral("addressee_id")).toString()});
            return noContent();
        };
        if (reject)
            router.post(QStringLiteral("/friends/requests/{friendshipId}/reject"), handler);
        else
            router.del(QStringLiteral("/friends/requests/{friendshipId}"), handler);
    }
    // The DELETE is also the check: no row affected means the two were not friends. A pending
    // request does not match and stays.
    router.del(QStringLiteral("/friends/{userId}"), [](ApiCall &call) {
        const QString other = call.param(QStringLiteral("userId"));
        if (call.ctx.db
                .exec(QStringLiteral("DELETE FROM friendships WHERE status = 'accepted' AND "
                                     "((requester_id = ? AND addressee_id = ?) "
                                     "OR (requester_id = ? AND addressee_id = ?))"),
                      {call.userId, other, other, call.userId})
                .numRowsAffected() == 0)
            throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                     QStringLiteral("Not a friend."));
        // Two events are needed because each side must be told the other's id: when u1 removes u2,
        // u1 receives u2 and u2 receives u1.
        call.ctx.publish({groups::user(call.userId)}, QStringLiteral("FriendshipRemoved"),
                         {{QStringLiteral("userId"), other}});
        call.ctx.publish({groups::user(other)}, QStringLiteral("FriendshipRemoved"),
                         {{QStringLiteral("userId"), call.userId}});
        return noContent();
    });
    router.post(QStringLiteral("/friends/blocks"), [](ApiCall &call) {
        const QString target = body::requiredString(call.body(), QStringLiteral("targetUserId"));
        requireUser(call.ctx, target);
        if (target == call.userId)
            throw ApiError(400, QStringLiteral("invites.target_user_invalid"),
                           QStringLiteral("You cannot block yourself."));
        // The new block and the end of the friendship are committed together, so a block is not
        // stored while the friendship remains. The event follows the commit, so whoever reloads on
        // it finds the new state.
        Transaction transaction(call.ctx.db);
        // With a unique key on the pair, blocking the same user again keeps the first row and its
        // time.
        call.ctx.db.exec(QStringLiteral("INSERT OR IGNORE INTO blocks (blocker_id, blocked_id, "
                                        "created_at) VALUES (?, ?, ?)"),
                         {call.userId, target, call.ctx.now()});
        // Blocking ends any friendship or request between the two.
        call.ctx.db.exec(
            QStringLiteral("DELETE FROM friendships WHERE (requester_id = ? AND addressee_id = ?) "
                           "OR (requester_id = ? AND addressee_id = ?)"),
            {call.userId, target, target, call.userId});
        transaction.commit();
        // Both users are told, because the block appears in the overview of each. The payload is
        // empty, so a receiver has to load the lists again.
        call.ctx.publish({groups::user(call.userId), groups::user(target)},
                         QStringLiteral("UserBlockUpdated"), {});
        return noContent();
    });
    // Removes only the caller's own block; one set by the other user stays in force. Without a
    // block to remove, the call still succeeds and publishes. A friendship ended by the block does
    // not come back.
    router.del(QStringLiteral("/friends/blocks/{userId}"), [](ApiCall &call) {
        const QString target = call.param(QStringLiteral("userId"));
        call.ctx.db.exec(
            QStringLiteral("DELETE FROM blocks WHERE blocker_id = ? AND blocked_id = ?"),
            {call.userId, target});
        call.ctx.publish({groups::user(call.userId), groups::user(target)},
                         QStringLiteral("UserBlockUpdated"), {});
        return noContent();
    });
}

} // namespace

// Symmetric: the ids are bound as a, b, b, a, so the argument order does not matter. Use it where
// a block by either side must stop an action.
bool isBlockedEitherWay(ApiContext &ctx, const QString &a, const QString &b)
{
    return ctx.db
        .one(QStringLiteral("SELECT 1 FROM blocks WHERE (blocker_id = ? AND blocked_id = ?) OR "
                            "(blocker_id = ? AND blocked_id = ?)"),
             {a, b, b, a})
        .has_value();
}

// Symmetric in the same way. A pending request does not count as friendship.
bool areFriends(ApiContext &ctx, const QString &a, const QString &b)
{
    return ctx.db
        .one(QStringLiteral("SELECT 1 FROM friendships WHERE status = 'accepted' AND "
                            "((requester_id = ? AND addressee_id = ?) "
                            "OR (requester_id = ? AND addressee_id = ?))"),
             {a, b, b, a})
        .has_value();
}

// The two functions called here are local to this unit, so their routes can be added only through
// this one.
void registerSocialRoutes(ApiRouter &router)
{
    registerUsers(router);
    registerFriends(router);
}

} // namespace corvane::service
