/*
 * Serves direct and group conversations over HTTP: listing, creating and renaming them, adding
 * members, and posting, editing, deleting, reporting and reacting to messages. A route whose path
 * names an existing conversation first proves that the caller is a member, either through
 * requireConversationMember or through conversationMessage, which also loads the message. Handlers
 * then write through ctx.db, publish an event where other members have to know, and answer with a
 * record read back from the database. Events go out after the transaction has been committed, so a
 * receiver that asks for the data finds the new rows. The functions outside the unnamed namespace
 * are shared helpers that other code can call, and they leave permission checks to their callers.
 */
#include "service/api/ConversationRoutes.h"

#include "service/api/MessageRoutes.h"
#include "service/api/Notifications.h"
#include "service/api/Records.h"
#include "service/api/SocialRoutes.h"

#include <QJsonDocument>

namespace corvane::service {

namespace {

// Thrown both for an unknown id and for a conversation the caller doesn't belong to, so the answer
// doesn't reveal whether the conversation exists.
const ApiError conversationNotFound(404, QStringLiteral("voice.conversation_not_found"),
                                    QStringLiteral("Conversation not found."));

// Addresses an event to the conversation's group and also to each member's own user group. Someone
// who was just added is reached by the second kind, even if their client hasn't joined the
// conversation group yet.
QStringList memberGroups(ApiContext &ctx, const QString &conversationId)
{
    // The variable hides the namespace of the same name, but a name followed by :: is looked up
    // only among namespaces and types, so groups:: still works below.
    QStringList groups{groups::conversation(conversationId)};
    for (const QString &id : conversationMemberIds(ctx, conversationId))
        groups.append(groups::user(id));
    return groups;
}

// The member list is read at the moment of the call, so new members must be inserted before this
// runs or they are left out. The payload holds only the id, which makes it the same for each
// receiver.
void publishConversationUpdated(ApiContext &ctx, const QString &conversationId)
{
    ctx.publish(memberGroups(ctx, conversationId), QStringLiteral("ConversationUpdated"),
                {{QStringLiteral("conversationId"), conversationId}});
}

// Loads the message named in the path for the handlers that work on a single message. The row
// comes back even if is_deleted is set, so a handler that cares has to test that itself, as the
// edit route does.
QSqlRecord conversationMessage(ApiCall &call)
{
    const QString conversationId = call.param(QStringLiteral("conversationId"));
    requireConversationMember(call.ctx, conversationId, call.userId);
    // The conversation id is part of the condition, so a member of one conversation can't reach a
    // message of another by putting its id in the path; that ends in the same 404 as an unknown
    // id.
    const auto row = call.ctx.db.one(
        QStringLiteral("SELECT * FROM messages WHERE id = ? AND conversation_id = ?"),
        {call.param(QStringLiteral("messageId")), conversationId});
    if (!row)
        throw ApiError(404, QStringLiteral("messages.message_not_found"),
                       QStringLiteral("Message not found."));
    return *row;
}

// In a direct conversation a block on either side stops messages.
void requireCanSend(ApiContext &ctx, const QString &conversationId, const QString &userId)
{
    // If there is no such conversation the type is an empty string and the check passes, so
    // membership must have been checked before.
    const QString type =
        ctx.db
            .scalar(QStringLiteral("SELECT type FROM conversations WHERE id = ?"), {conversationId})
            .toString();
    if (type != QStringLiteral("direct"))
        return;
    // A block between two members of a group doesn't stop either from writing there; only direct
    // conversations get this far.
    for (const QString &other : conversationMemberIds(ctx, conversationId)) {
        if (other != userId && isBlockedEitherWay(ctx, userId, other))
            throw ApiError(403, QStringLiteral("messages.direct_message_blocked"),
                           QStringLiteral("Messages cannot be sent to this user."));
    }
}

// Checks and inserts one user at a time, so it can throw after some rows were written. Callers
// must hold an open Transaction and commit only after this returns. The actor may be in the list
// too and goes through the same checks.
void addConversationMembers(ApiContext &ctx, const QString &conversationId,
                            const QStringList &userIds, const QString &actorId)
{
    for (const QString &userId : userIds) {
        if (!records::userRow(ctx, userId))
            throw ApiError(404, QStringLiteral("invites.target_user_not_found"),
                           QStringLiteral("The selected user could not be found."));
        if (isBlockedEitherWay(ctx, actorId, userId))
            throw ApiError(403, QStringLiteral("messages.direct_message_blocked"),
                           QStringLiteral("That user cannot be added."));
        // OR IGNORE skips a row that clashes with a unique key instead of failing, so adding
        // someone who is already a member doesn't break the request.
        ctx.db.exec(QStringLiteral("INSERT OR IGNORE INTO conversation_members (conversation_id, "
                                   "user_id) VALUES (?, ?)"),
                    {conversationId, userId});
    }
}

// A group belongs to its owner: only they bring people in or rename it.
void requireGroupOwner(ApiContext &ctx, const QString &conversationId, const QString &userId)
{
    // Only a row of type group is tested. A direct conversation passes for either member, and the
    // members route depends on that to turn one into a new group. A group without an owner_id
    // refuses everyone, since an empty string matches no user id.
    const auto row = ctx.db.one(
        QStringLiteral("SELECT type, owner_id FROM conversations WHERE id = ?"), {conversationId});
    if (row && row->value(0).toString() == QStringLiteral("group") &&
        row->value(1).toString() != userId)
        throw ApiError::forbidden(QStringLiteral("Only the group's owner can change it."));
}

void registerConversations(ApiRouter &router)
{
    router.get(QStringLiteral("/conversations"), [](ApiCall &call) {
        QJsonArray result;
        // The query yields ids only, and records::conversation builds the full object for each.
        // Sorting by updated_at puts the latest activity first, because posting a message moves
        // that column forward.
        for (const QSqlRecord &row :
             call.ctx.db.all(QStringLiteral("SELECT c.id FROM conversations c JOIN "
                                            "conversation_members m ON m.conversation_id = c.id "
                                            "WHERE m.user_id = ? ORDER BY c.updated_at DESC"),
                             {call.userId}))
            result.append(records::conversation(call.ctx, row.value(0).toString()));
        return ok(result);
    });
    router.get(QStringLiteral("/conversations/{conversationId}"), [](ApiCall &call) {
        const QString id = call.param(QStringLiteral("conversationId"));
        requireConversationMember(call.ctx, id, call.userId);
        return ok(records::conversation(call.ctx, id));
    });
    router.post(QStringLiteral("/conversations/direct/{userId}"), [](ApiCall &call) {
        const QString other = call.param(QStringLiteral("userId"));
        const auto user = records::userRow(call.ctx, other);
        // Naming yourself gets the same 404 as an unknown user. The row must be tested here,
        // before allow_dm_non_friends is read from it below.
        if (!user || other == call.userId)
            throw ApiError(404, QStringLiteral("invites.target_user_not_found"),
                           QStringLiteral("The selected user could not be found."));
        if (isBlockedEitherWay(call.ctx, call.userId, other))
            throw ApiError(403, QStringLiteral("messages.direct_message_blocked"),
                           QStringLiteral("Messages cannot be sent to this user."));
        // The setting matters only between strangers: friends can open a conversation even when it
        // is off. These checks also run when the conversation already exists.
        if (!user->value(QStringLiteral("allow_dm_non_friends")).toBool() &&
            !areFriends(call.ctx, call.userId, other))
            throw ApiError(403, QStringLiteral("invites.direct_message_disabled"),
                           QStringLiteral("The target user does not accept direct messages."));
        // Repeating the request returns the same conversation, which is why the answer is ok and
        // not created.
        return ok(records::conversation(call.ctx,
                                        ensureDirectConversation(call.ctx, call.userId, other)));
    });
    router.post(QStringLiteral("/conversations/group"), [](ApiCall &call) {
        QStringList members = body::stringList(call.body(), QStringLiteral("memberUserIds"));
        // The caller and repeated ids are taken out before counting, so the limits apply to the
        // other people. For example, caller, B, B, C becomes B, C: two others, a group of three.
        // One to nine others plus the caller give the 2 to 10 members.
        members.removeAll(call.userId);
        members.removeDuplicates();
        if (members.isEmpty() || members.size() > 9)
            throw ApiError::badRequest(QStringLiteral("A group has 2 to 10 members."));
        const auto name = body::optionalString(call.body(), QStringLiteral("name"));
        const QString id = ApiContext::newId();
        Transaction transaction(call.ctx.db);
        // A missing or empty name is stored as NULL, so an unnamed group has a single form in the
        // table.
        call.ctx.db.exec(QStringLiteral("INSERT INTO conversations (id, type, name, owner_id, "
                                        "created_at, updated_at) VALUES (?, 'group', ?, ?, ?, ?)"),
                         {id, name && !name->isEmpty() ? QVariant(*name) : QVariant(), call.userId,
                          call.ctx.now(), call.ctx.now()});
        // The caller was removed from the list above and is put back here; without it the owner
        // would not be a member and the membership check would lock them out of their own group.
        addConversationMembers(call.ctx, id, members + QStringList{call.userId}, call.userId);
        transaction.commit();
        publishConversationUpdated(call.ctx, id);
        return created(records::conversation(call.ctx, id));
    });
    router.post(QStringLiteral("/conversations/{conversationId}/members"), [](ApiCall &call) {
        const QString id = call.param(QStringLiteral("conversationId"));
        requireConversationMember(call.ctx, id, call.userId);
        requireGroupOwner(call.ctx, id, call.userId);
        const QStringList userIds = body::stringList(call.body(), QStringLiteral("userIds"));
        const auto name = body::optionalString(call.body(), QStringLiteral("name"));
        // The conversation that is changed and returned. It differs from the id in the path when a
        // direct conversation is extended, so everything after the branch must use target.
        QString target = id;
        Transaction transaction(call.ctx.db);
        // The direct conversation itself stays as it is, with its two members and its messages;
        // the group starts empty under a new id and is owned by the caller.
        if (call.ctx.db.scalar(QStringLiteral("SELECT type FROM conversations WHERE id = ?"), {id})
                .toString() == QStringLiteral("direct")) {
            // Adding people to a direct conversation starts a new group with everyone.
            target = ApiContext::newId();
            call.ctx.db.exec(
                QStringLiteral("INSERT INTO conversations (id, type, name, owner_id, created_at, "
                               "updated_at) VALUES (?, 'group', ?, ?, ?, ?)"),
                {target, name && !name->isEmpty() ? QVariant(*name) : QVariant(), call.userId,
                 call.ctx.now(), call.ctx.now()});
            // The two existing members pass through the same block check as new ones, so a direct
            // conversation with a block between its members can't be turned into a group.
            addConversationMembers(call.ctx, target, conversationMemberIds(call.ctx, id),
                                   call.userId);
        } else if (name && !name->isEmpty()) {
            // Here a missing or empty name leaves the current one alone, whereas the PATCH route
            // clears it.
            call.ctx.db.exec(QStringLiteral("UPDATE conversations SET name = ? WHERE id = ?"),
                             {*name, target});
        }
        addConversationMembers(call.ctx, target, userIds, call.userId);
        // Counted after the inserts, so people who were already members aren't counted twice: with
        // 8 members and 3 ids of which one is already in, the result is 10 and passes. The throw
        // comes before commit.
        if (conversationMemberIds(call.ctx, target).size() > 10)
            throw ApiError::badRequest(QStringLiteral("A group has at most 10 members."));
        call.ctx.db.exec(QStringLiteral("UPDATE conversations SET updated_at = ? WHERE id = ?"),
                         {call.ctx.now(), target});
        transaction.commit();
        const QString actorName = records::userRow(call.ctx, call.userId)
                                      ->value(QStringLiteral("display_name"))
                                      .toString();
        // Goes through the ids as they were sent, so the other member of a former direct
        // conversation gets no notification, only the ConversationUpdated event below.
        for (const QString &userId : userIds) {
            // The fields are positional. The fifth is the message id, empty here, and the sixth is
            // the conversation, the same places that postConversationMessage fills.
            if (userId != call.userId)
                notifyUser(call.ctx, userId,
                           {QStringLiteral("conversation_member_added"),
                            call.userId,
                            {},
                            {},
                            {},
                            target,
                            {},
                            QStringLiteral("%1 added you to a group").arg(actorName),
                            {}});
        }
        publishConversationUpdated(call.ctx, target);
        return ok(records::conversation(call.ctx, target));
    });
    router.patch(QStringLiteral("/conversations/{conversationId}"), [](ApiCall &call) {
        const QString id = call.param(QStringLiteral("conversationId"));
        requireConversationMember(call.ctx, id, call.userId);
        requireGroupOwner(call.ctx, id, call.userId);
        const auto name = body::optionalString(call.body(), QStringLiteral("name"));
        // QString::size counts UTF-16 units, so a character outside the basic plane, such as most
        // emoji, counts as two. Exactly 100 is accepted.
        if (name && name->size() > 100)
            throw ApiError::badRequest(QStringLiteral("The name has at most 100 characters."));
        // A direct conversation passes requireGroupOwner, so the type condition is what keeps it
        // from getting a name. A missing or empty name sets NULL and so removes the group's name.
        call.ctx.db.exec(
            QStringLiteral("UPDATE conversations SET name = ?, updated_at = ? WHERE id = ? AND "
                           "type = 'group'"),
            {name && !name->isEmpty() ? QVariant(*name) : QVariant(), call.ctx.now(), id});
        publishConversationUpdated(call.ctx, id);
        return ok(records::conversation(call.ctx, id));
    });
}

void registerConversationMessages(ApiRouter &router)
{
    router.get(QStringLiteral("/conversations/{conversationId}/messages"), [](ApiCall &call) {
        const QString id = call.param(QStringLiteral("conversationId"));
        requireConversationMember(call.ctx, id, call.userId);
        // The column name tells the shared message code which kind of parent the id belongs to.
        // The last argument is the viewer, for whom the messages are built.
        return ok(messagePage(call.ctx, QStringLiteral("conversation_id"), id,
                              call.request.queryValue(QStringLiteral("before")),
                              pageLimit(call.request, QStringLiteral("limit"), 50, 100),
                              call.userId));
    });
    router.get(QStringLiteral("/conversations/{conversationId}/messages/{messageId}/context"),
               [](ApiCall &call) {
                   const QString id = call.param(QStringLiteral("conversationId"));
                   requireConversationMember(call.ctx, id, call.userId);
                   return ok(messageContext(
                       call.ctx, QStringLiteral("conversation_id"), id,
                       call.param(QStringLiteral("messageId")),
                       pageLimit(call.request, QStringLiteral("before"), 25, 100),
                       pageLimit(call.request, QStringLiteral("after"), 25, 100), call.userId));
               });
    router.post(QStringLiteral("/conversations/{conversationId}/messages"), [](ApiCall &call) {
        const QString id = call.param(QStringLiteral("conversationId"));
        requireConversationMember(call.ctx, id, call.userId);
        // A block closes a direct conversation for new messages only; its history stays readable,
        // because the GET routes ask for nothing but membership.
        requireCanSend(call.ctx, id, call.userId);
        const QString content = messageContent(call.body(), false);
        // The preview comes from the request body and stays null unless it is a JSON object and
        // the sender didn't suppress it. Null is then stored as SQL NULL.
        QJsonValue preview = QJsonValue::Null;
        if (!body::boolean(call.body(), QStringLiteral("suppressLinkPreview"), false) &&
            call.body().value(QStringLiteral("linkPreview")).isObject())
            preview = call.body().value(QStringLiteral("linkPreview"));
        const QString messageId =
            postConversationMessage(call.ctx, id, call.userId, content, preview);
        // Read again for the caller, because the copy that was published had no viewer.
        return created(messageById(call.ctx, messageId, call.userId));
    });
    router.patch(
        QStringLiteral("/conversations/{conversationId}/messages/{messageId}"), [](ApiCall &call) {
            const QSqlRecord message = conversationMessage(call);
            // A deleted message is refused even to its author; otherwise an edit would write text
            // back into a row that deletion had emptied.
            if (message.value(QStringLiteral("author_id")).toString() != call.userId ||
                message.value(QStringLiteral("is_deleted")).toBool())
                throw ApiError::forbidden(QStringLiteral("Only the author can edit a message."));
            const QString id = message.value(QStringLiteral("id")).toString();
            // The flag can only remove a preview. Without it the stored one stays, even when the
            // new text no longer holds the link.
            if (body::boolean(call.body(), QStringLiteral("suppressLinkPreview"), false))
                call.ctx.db.exec(
                    QStringLiteral("UPDATE messages SET link_preview = NULL WHERE id = ?"), {id});
            call.ctx.db.exec(
                QStringLiteral("UPDATE messages SET content = ?, edited_at = ? WHERE id = ?"),
                {messageContent(call.body(), false), call.ctx.now(), id});
            const QString conversationId = call.param(QStringLiteral("conversationId"));
            // One payload goes to the whole conversation, so it is built with an empty viewer id.
            // The answer below is built a second time for the caller.
            call.ctx.publish({groups::conversation(conversationId)},
                             QStringLiteral("ConversationMessageUpdated"),
                             messageById(call.ctx, id, QString()));
            return ok(messageById(call.ctx, id, call.userId));
        });
    router.del(
        QStringLiteral("/conversations/{conversationId}/messages/{messageId}"), [](ApiCall &call) {
            const QSqlRecord message = conversationMessage(call);
            if (message.value(QStringLiteral("author_id")).toString() != call.userId)
                throw ApiError::forbidden(QStringLiteral("Only the author can delete a message."));
            const QString id = message.value(QStringLiteral("id")).toString();
            // The row stays and only its text is emptied, so its id still resolves for replies to
            // later requests, including a repeated delete, which succeeds again.
            call.ctx.db.exec(
                QStringLiteral("UPDATE messages SET is_deleted = 1, content = '' WHERE id = ?"),
                {id});
            const QString conversationId = call.param(QStringLiteral("conversationId"));
            // The payload has just the two ids, enough to find the message and free of anything
            // that depends on the viewer.
            call.ctx.publish({groups::conversation(conversationId)},
                             QStringLiteral("ConversationMessageDeleted"),
                             {{QStringLiteral("conversationId"), conversationId},
                              {QStringLiteral("messageId"), id}});
            return noContent();
        });
    router.post(QStringLiteral("/conversations/{conversationId}/messages/{messageId}/report"),
                [](ApiCall &call) {
                    const QSqlRecord message = conversationMessage(call);
                    if (message.value(QStringLiteral("author_id")).toString() == call.userId)
                        throw ApiError(400, QStringLiteral("messages.self_report_forbidden"),
                                       QStringLiteral("You cannot report your own message."));
                    const auto reason = body::optionalString(call.body(), QStringLiteral("reason"));
                    // Exactly 500 passes. The reason may be left out, and then NULL is stored.
                    if (reason && reason->size() > 500)
                        throw ApiError(
                            400, QStringLiteral("messages.report_reason_too_long"),
                            QStringLiteral("The report reason must be 500 characters or fewer."));
                    // One report per user and message: a second attempt ends here with 409 and the
                    // first reason is kept. Other users can still report the same message.
                    if (call.ctx.db.one(
                            QStringLiteral(
                                "SELECT 1 FROM reports WHERE message_id = ? AND reporter_id = ?"),
                            {message.value(QStringLiteral("id")), call.userId}))
                        throw ApiError(409, QStringLiteral("messages.report_already_exists"),
                                       QStringLiteral("You already reported this message."));
                    call.ctx.db.exec(QStringLiteral("INSERT INTO reports (message_id, reporter_id, "
                                                    "reason, created_at) VALUES (?, ?, ?, ?)"),
                                     {message.value(QStringLiteral("id")), call.userId,
                                      reason ? QVariant(*reason) : QVariant(), call.ctx.now()});
                    return noContent();
                });
    // Each member gets the list as they see it, their own reactions marked: a list without a
    // viewer would take the mark away from everyone's pill.
    auto publishReactions = [](ApiCall &call, const QString &messageId) {
        const QString conversationId = call.param(QStringLiteral("conversationId"));
        // Sent to user groups and not to the conversation group, since the payload differs per
        // member. The list is therefore read once for each member on each change.
        for (const QString &member : conversationMemberIds(call.ctx, conversationId))
            call.ctx.publish(
                {groups::user(member)}, QStringLiteral("ConversationMessageReactionUpdated"),
                {{QStringLiteral("conversationId"), conversationId},
                 {QStringLiteral("messageId"), messageId},
                 {QStringLiteral("reactions"), records::reactions(call.ctx, messageId, member)}});
    };
    // PUT and DELETE on the same path differ only in the flag, so one handler serves both.
    for (const bool add : {true, false}) {
        // Both captures are copies. The handler runs when a request arrives, long after this
        // function has returned, so references to these locals would dangle.
        auto handler = [add, publishReactions](ApiCall &call) {
            const QString messageId =
                conversationMessage(call).value(QStringLiteral("id")).toString();
            // The result is the caller's answer, while publishReactions reads the lists again from
            // the database. It must run after the change or members would be sent the old state.
            const QJsonArray reactions = changeReaction(call, messageId, add);
            publishReactions(call, messageId);
            return ok(QJsonObject{{QStringLiteral("reactions"), reactions}});
        };
        if (add)
            router.put(
                QStringLiteral("/conversations/{conversationId}/messages/{messageId}/reactions/me"),
                handler);
        else
            router.del(
                QStringLiteral("/conversations/{conversationId}/messages/{messageId}/reactions/me"),
                handler);
    }
    // Clears everyone's reactions, unlike the route ending in /me. There is no moderator in a
    // conversation, so the right lies with the message's author.
    router.del(QStringLiteral("/conversations/{conversationId}/messages/{messageId}/reactions"),
               [publishReactions](ApiCall &call) {
                   const QSqlRecord message = conversationMessage(call);
                   if (message.value(QStringLiteral("author_id")).toString() != call.userId)
                       throw ApiError::forbidden(
                           QStringLiteral("Only the author can clear reactions here."));
                   call.ctx.db.exec(QStringLiteral("DELETE FROM reactions WHERE message_id = ?"),
                                    {message.value(QStringLiteral("id"))});
                   // Publishing after the delete sends each member the list as it now stands.
                   publishReactions(call, message.value(QStringLiteral("id")).toString());
                   return noContent();
               });
    router.get(
        QStringLiteral("/conversations/{conversationId}/messages/{messageId}/reactions/details"),
        [](ApiCall &call) {
            // Only the id is used, but the call is also the access check for this route.
            const QString messageId =
                conversationMessage(call).value(QStringLiteral("id")).toString();
            // A custom emoji wins if both parameters are given; the Unicode one is read only when
            // the first is empty. Both kinds are matched against the same emoji_key column.
            QString key = call.request.queryValue(QStringLiteral("customEmojiId"));
            if (key.isEmpty())
                key = call.request.queryValue(QStringLiteral("unicodeEmoji"));
            QJsonArray users;
            // Only columns of users are selected, so the row has the form userSummary reads, and
            // people appear in the order they reacted.
            for (const QSqlRecord &row : call.ctx.db.all(
                     QStringLiteral(
                         "SELECT u.* FROM reactions r JOIN users u ON u.id = r.user_id "
                         "WHERE r.message_id = ? AND r.emoji_key = ? ORDER BY r.created_at"),
                     {messageId, key}))
                users.append(records::userSummary(row));
            return ok(QJsonObject{{QStringLiteral("reactions"), users}});
        });
}

} // namespace

// Finds or creates the one direct conversation of two users. It checks neither blocks nor privacy
// settings; the direct route does that first. The ids must differ, because the member insert
// writes a row for each of them.
QString ensureDirectConversation(ApiContext &ctx, const QString &a, const QString &b)
{
    // The smaller id goes first, so the order of the arguments doesn't matter: ("u2", "u1") and
    // ("u1", "u2") both give "u1:u2" and find the same row.
    const QString key = a < b ? a + u':' + b : b + u':' + a;
    const QString existing =
        ctx.db.scalar(QStringLiteral("SELECT id FROM conversations WHERE direct_key = ?"), {key})
            .toString();
    if (!existing.isEmpty())
        return existing;
    const QString id = ApiContext::newId();
    // Both inserts belong together: a conversation without its member rows would still be found by
    // its key, yet both users would be refused as non-members.
    Transaction transaction(ctx.db);
    ctx.db.exec(QStringLiteral("INSERT INTO conversations (id, type, direct_key, created_at, "
                               "updated_at) VALUES (?, 'direct', ?, ?, ?)"),
                {id, key, ctx.now(), ctx.now()});
    ctx.db.exec(
        QStringLiteral(
            "INSERT INTO conversation_members (conversation_id, user_id) VALUES (?, ?), (?, ?)"),
        {id, a, id, b});
    transaction.commit();
    return id;
}

// Returns quietly for a member and throws otherwise, so it has to run before a handler reads or
// changes anything in the conversation.
void requireConversationMember(ApiContext &ctx, const QString &conversationId,
                               const QString &userId)
{
    if (!ctx.db.one(
            QStringLiteral(
                "SELECT 1 FROM conversation_members WHERE conversation_id = ? AND user_id = ?"),
            {conversationId, userId}))
        throw conversationNotFound;
}

// An unknown conversation gives an empty list, not an error. The query sets no order, so callers
// must not rely on one.
QStringList conversationMemberIds(ApiContext &ctx, const QString &conversationId)
{
    QStringList ids;
    for (const QSqlRecord &row : ctx.db.all(
             QStringLiteral("SELECT user_id FROM conversation_members WHERE conversation_id = ?"),
             {conversationId}))
        ids.append(row.value(0).toString());
    return ids;
}

// Stores a message, notifies the other members, publishes the event and returns the new id. It
// doesn't check membership or blocks; the POST route calls requireConversationMember and
// requireCanSend before it.
QString postConversationMessage(ApiContext &ctx, const QString &conversationId,
                                const QString &authorId, const QString &content,
                                const QJsonValue &linkPreview)
{
    const QString id = ApiContext::newId();
    Transaction transaction(ctx.db);
    // The preview is kept as compact JSON text in one column. Anything that isn't an object
    // becomes NULL.
    ctx.db.exec(QStringLiteral("INSERT INTO messages (id, conversation_id, author_id, content, "
                               "created_at, link_preview) VALUES (?, ?, ?, ?, ?, ?)"),
                {id, conversationId, authorId, content, ctx.now(),
                 linkPreview.isObject()
                     ? QVariant(QString::fromUtf8(
                           QJsonDocument(linkPreview.toObject()).toJson(QJsonDocument::Compact)))
                     : QVariant()});
    // Moves the conversation to the top of its members' lists, which are sorted by this column. It
    // shares the transaction with the insert, so the order can't get out of step with the
    // messages.
    ctx.db.exec(QStringLiteral("UPDATE conversations SET updated_at = ? WHERE id = ?"),
                {ctx.now(), conversationId});
    transaction.commit();
    // Built without a viewer because the same object goes to all receivers. It also supplies the
    // author's display name for the notification text.
    const QJsonObject message = messageById(ctx, id, QString());
    QStringList groups{groups::conversation(conversationId)};
    const QString authorName = message.value(QStringLiteral("authorDisplayName")).toString();
    // One pass collects the receivers and notifies them. The author's own user group is included
    // in the event, so their other sessions can show the message, but they get no notification
    // about it.
    for (const QString &member : conversationMemberIds(ctx, conversationId)) {
        groups.append(groups::user(member));
        if (member != authorId)
            notifyUser(ctx, member,
                       {QStringLiteral("conversation_message_received"),
                        authorId,
                        {},
                        {},
                        id,
                        conversationId,
                        {},
                        QStringLiteral("%1 sent a message").arg(authorName),
                        content});
    }
    ctx.publish(groups, QStringLiteral("ConversationMessageCreated"), message);
    return id;
}

void registerConversationRoutes(ApiRouter &router)
{
    registerConversations(router);
    registerConversationMessages(router);
}

} // namespace corvane::service
