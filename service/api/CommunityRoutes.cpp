/*
 * Registers the REST handlers for server invites, member moderation, voice rooms and link
 * previews. A handler checks its input and the caller's rights, works on ctx.db or ctx.voiceRooms,
 * and publishes hub events where other clients must learn of the change. Refusals are thrown as
 * ApiError, which skips the steps that follow. Voice presence lives in ctx.voiceRooms, keyed by
 * "channel:" or "conversation:" plus the id, and both join handlers leave the old room before
 * entering a new one. Moderation changes also leave a row in moderation_logs.
 */
#include "service/api/CommunityRoutes.h"

#include "service/api/ConversationRoutes.h"
#include "service/api/Records.h"
#include "service/api/ServerRoutes.h"
#include "service/api/SocialRoutes.h"
#include "service/voice/VoiceMedia.h"
#include "service/voice/VoiceRoster.h"

#include <QHash>
#include <QUrl>

namespace corvane::service {

namespace {

using voice::leaveRoom;
using voice::participantsJson;
using voice::roomOf;

QString inviteCode()
{
    static const QString alphabet =
        QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    const QByteArray random = crypto::randomBytes(8);
    QString code;
    // Plain char may be signed, in which case a byte of 200 would read as -56 and produce a
    // negative index. The cast keeps it at 200, and 200 % 55 = 35 picks 'N'.
    for (char byte : random)
        code.append(alphabet.at(static_cast<unsigned char>(byte) % alphabet.size()));
    return code;
}

// Writes one audit row through ctx.db, so when the caller has a transaction open, as the ban
// handler does, the row is committed together with the action. Leaving out the reason binds an
// invalid QVariant, which is stored as NULL.
void logModeration(ApiContext &ctx, const QString &serverId, const QString &actorId,
                   const QString &action, const QString &targetId, const QVariant &reason = {})
{
    ctx.db.exec(QStringLiteral("INSERT INTO moderation_logs (id, server_id, actor_id, action, "
                               "target_user_id, reason, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {ApiContext::newId(), serverId, actorId, action, targetId, reason, ctx.now()});
}

// Turns a missing row into a 404, so callers can use the result without testing it. It does not
// look at expiry or use count; that is left to checkUsable.
QSqlRecord inviteByCode(ApiContext &ctx, const QString &code)
{
    const auto row = ctx.db.one(QStringLiteral("SELECT * FROM invites WHERE code = ?"), {code});
    if (!row)
        throw ApiError(404, QStringLiteral("invites.not_found"),
                       QStringLiteral("Invite not found."));
    return *row;
}

// Throws 410 when the invite has run out by time or by uses. A NULL in expires_at or max_uses
// means that limit does not apply, so an invite with both NULL passes here until it is deleted.
void checkUsable(ApiContext &ctx, const QSqlRecord &invite)
{
    // The times are compared as text, which gives the right order only while both sides use the
    // same fixed-width UTC format. An invite that expires exactly now already counts as expired.
    if (!invite.value(QStringLiteral("expires_at")).isNull() &&
        invite.value(QStringLiteral("expires_at")).toString() <= ctx.now())
        throw ApiError(410, QStringLiteral("invites.expired"),
                       QStringLiteral("This invite has expired."));
    // With max_uses 5, a use_count of 4 still passes and 5 is refused, so the fifth join is the
    // last one.
    if (!invite.value(QStringLiteral("max_uses")).isNull() &&
        invite.value(QStringLiteral("use_count")).toInt() >=
            invite.value(QStringLiteral("max_uses")).toInt())
        throw ApiError(410, QStringLiteral("invites.max_uses_exceeded"),
                       QStringLiteral("This invite can no longer be used."));
}

// Validates the request body and stores a new invite, returning the row id rather than the code.
// Permission and range checks all come before the insert, so a refused request leaves nothing
// behind.
QString createInvite(ApiCall &call, const QString &serverId)
{
    call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("CreateInvites"));
    const bool unlimited = body::boolean(call.body(), QStringLiteral("isUnlimited"), false);
    const auto hours = body::number(call.body(), QStringLiteral("expiresInHours"));
    const auto maxUses = body::number(call.body(), QStringLiteral("maxUses"));
    // CreateInvites is enough for an invite that expires; one that never expires also needs
    // ManageInvites.
    if (unlimited &&
        !call.ctx.permissions.hasServer(serverId, call.userId, QStringLiteral("ManageInvites")))
        throw ApiError::forbidden(
            QStringLiteral("Permanent invites need the ManageInvites permission."));
    // A limited invite must state its lifetime, above 0 and at most 24 * 30 = 720 hours. For an
    // unlimited invite expiresInHours is ignored, whatever it holds.
    if (!unlimited && (!hours || *hours <= 0 || *hours > 24 * 30))
        throw ApiError(400, QStringLiteral("invites.expiry_invalid"),
                       QStringLiteral("The invite expiry is invalid."));
    // Leaving maxUses out is allowed, and so is 0: both are stored as NULL further down and mean
    // no usage limit.
    if (maxUses && (*maxUses < 0 || *maxUses > 1000))
        throw ApiError(400, QStringLiteral("invites.max_uses_invalid"),
                       QStringLiteral("The invite usage limit is invalid."));
    const QString id = ApiContext::newId();
    // Reading *hours is valid here because the check above has thrown for a limited invite without
    // it. Fractions are kept down to the second: 1.5 hours becomes 1.5 * 3600 = 5400 seconds. The
    // UTC text written here is what checkUsable later compares.
    const QVariant expires = unlimited ? QVariant()
                                       : QVariant(call.ctx.clock()
                                                      .toUTC()
                                                      .addSecs(static_cast<qint64>(*hours * 3600))
                                                      .toString(Qt::ISODateWithMs));
    // use_count is not in the column list, so a new invite starts with the column's default.
    call.ctx.db.exec(
        QStringLiteral("INSERT INTO invites (id, server_id, code, creator_id, expires_at, "
                       "max_uses, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {id, serverId, inviteCode(), call.userId, expires,
         maxUses && *maxUses > 0 ? QVariant(static_cast<int>(*maxUses)) : QVariant(),
         call.ctx.now()});
    return id;
}

void registerInvites(ApiRouter &router)
{
    // createInvite does the permission check and the insert. The row is then read back by id, so
    // the answer shows what the database holds, including columns the insert did not set.
    router.post(QStringLiteral("/servers/{serverId}/invites"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        const QString id = createInvite(call, serverId);
        return created(records::invite(
            call.ctx,
            *call.ctx.db.one(QStringLiteral("SELECT * FROM invites WHERE id = ?"), {id})));
    });
    // Listing needs ManageInvites, a different permission from the CreateInvites that making an
    // invite asks for. Expired and used-up invites are listed too, newest first.
    router.get(QStringLiteral("/servers/{serverId}/invites"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("ManageInvites"));
        QJsonArray result;
        for (const QSqlRecord &row : call.ctx.db.all(
                 QStringLiteral(
                     "SELECT * FROM invites WHERE server_id = ? ORDER BY created_at DESC"),
                 {serverId}))
            result.append(records::invite(call.ctx, row));
        return ok(result);
    });
    router.del(QStringLiteral("/servers/{serverId}/invites/{inviteId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("ManageInvites"));
        // The permission was checked for this server only, so server_id is part of the condition.
        // An invite id that belongs to another server matches no row and is answered with the same
        // 404 as an unknown id.
        if (call.ctx.db
                .exec(QStringLiteral("DELETE FROM invites WHERE id = ? AND server_id = ?"),
                      {call.param(QStringLiteral("inviteId")), serverId})
                .numRowsAffected() == 0)
            throw ApiError(404, QStringLiteral("invites.not_found"),
                           QStringLiteral("Invite not found."));
        return noContent();
    });
    // Makes a single-use invite for one chosen user and delivers it as a direct message from the
    // caller. The target must exist, be a person other than the caller, not yet be a member, and
    // be open to messages from the caller. Every check runs before the invite is stored, so a
    // refusal creates neither an invite nor a conversation.
    router.post(QStringLiteral("/servers/{serverId}/invites/direct-messages"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        const QString target = body::requiredString(call.body(), QStringLiteral("targetUserId"));
        const auto user = records::userRow(call.ctx, target);
        if (!user)
            throw ApiError(404, QStringLiteral("invites.target_user_not_found"),
                           QStringLiteral("The selected user could not be found."));
        if (target == call.userId || user->value(QStringLiteral("is_bot")).toBool())
            throw ApiError(400, QStringLiteral("invites.target_user_invalid"),
                           QStringLiteral("The selected user is not eligible for this invite."));
        if (call.ctx.permissions.isMember(serverId, target))
            throw ApiError(409, QStringLiteral("invites.target_already_member"),
                           QStringLiteral("The selected user is already in the server."));
        // A block in either direction is enough to refuse, so the caller is also stopped by a
        // block they set themselves.
        if (isBlockedEitherWay(call.ctx, call.userId, target))
            throw ApiError(403, QStringLiteral("invites.direct_message_blocked"),
                           QStringLiteral("An invite message cannot be sent to this user."));
        // Friends get through even when the target has turned off messages from non-friends; the
        // setting only holds back others.
        if (!user->value(QStringLiteral("allow_dm_non_friends")).toBool() &&
            !areFriends(call.ctx, call.userId, target))
            throw ApiError(403, QStringLiteral("invites.direct_message_disabled"),
                           QStringLiteral("The target user does not accept direct messages."));
        call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("CreateInvites"));
        const QString id = ApiContext::newId();
        const QString code = inviteCode();
        // The limits are fixed here and not taken from the body: max_uses is the literal 1 and the
        // invite expires one day from now.
        call.ctx.db.exec(
            QStringLiteral("INSERT INTO invites (id, server_id, code, creator_id, expires_at, "
                           "max_uses, created_at) VALUES (?, ?, ?, ?, ?, 1, ?)"),
            {id, serverId, code, call.userId,
             call.ctx.clock().toUTC().addDays(1).toString(Qt::ISODateWithMs), call.ctx.now()});
        const QString conversationId = ensureDirectConversation(call.ctx, call.userId, target);
        // The message text is the code behind a fixed prefix, so whatever displays the
        // conversation has to recognise this exact form to show it as an invite. Changing the
        // prefix would also affect messages already stored.
        postConversationMessage(call.ctx, conversationId, call.userId,
                                QStringLiteral("corvane-invite:%1").arg(code), QJsonValue::Null);
        return ok(QJsonObject{
            {QStringLiteral("invite"),
             records::invite(
                 call.ctx,
                 *call.ctx.db.one(QStringLiteral("SELECT * FROM invites WHERE id = ?"), {id}))},
            {QStringLiteral("conversationId"), conversationId}});
    });
    // Shows what an invite leads to before joining. The code is all that is asked for; membership
    // is not required, since the reader is normally still outside the server. Looking does not
    // raise use_count.
    router.get(QStringLiteral("/invites/{code}"), [](ApiCall &call) {
        const QSqlRecord invite = inviteByCode(call.ctx, call.param(QStringLiteral("code")));
        checkUsable(call.ctx, invite);
        const QString serverId = invite.value(QStringLiteral("server_id")).toString();
        const auto server = call.ctx.db.one(
            QStringLiteral("SELECT name, icon_url FROM servers WHERE id = ?"), {serverId});
        // The invite row can be read while its server row is not there, so this case gets its own
        // error code, apart from that of an unknown invite.
        if (!server)
            throw ApiError(404, QStringLiteral("invites.server_not_found"),
                           QStringLiteral("The server behind this invite could not be found."));
        return ok(QJsonObject{
            {QStringLiteral("serverId"), serverId},
            {QStringLiteral("serverName"), server->value(0).toString()},
            {QStringLiteral("serverIconUrl"), records::text(*server, QStringLiteral("icon_url"))},
            {QStringLiteral("memberCount"),
             call.ctx.db
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM members WHERE server_id = ?"),
                         {serverId})
                 .toInt()},
            {QStringLiteral("useCount"), invite.value(QStringLiteral("use_count")).toInt()},
            {QStringLiteral("maxUses"),
             invite.value(QStringLiteral("max_uses")).isNull()
                 ? QJsonValue()
                 : QJsonValue(invite.value(QStringLiteral("max_uses")).toInt())},
            {QStringLiteral("expiresAt"), records::text(invite, QStringLiteral("expires_at"))},
        });
    });
    // Redeems an invite. The transaction opens before the invite is read, so the use count that is
    // checked and the one that is raised belong to the same unit of work as the new membership. A
    // throw on the way leaves before commit().
    router.post(QStringLiteral("/invites/{code}/join"), [](ApiCall &call) {
        Transaction transaction(call.ctx.db);
        const QSqlRecord invite = inviteByCode(call.ctx, call.param(QStringLiteral("code")));
        const QString serverId = invite.value(QStringLiteral("server_id")).toString();
        // Tested ahead of checkUsable, so an existing member hears "already a member" even if the
        // invite has expired, and no use is spent on them.
        if (call.ctx.permissions.isMember(serverId, call.userId))
            throw ApiError(409, QStringLiteral("invites.already_member"),
                           QStringLiteral("You are already a member of this server."));
        checkUsable(call.ctx, invite);
        // Only active bans count. Lifting a ban clears is_active and keeps the row, so a formerly
        // banned user can join again.
        if (call.ctx.db.one(
                QStringLiteral(
                    "SELECT 1 FROM bans WHERE server_id = ? AND user_id = ? AND is_active = 1"),
                {serverId, call.userId}))
            throw ApiError(403, QStringLiteral("invites.server_banned"),
                           QStringLiteral("You are not allowed to join this server."));
        // The addition is done in SQL on the stored value, not on the number read earlier into the
        // invite record.
        call.ctx.db.exec(
            QStringLiteral("UPDATE invites SET use_count = use_count + 1 WHERE id = ?"),
            {invite.value(QStringLiteral("id"))});
        addMember(call.ctx, serverId, call.userId);
        transaction.commit();
        // Published after the commit, so a client that reloads the member list on this event finds
        // the new member there.
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerMembersChanged"));
        return ok(records::server(call.ctx, serverId, call.userId));
    });
}

// Common gate for mute, timeout, ban and kick; returns the target's user id. The caller must hold
// the permission in the server, the target must be a member, and canModerate must allow this
// caller to act on this target. The checks run in that order, so someone without the permission
// gets that refusal before learning whether the target is a member.
QString requireTarget(ApiCall &call, const QString &permission)
{
    const QString serverId = call.param(QStringLiteral("serverId"));
    const QString target = call.param(QStringLiteral("userId"));
    call.ctx.permissions.requireServer(serverId, call.userId, permission);
    if (!call.ctx.permissions.isMember(serverId, target))
        throw ApiError(404, QStringLiteral("moderation.member_not_found"),
                       QStringLiteral("The server member could not be found."));
    if (!call.ctx.permissions.canModerate(serverId, call.userId, target, permission))
        throw ApiError::forbidden(QStringLiteral("This member is above your reach."));
    return target;
}

void registerModeration(ApiRouter &router)
{
    // One route both mutes and unmutes. Leaving isMuted out of the body means true, so a bare PUT
    // mutes.
    router.put(QStringLiteral("/servers/{serverId}/members/{userId}/mute"), [](ApiCall &call) {
        const QString target = requireTarget(call, QStringLiteral("MuteMembers"));
        const QString serverId = call.param(QStringLiteral("serverId"));
        const bool muted = body::boolean(call.body(), QStringLiteral("isMuted"), true);
        call.ctx.db.exec(
            QStringLiteral("UPDATE members SET is_muted = ? WHERE server_id = ? AND user_id = ?"),
            {muted, serverId, target});
        logModeration(call.ctx, serverId, call.userId,
                      muted ? QStringLiteral("mute") : QStringLiteral("unmute"), target);
        // The muted member gets the new state directly in their own group, while the rest of the
        // server gets the general member-list event below.
        call.ctx.publish(
            {groups::user(target)}, QStringLiteral("ServerMuteStateChanged"),
            {{QStringLiteral("serverId"), serverId}, {QStringLiteral("isMuted"), muted}});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerMembersChanged"));
        // media may be null, in which case the flag is only stored, and the next channel join
        // reads it when it works out canSpeak. When media is set, it is told at once so that a
        // member already in voice is affected too.
        if (call.ctx.media)
            call.ctx.media->speakPermissionChanged(serverId, target);
        return noContent();
    });
    // Sets or replaces a timeout, given either as a length in minutes or as an end time. A new
    // request overwrites the old end, so it can shorten a timeout as well as extend it.
    router.put(QStringLiteral("/servers/{serverId}/members/{userId}/timeout"), [](ApiCall &call) {
        const QString target = requireTarget(call, QStringLiteral("TimeoutMembers"));
        const QString serverId = call.param(QStringLiteral("serverId"));
        const auto minutes = body::number(call.body(), QStringLiteral("durationMinutes"));
        const auto until = body::optionalString(call.body(), QStringLiteral("untilUtc"));
        QDateTime end;
        // 40320 minutes is 28 days (28 * 24 * 60). A usable durationMinutes wins over untilUtc; a
        // missing or out-of-range one falls through to untilUtc. With neither usable, end stays
        // invalid and is refused below. For example, 90 minutes gives 5400 seconds from now.
        if (minutes && *minutes > 0 && *minutes <= 40320)
            end = call.ctx.clock().toUTC().addSecs(static_cast<qint64>(*minutes * 60));
        else if (until)
            end = QDateTime::fromString(*until, Qt::ISODateWithMs);
        // Covers both ways of giving the end: it must parse, lie in the future and be at most 28
        // days away. This is the only range check that untilUtc gets.
        if (!end.isValid() || end <= call.ctx.clock() || end > call.ctx.clock().addDays(28))
            throw ApiError(400, QStringLiteral("moderation.timeout_duration_invalid"),
                           QStringLiteral("Choose a valid timeout duration."));
        // Converted to UTC text because the voice join compares this column with ctx.now() as a
        // string; another offset in the stored text would break that order.
        const QString untilText = end.toUTC().toString(Qt::ISODateWithMs);
        call.ctx.db.exec(
            QStringLiteral(
                "UPDATE members SET timed_out_until = ? WHERE server_id = ? AND user_id = ?"),
            {untilText, serverId, target});
        const auto reason = body::optionalString(call.body(), QStringLiteral("reason"));
        logModeration(call.ctx, serverId, call.userId, QStringLiteral("timeout"), target,
                      reason ? QVariant(*reason) : QVariant());
        call.ctx.publish({groups::server(serverId)}, QStringLiteral("ServerTimeoutStateChanged"),
                         {{QStringLiteral("serverId"), serverId},
                          {QStringLiteral("userId"), target},
                          {QStringLiteral("timedOutUntil"), untilText}});
        return noContent();
    });
    // Clearing is not conditional on a timeout being set: for a member without one the update
    // stores NULL again, and the log entry and event still follow. A null timedOutUntil in the
    // event tells clients that the timeout is over.
    router.del(QStringLiteral("/servers/{serverId}/members/{userId}/timeout"), [](ApiCall &call) {
        const QString target = requireTarget(call, QStringLiteral("TimeoutMembers"));
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.db.exec(
            QStringLiteral(
                "UPDATE members SET timed_out_until = NULL WHERE server_id = ? AND user_id = ?"),
            {serverId, target});
        logModeration(call.ctx, serverId, call.userId, QStringLiteral("timeout_cleared"), target);
        call.ctx.publish({groups::server(serverId)}, QStringLiteral("ServerTimeoutStateChanged"),
                         {{QStringLiteral("serverId"), serverId},
                          {QStringLiteral("userId"), target},
                          {QStringLiteral("timedOutUntil"), QJsonValue()}});
        return noContent();
    });
    // Bans a current member and removes them from the server. requireTarget insists on membership,
    // so a user who is not in the server cannot be banned through this route. Replacing the ban
    // row, deleting the membership and writing the log entry share one transaction, so they take
    // effect together.
    router.put(QStringLiteral("/servers/{serverId}/members/{userId}/ban"), [](ApiCall &call) {
        const QString target = requireTarget(call, QStringLiteral("BanMembers"));
        const QString serverId = call.param(QStringLiteral("serverId"));
        const auto reason = body::optionalString(call.body(), QStringLiteral("reason"));
        Transaction transaction(call.ctx.db);
        // Any ban still active for this user is closed first, so the row inserted next is the only
        // active one. The older rows stay as history with their lifted_at time.
        call.ctx.db.exec(QStringLiteral("UPDATE bans SET is_active = 0, lifted_at = ? WHERE "
                                        "server_id = ? AND user_id = ? AND is_active = 1"),
                         {call.ctx.now(), serverId, target});
        // An empty reason is stored as NULL here, so the ban list shows it as no reason given.
        call.ctx.db.exec(QStringLiteral("INSERT INTO bans (id, server_id, user_id, reason, "
                                        "is_active, created_at) VALUES (?, ?, ?, ?, 1, ?)"),
                         {ApiContext::newId(), serverId, target,
                          reason && !reason->isEmpty() ? QVariant(*reason) : QVariant(),
                          call.ctx.now()});
        call.ctx.db.exec(QStringLiteral("DELETE FROM members WHERE server_id = ? AND user_id = ?"),
                         {serverId, target});
        logModeration(call.ctx, serverId, call.userId, QStringLiteral("ban"), target,
                      reason ? QVariant(*reason) : QVariant());
        transaction.commit();
        // Done only after the commit, so a failed database write does not throw the member out of
        // a call. The call is limited to this server, unlike leaveRoom, which takes no server.
        voice::leaveRoomInServer(call.ctx, target, serverId);
        // The target's own group is named next to the server group, so the event is addressed to
        // the banned user even though the membership row is gone.
        call.ctx.publish({groups::server(serverId), groups::user(target)},
                         QStringLiteral("ServerBanStateChanged"),
                         {{QStringLiteral("serverId"), serverId},
                          {QStringLiteral("userId"), target},
                          {QStringLiteral("isActive"), true}});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerMembersChanged"));
        return noContent();
    });
    // Uses requireServer rather than requireTarget: banning deleted the membership, so the member
    // check there would refuse the very users this route is for.
    router.del(QStringLiteral("/servers/{serverId}/members/{userId}/ban"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        const QString target = call.param(QStringLiteral("userId"));
        call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("BanMembers"));
        // The update doubles as the existence test. No changed row means there was no active ban,
        // so a second unban gets the 404 and writes no log entry. Membership is not restored; the
        // user has to join again.
        if (call.ctx.db
                .exec(QStringLiteral("UPDATE bans SET is_active = 0, lifted_at = ? WHERE server_id "
                                     "= ? AND user_id = ? AND is_active = 1"),
                      {call.ctx.now(), serverId, target})
                .numRowsAffected() == 0)
            throw ApiError(404, QStringLiteral("moderation.member_not_found"),
                           QStringLiteral("There is no active ban."));
        logModeration(call.ctx, serverId, call.userId, QStringLiteral("unban"), target);
        call.ctx.publish({groups::server(serverId), groups::user(target)},
                         QStringLiteral("ServerBanStateChanged"),
                         {{QStringLiteral("serverId"), serverId},
                          {QStringLiteral("userId"), target},
                          {QStringLiteral("isActive"), false}});
        return noContent();
    });
    // Removes the membership without leaving a ban, so the user can come back with a valid invite.
    // The target gets ServerRemoved in their own group, and the remaining members get the list
    // change.
    router.del(QStringLiteral("/servers/{serverId}/members/{userId}"), [](ApiCall &call) {
        const QString target = requireTarget(call, QStringLiteral("KickMembers"));
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.db.exec(QStringLiteral("DELETE FROM members WHERE server_id = ? AND user_id = ?"),
                         {serverId, target});
        logModeration(call.ctx, serverId, call.userId, QStringLiteral("kick"), target);
        voice::leaveRoomInServer(call.ctx, target, serverId);
        call.ctx.publish({groups::user(target)}, QStringLiteral("ServerRemoved"),
                         {{QStringLiteral("serverId"), serverId}});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerMembersChanged"));
        return noContent();
    });
    // Returns lifted bans along with active ones, newest first; isActive and liftedAt tell them
    // apart. A user who was banned, unbanned and banned again therefore appears twice.
    router.get(QStringLiteral("/servers/{serverId}/bans"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("BanMembers"));
        QJsonArray result;
        for (const QSqlRecord &row :
             call.ctx.db.all(QStringLiteral("SELECT b.*, u.display_name, u.username FROM bans b "
                                            "JOIN users u ON u.id = b.user_id "
                                            "WHERE b.server_id = ? ORDER BY b.created_at DESC"),
                             {serverId}))
            result.append(QJsonObject{
                {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
                {QStringLiteral("userId"), row.value(QStringLiteral("user_id")).toString()},
                {QStringLiteral("displayName"),
                 row.value(QStringLiteral("display_name")).toString()},
                {QStringLiteral("username"), row.value(QStringLiteral("username")).toString()},
                {QStringLiteral("reason"), records::text(row, QStringLiteral("reason"))},
                {QStringLiteral("isActive"), row.value(QStringLiteral("is_active")).toBool()},
                {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
                {QStringLiteral("liftedAt"), records::text(row, QStringLiteral("lifted_at"))}});
        return ok(result);
    });
    router.get(QStringLiteral("/servers/{serverId}/moderation/logs"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        const auto permissions = call.ctx.permissions.serverPermissions(serverId, call.userId);
        // Any one of these five permissions opens the log, so moderators with different duties can
        // all read it. The membership check above comes first and has its own refusal.
        if (!permissions.contains(QStringLiteral("KickMembers")) &&
            !permissions.contains(QStringLiteral("BanMembers")) &&
            !permissions.contains(QStringLiteral("MuteMembers")) &&
            !permissions.contains(QStringLiteral("TimeoutMembers")) &&
            !permissions.contains(QStringLiteral("ManageRoles")))
            throw ApiError::forbidden();
        QJsonArray result;
        // target_user_id may be NULL, so the target is joined with LEFT JOIN and such entries stay
        // in the result with a null name. The actor uses a plain JOIN, which drops an entry whose
        // actor has no users row. Only the newest 200 entries are returned, with no paging.
        for (const QSqlRecord &row : call.ctx.db.all(
                 QStringLiteral("SELECT l.*, a.display_name AS actor_name, t.display_name AS "
                                "target_name FROM moderation_logs l "
                                "JOIN users a ON a.id = l.actor_id LEFT JOIN users t ON t.id = "
                                "l.target_user_id "
                                "WHERE l.server_id = ? ORDER BY l.created_at DESC LIMIT 200"),
                 {serverId}))
            result.append(QJsonObject{
                {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
                {QStringLiteral("action"), row.value(QStringLiteral("action")).toString()},
                {QStringLiteral("actorUserId"), row.value(QStringLiteral("actor_id")).toString()},
                {QStringLiteral("actorDisplayName"),
                 row.value(QStringLiteral("actor_name")).toString()},
                {QStringLiteral("targetUserId"),
                 records::text(row, QStringLiteral("target_user_id"))},
                {QStringLiteral("targetDisplayName"),
                 records::text(row, QStringLiteral("target_name"))},
                {QStringLiteral("reason"), records::text(row, QStringLiteral("reason"))},
                {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()}});
        return ok(result);
    });
}

// Builds the reply shared by channel and conversation joins: where to connect, a token issued for
// this user and this room, and who is there. It must run after the caller has been added to
// ctx.voiceRooms if the participant list is to include them.
QJsonObject joinAnswer(ApiContext &ctx, const QString &room, const QString &userId, bool canSpeak,
                       bool canStream)
{
    // Without a configured media server the address falls back to one on the local machine. The
    // room path is appended after a slash, so the configured address should not end with one.
    const QString base = ctx.settings.mediaServerUrl.isEmpty()
                             ? QStringLiteral("ws://127.0.0.1:8787/media")
                             : ctx.settings.mediaServerUrl;
    return {{QStringLiteral("url"), base + u'/' + voice::roomPath(room)},
            {QStringLiteral("token"), voice::issueMediaToken(ctx.tokens, {userId, room})},
            {QStringLiteral("participants"), participantsJson(ctx, room)},
            {QStringLiteral("canPublishMicrophone"), canSpeak},
            {QStringLiteral("canShareScreen"), canStream}};
}

void registerVoice(ApiRouter &router)
{
    // Admits the caller to a voice channel and answers with the connection details. The checks go
    // from visibility to channel type to Connect to timeout, and presence changes only once all of
    // them have passed.
    router.post(QStringLiteral("/channels/{channelId}/voice/join"), [](ApiCall &call) {
        const QString channelId = call.param(QStringLiteral("channelId"));
        const auto channel = call.ctx.db.one(
            QStringLiteral("SELECT server_id, type FROM channels WHERE id = ?"), {channelId});
        // A channel the caller may not view gets the same 404 as one that does not exist, so the
        // answer does not give away hidden channels.
        if (!channel ||
            !call.ctx.permissions.hasChannel(channelId, call.userId, QStringLiteral("ViewChannel")))
            throw ApiError(404, QStringLiteral("voice.channel_not_found"),
                           QStringLiteral("Voice channel not found."));
        if (channel->value(1).toString() != QStringLiteral("voice"))
            throw ApiError(400, QStringLiteral("voice.channel_type_invalid"),
                           QStringLiteral("The selected channel is not a voice channel."));
        call.ctx.permissions.requireChannel(channelId, call.userId, QStringLiteral("Connect"));
        const QString serverId = channel->value(0).toString();
        const auto member =
            call.ctx.db.one(QStringLiteral("SELECT timed_out_until, is_muted FROM members WHERE "
                                           "server_id = ? AND user_id = ?"),
                            {serverId, call.userId});
        // Timeouts end by themselves: a past time in the column compares lower than now and no
        // longer blocks. NULL means no timeout. As with invites, this is a text comparison and
        // depends on both sides being UTC in the same format.
        if (member && !member->value(0).isNull() && member->value(0).toString() > call.ctx.now())
            throw ApiError(
                403, QStringLiteral("voice.join_blocked_by_timeout"),
                QStringLiteral("You cannot join voice because of a timeout restriction."));
        const QString room = QStringLiteral("channel:") + channelId;
        // Joining the room the caller is already in changes no list and publishes nothing, which
        // avoids a duplicate entry, but still yields a new token below. Otherwise leaveRoom runs
        // first, so the user is not listed in two rooms.
        if (roomOf(call.ctx, call.userId) != room) {
            leaveRoom(call.ctx, call.userId);
            call.ctx.voiceRooms[room].append(call.userId);
            const auto user = records::userRow(call.ctx, call.userId);
            call.ctx.publish({groups::server(serverId)}, QStringLiteral("VoiceStateChanged"),
                             {{QStringLiteral("action"), QStringLiteral("joined")},
                              {QStringLiteral("channelId"), channelId},
                              {QStringLiteral("userId"), call.userId},
                              {QStringLiteral("displayName"),
                               user->value(QStringLiteral("display_name")).toString()},
                              {QStringLiteral("avatarUrl"),
                               records::text(*user, QStringLiteral("avatar_url"))}});
        }
        // The Speak permission and the server mute are separate conditions, and both must allow
        // it. A muted member can still join and listen; only canPublishMicrophone turns false.
        const bool canSpeak =
            call.ctx.permissions.hasChannel(channelId, call.userId, QStringLiteral("Speak")) &&
            !(member && member->value(1).toBool());
        return ok(joinAnswer(
            call.ctx, room, call.userId, canSpeak,
            call.ctx.permissions.hasChannel(channelId, call.userId, QStringLiteral("Stream"))));
    });
    // Acts only if the caller is in this very channel. A late leave for a channel they have
    // already switched away from does not pull them out of the new one, and the answer is the same
    // either way.
    router.post(QStringLiteral("/channels/{channelId}/voice/leave"), [](ApiCall &call) {
        if (roomOf(call.ctx, call.userId) ==
            QStringLiteral("channel:") + call.param(QStringLiteral("channelId")))
            leaveRoom(call.ctx, call.userId);
        return noContent();
    });
    // Gives a member the occupied voice channels of a server in channel order. Channels without
    // participants are left out, so a client has to read a missing channel as empty.
    router.get(QStringLiteral("/servers/{serverId}/voice-state"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        QJsonArray result;
        for (const QSqlRecord &row :
             call.ctx.db.all(QStringLiteral("SELECT id FROM channels WHERE server_id = ? AND type "
                                            "= 'voice' ORDER BY position"),
                             {serverId})) {
            const QString room = QStringLiteral("channel:") + row.value(0).toString();
            // value() returns an empty list for an unknown key, whereas operator[] would add an
            // entry for each silent channel.
            if (!call.ctx.voiceRooms.value(room).isEmpty())
                result.append(QJsonObject{
                    {QStringLiteral("channelId"), row.value(0).toString()},
                    {QStringLiteral("participants"), participantsJson(call.ctx, room)}});
        }
        return ok(result);
    });
    // Asks a member to switch voice channels. The server does not change ctx.voiceRooms here: it
    // publishes a request to the target's group, and the presence changes only when a join for the
    // new channel arrives.
    router.put(
        QStringLiteral("/servers/{serverId}/members/{userId}/voice-channel"), [](ApiCall &call) {
            const QString serverId = call.param(QStringLiteral("serverId"));
            const QString target = call.param(QStringLiteral("userId"));
            call.ctx.permissions.requireServer(serverId, call.userId,
                                               QStringLiteral("MoveMembers"));
            // MoveMembers is needed in either case, but callers moving themselves skip the
            // canModerate test, which compares a moderator with a target.
            if (target != call.userId &&
                !call.ctx.permissions.canModerate(serverId, call.userId, target,
                                                  QStringLiteral("MoveMembers")))
                throw ApiError::forbidden(QStringLiteral("This member is above your reach."));
            const QString channelId =
                body::requiredString(call.body(), QStringLiteral("channelId"));
            // Matching on server_id as well means a channel of another server is reported as not
            // found, not as a valid destination.
            const auto channel = call.ctx.db.one(
                QStringLiteral("SELECT type FROM channels WHERE id = ? AND server_id = ?"),
                {channelId, serverId});
            if (!channel)
                throw ApiError(404, QStringLiteral("moderation.move_target_channel_not_found"),
                               QStringLiteral("The destination voice channel could not be found."));
            if (channel->value(0).toString() != QStringLiteral("voice"))
                throw ApiError(400, QStringLiteral("moderation.move_target_channel_invalid"),
                               QStringLiteral("The destination channel is not valid for moving."));
            // Being in no room or in a conversation call both fail the prefix test and give 409;
            // only a member in a server voice channel can be asked to move.
            const QString current = roomOf(call.ctx, target);
            if (!current.startsWith(QStringLiteral("channel:")))
                throw ApiError(409, QStringLiteral("moderation.move_target_member_not_in_voice"),
                               QStringLiteral("The selected member is not currently in voice."));
            // "channel:" is eight characters long, so mid(8) leaves the bare id: "channel:abc"
            // becomes "abc". The number must change together with the prefix.
            call.ctx.publish({groups::user(target)}, QStringLiteral("VoiceChannelMoveRequested"),
                             {{QStringLiteral("fromChannelId"), current.mid(8)},
                              {QStringLiteral("toChannelId"), channelId}});
            return noContent();
        });

    // The conversation counterpart of the channel join. Membership of the conversation takes the
    // place of the channel permissions, and the event goes to the conversation's group.
    router.post(QStringLiteral("/conversations/{conversationId}/voice/join"), [](ApiCall &call) {
        const QString id = call.param(QStringLiteral("conversationId"));
        requireConversationMember(call.ctx, id, call.userId);
        // A block stops the call only in a direct conversation; in a group, members with a block
        // between them may still share a room. The type is looked up last in the condition, so
        // that query runs only when a block has been found.
        for (const QString &other : conversationMemberIds(call.ctx, id)) {
            if (other != call.userId && isBlockedEitherWay(call.ctx, call.userId, other) &&
                call.ctx.db
                        .scalar(QStringLiteral("SELECT type FROM conversations WHERE id = ?"), {id})
                        .toString() == QStringLiteral("direct"))
                throw ApiError(403, QStringLiteral("voice.conversation_call_blocked"),
                               QStringLiteral("A call cannot be started for this conversation."));
        }
        const QString room = QStringLiteral("conversation:") + id;
        // As with channels, entering the same room again is silent, and any other room, server
        // channels included, is left first.
        if (roomOf(call.ctx, call.userId) != room) {
            leaveRoom(call.ctx, call.userId);
            call.ctx.voiceRooms[room].append(call.userId);
            const auto user = records::userRow(call.ctx, call.userId);
            call.ctx.publish({groups::conversation(id)},
                             QStringLiteral("ConversationVoiceStateChanged"),
                             {{QStringLiteral("action"), QStringLiteral("joined")},
                              {QStringLiteral("conversationId"), id},
                              {QStringLiteral("userId"), call.userId},
                              {QStringLiteral("displayName"),
                               user->value(QStringLiteral("display_name")).toString()},
                              {QStringLiteral("avatarUrl"),
                               records::text(*user, QStringLiteral("avatar_url"))}});
        }
        // There are no roles to ask in a conversation, so the microphone is always allowed and
        // screen sharing is always reported as unavailable.
        return ok(joinAnswer(call.ctx, room, call.userId, true, false));
    });
    // Has an effect only while the caller is in this conversation's room, so a stale request
    // cannot end a call they have since joined elsewhere.
    router.post(QStringLiteral("/conversations/{conversationId}/voice/leave"), [](ApiCall &call) {
        if (roomOf(call.ctx, call.userId) ==
            QStringLiteral("conversation:") + call.param(QStringLiteral("conversationId")))
            leaveRoom(call.ctx, call.userId);
        return noContent();
    });
    // Lets a member see who is in the call without joining it. An empty room is no error.
    router.get(QStringLiteral("/conversations/{conversationId}/voice/participants"),
               [](ApiCall &call) {
                   const QString id = call.param(QStringLiteral("conversationId"));
                   requireConversationMember(call.ctx, id, call.userId);
                   return ok(participantsJson(call.ctx, QStringLiteral("conversation:") + id));
               });
    // Rings the other members of a conversation. The caller does not have to be in the room, and
    // ringing changes no presence; it only publishes an event to each recipient's own user group.
    router.post(QStringLiteral("/conversations/{conversationId}/voice/ping"), [](ApiCall &call) {
        const QString id = call.param(QStringLiteral("conversationId"));
        requireConversationMember(call.ctx, id, call.userId);
        // The row is dereferenced below without a test, which relies on the membership check above
        // having turned away unknown conversation ids.
        const auto conversation =
            call.ctx.db.one(QStringLiteral("SELECT name FROM conversations WHERE id = ?"), {id});
        const QString actorName = records::userRow(call.ctx, call.userId)
                                      ->value(QStringLiteral("display_name"))
                                      .toString();
        const bool direct =
            call.ctx.db.scalar(QStringLiteral("SELECT type FROM conversations WHERE id = ?"), {id})
                .toString() == QStringLiteral("direct");
        // A block stops the ring: a direct call is refused, and in a group nobody on either
        // side of a block hears it.
        QStringList groups;
        // The recipients are collected in full before anything is published, so the refusal of a
        // blocked direct call happens before anyone has been rung.
        for (const QString &member : conversationMemberIds(call.ctx, id)) {
            if (member == call.userId)
                continue;
            if (isBlockedEitherWay(call.ctx, call.userId, member)) {
                if (direct)
                    throw ApiError(
                        403, QStringLiteral("voice.conversation_call_blocked"),
                        QStringLiteral("A call cannot be started for this conversation."));
                continue;
            }
            // The local list has the same name as the groups namespace. This compiles because a
            // name before :: is looked up without regard to variables, so groups::user still means
            // the function.
            groups.append(groups::user(member));
        }
        call.ctx.publish(groups, QStringLiteral("ConversationVoicePingReceived"),
                         {{QStringLiteral("conversationId"), id},
                          {QStringLiteral("actorUserId"), call.userId},
                          {QStringLiteral("actorDisplayName"), actorName},
                          {QStringLiteral("conversationName"),
                           records::text(*conversation, QStringLiteral("name"))}});
        return noContent();
    });
}

// A preview made from the address alone: the service never fetches arbitrary hosts.
void registerLinkPreviews(ApiRouter &router)
{
    // Derives a title and a site name from the parts of the URL. A path ending in
    // /blog/my-first_post.html gives the title "my first post".
    router.post(QStringLiteral("/link-previews/resolve"), [](ApiCall &call) {
        const QString text = body::requiredString(call.body(), QStringLiteral("url"));
        const QUrl url(text, QUrl::StrictMode);
        // Other schemes and addresses without a host are refused, since the host is needed for the
        // site name and as the fallback title.
        if (!url.isValid() ||
            (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) ||
            url.host().isEmpty())
            throw ApiError::badRequest(QStringLiteral("`url` must be an http or https address."));
        QString host = url.host();
        if (host.startsWith(QStringLiteral("www.")))
            host = host.mid(4);
        // Takes the last path segment that is not empty, so a trailing slash does not matter:
        // /docs/guide/ gives "guide". Hyphens and underscores then become spaces.
        QString title = url.path().section(u'/', -1, -1, QString::SectionSkipEmpty);
        title = QUrl::fromPercentEncoding(title.toUtf8()).replace(u'-', u' ').replace(u'_', u' ');
        // Cuts the text after the last dot as a file extension, so "archive.tar.gz" becomes
        // "archive.tar". A dot at position 0 is kept, because cutting there would leave nothing of
        // a name like ".profile".
        const qsizetype dot = title.lastIndexOf(u'.');
        if (dot > 0)
            title.truncate(dot);
        // An address with no path, or just a slash, has no segment to use, so the host stands in
        // as the title.
        if (title.isEmpty())
            title = host;
        // The title is capped at 200 characters. Description and image are null because the
        // address alone cannot supply them; the keys are still present, so the reply keeps one
        // shape.
        return ok(QJsonObject{{QStringLiteral("url"), url.toString()},
                              {QStringLiteral("title"), title.left(200)},
                              {QStringLiteral("description"), QJsonValue()},
                              {QStringLiteral("siteName"), host},
                              {QStringLiteral("imageUrl"), QJsonValue()}});
    });
}

} // namespace

// The only function here visible outside this source file; it attaches all four groups of routes
// to the given router. The handlers capture nothing and get their state from the ApiCall, so they
// keep no reference to anything local.
void registerCommunityRoutes(ApiRouter &router)
{
    registerInvites(router);
    registerModeration(router);
    registerVoice(router);
    registerLinkPreviews(router);
}

} // namespace corvane::service
