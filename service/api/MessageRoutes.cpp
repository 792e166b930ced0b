/*
 * Serves the HTTP routes for messages in a channel: listing, sending, editing, deleting,
 * reporting, searching, commands, reactions, read positions and pins. Each handler first loads the
 * channel through `visibleChannel`, then checks further permissions and the message where the
 * route needs them, writes to the database, and tells the channel's audience through a hub event.
 * Failed checks leave as a thrown `ApiError`, so the code after a check can rely on it. The
 * database holds the state the handlers share; `seq` gives the message order that paging, search
 * and read positions build on. The functions outside the anonymous namespace also accept
 * conversations as owners or take no channel at all.
 */
#include "service/api/MessageRoutes.h"

#include "service/api/ChannelAudience.h"
#include "service/api/Notifications.h"
#include "service/api/Records.h"
#include "service/api/UploadRoutes.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace corvane::service {

namespace {

// Pins beyond this many are refused until one is taken down.
constexpr int kPinLimit = 50;

// Thrown by copy, so one constant serves all the handlers that need this answer. Deleted messages
// get it too where an action makes no sense on them, such as reacting or pinning.
const ApiError messageNotFound(404, QStringLiteral("messages.message_not_found"),
                               QStringLiteral("Message not found."));

// The channel's row, once the user may see it; non-members and hidden channels look absent.
QSqlRecord visibleChannel(ApiCall &call)
{
    const QString channelId = call.param(QStringLiteral("channelId"));
    const auto row =
        call.ctx.db.one(QStringLiteral("SELECT * FROM channels WHERE id = ?"), {channelId});
    if (!row ||
        !call.ctx.permissions.hasChannel(channelId, call.userId, QStringLiteral("ViewChannel")))
        throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                 QStringLiteral("Channel not found."));
    return *row;
}

// Matching on the channel as well as the id matters: the permission checks were made for
// `channelId`, so a message id from another channel must not pass. Deleted messages keep their row
// and are returned as well; callers that must refuse them look at `is_deleted` themselves.
QSqlRecord channelMessage(ApiCall &call, const QString &channelId)
{
    const auto row =
        call.ctx.db.one(QStringLiteral("SELECT * FROM messages WHERE id = ? AND channel_id = ?"),
                        {call.param(QStringLiteral("messageId")), channelId});
    if (!row)
        throw messageNotFound;
    return *row;
}

// Seeing a channel and reading its past are separate permissions. The handlers that list stored
// messages (page, context, search and pins) call this after `visibleChannel`.
void requireHistory(ApiCall &call, const QString &channelId)
{
    call.ctx.permissions.requireChannel(channelId, call.userId,
                                        QStringLiteral("ReadMessageHistory"));
}

// A custom emoji of another server needs UseExternalEmoji in the channel; Unicode emoji and the
// channel's own server's emoji need nothing beyond AddReactions.
void requireUsableEmoji(ApiCall &call, const QString &channelId)
{
    // With no `customEmojiId` there is nothing to look up here. Whether the body names exactly one
    // emoji is checked later, in `changeReaction`.
    const auto custom = body::optionalString(call.body(), QStringLiteral("customEmojiId"));
    if (!custom)
        return;
    const QVariant owner =
        call.ctx.db.scalar(QStringLiteral("SELECT server_id FROM emojis WHERE id = ?"), {*custom});
    const QVariant channelServer = call.ctx.db.scalar(
        QStringLiteral("SELECT server_id FROM channels WHERE id = ?"), {channelId});
    // An unknown emoji id gives a null owner and passes; `changeReaction` then answers it with a
    // 404. Callers therefore have to run both, this one first, so that a refused emoji is never
    // written.
    if (!owner.isNull() && owner.toString() != channelServer.toString())
        call.ctx.permissions.requireChannel(channelId, call.userId,
                                            QStringLiteral("UseExternalEmoji"));
}

// True while the member is muted or the time-out still runs. An expired time-out needs no
// clean-up, since it is compared with the present on each call. A user without a row in `members`
// counts as not timed out.
bool timedOut(ApiContext &ctx, const QString &serverId, const QString &userId)
{
    const auto row = ctx.db.one(QStringLiteral("SELECT is_text_muted, timed_out_until FROM members "
                                               "WHERE server_id = ? AND user_id = ?"),
                                {serverId, userId});
    // The two times are compared as text, which gives the right order only as long as
    // `timed_out_until` is stored in the same sortable format that `ctx.now()` returns.
    return row && (row->value(0).toBool() ||
                   (!row->value(1).isNull() && row->value(1).toString() > ctx.now()));
}

// The message is read back from the database, so call this after the write it announces; called
// earlier, it would send the old state.
void publishMessage(ApiContext &ctx, const QString &channelId, const QString &target,
                    const QString &messageId)
{
    // Reactions in the payload carry no viewer: reactedByCurrentUser is false for everyone.
    ctx.publish(channelAudience(ctx, channelId), target, messageById(ctx, messageId, QString()));
}

// Tells users named in the content, then members of named roles, then the author of the message
// replied to. All three go through `notify`, which lets one message reach a user once at most,
// with the first kind that applies: someone both mentioned by name and replied to gets
// `user_tagged` and no `reply_received`.
void notifyMentions(ApiContext &ctx, const QSqlRecord &channel, const QString &messageId,
                    const QString &authorId, const QString &content, const QString &replyAuthorId)
{
    const QString serverId = channel.value(QStringLiteral("server_id")).toString();
    const QString channelId = channel.value(QStringLiteral("id")).toString();
    const auto author = records::userRow(ctx, authorId);
    const QString authorName =
        author ? author->value(QStringLiteral("display_name")).toString() : QString();
    // Starting with the author in the set keeps people from being notified by their own mentions,
    // roles or replies.
    QSet<QString> notified{authorId};
    // Users who cannot view the channel are passed over, since the notification carries the
    // message text and would show it to them.
    auto notify = [&](const QString &userId, const QString &type, const QString &title) {
        if (notified.contains(userId) ||
            !ctx.permissions.hasChannel(channelId, userId, QStringLiteral("ViewChannel")))
            return;
        const auto member = ctx.db.one(
            QStringLiteral(
                "SELECT mentions_enabled FROM members WHERE server_id = ? AND user_id = ?"),
            {serverId, userId});
        // `mentions_enabled` turns off user and role mentions but not replies. Ids that belong to
        // no member of the server stop here too, so a made-up id in a token does no harm to the
        // rest.
        if (!member || (type != QStringLiteral("reply_received") && !member->value(0).toBool()))
            return;
        // Marked only after the checks have passed. Someone with mentions off who is both tagged
        // and replied to is skipped for the tag, stays out of the set, and still gets the reply
        // notification.
        notified.insert(userId);
        notifyUser(ctx, userId,
                   {type, authorId, serverId, channelId, messageId, {}, {}, title, content});
    };
    // A token holds 36 characters of hex digits and hyphens, the length of a UUID in text form.
    // The `&` of a role token is outside that set, so `<@&...>` never matches as a user. Being
    // static, the patterns are compiled once.
    static const QRegularExpression userToken(QStringLiteral("<@([0-9a-fA-F-]{36})>"));
    static const QRegularExpression roleToken(QStringLiteral("<@&([0-9a-fA-F-]{36})>"));
    for (auto it = userToken.globalMatch(content); it.hasNext();)
        notify(it.next().captured(1), QStringLiteral("user_tagged"),
               QStringLiteral("%1 mentioned you").arg(authorName));
    for (auto it = roleToken.globalMatch(content); it.hasNext();) {
        const QString roleId = it.next().captured(1);
        // The role is looked up together with the server, so a role id from a different server
        // finds nothing and the token is ignored.
        const auto role = ctx.db.one(
            QStringLiteral(
                "SELECT is_default, mentionable FROM roles WHERE id = ? AND server_id = ?"),
            {roleId, serverId});
        if (!role)
            continue;
        // Unmentionable roles can still be mentioned by those who manage roles.
        if (!role->value(1).toBool() &&
            !ctx.permissions.hasServer(serverId, authorId, QStringLiteral("ManageRoles")))
            continue;
        // The default role stands for the whole server, so its members come from `members`; other
        // roles list theirs in `member_roles`. Either way each user still passes the checks in
        // `notify`, at the cost of a few lookups per member.
        const auto members =
            role->value(0).toBool()
                ? ctx.db.all(QStringLiteral("SELECT user_id FROM members WHERE server_id = ?"),
                             {serverId})
                : ctx.db.all(QStringLiteral("SELECT user_id FROM member_roles WHERE role_id = ?"),
                             {roleId});
        for (const QSqlRecord &row : members)
            notify(row.value(0).toString(), QStringLiteral("role_tagged"),
                   QStringLiteral("%1 mentioned a role of yours").arg(authorName));
    }
    // Replies come last so that a mention, being more specific, wins when both apply. An empty
    // `replyAuthorId` means the message is no reply.
    if (!replyAuthorId.isEmpty())
        notify(replyAuthorId, QStringLiteral("reply_received"),
               QStringLiteral("%1 replied to you").arg(authorName));
}

// Gives either the client's preview object or JSON null, which `insertMessage` stores as SQL NULL.
// Suppression is looked at first, so with it set even a malformed `linkPreview` is ignored instead
// of refused.
QJsonValue linkPreviewOf(const QJsonObject &in)
{
    if (body::boolean(in, QStringLiteral("suppressLinkPreview"), false))
        return QJsonValue::Null;
    const QJsonValue preview = in.value(QStringLiteral("linkPreview"));
    if (preview.isUndefined() || preview.isNull())
        return QJsonValue::Null;
    if (!preview.isObject())
        throw ApiError::badRequest(QStringLiteral("`linkPreview` must be an object."));
    return preview;
}

// Writes one message row for a channel or a conversation and returns its new id. `seq` is not
// among the columns written, so a caller that needs it has to read the row back.
QString insertMessage(ApiContext &ctx, const QString &column, const QString &ownerId,
                      const QString &authorId, const QString &content, const QVariant &replyTo,
                      const QJsonValue &preview)
{
    const QString id = ApiContext::newId();
    // A column name cannot be bound as a value and is put into the SQL text, so it is chosen from
    // two fixed literals: whatever `column` holds, only `channel_id` or `conversation_id` can end
    // up in the statement.
    ctx.db.exec(
        QStringLiteral("INSERT INTO messages (id, %1, author_id, content, created_at, reply_to_id, "
                       "link_preview) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .arg(column == QStringLiteral("channel_id") ? QStringLiteral("channel_id")
                                                        : QStringLiteral("conversation_id")),
        {id, ownerId, authorId, content, ctx.now(), replyTo,
         preview.isObject() ? QVariant(QString::fromUtf8(
                                  QJsonDocument(preview.toObject()).toJson(QJsonDocument::Compact)))
                            : QVariant()});
    return id;
}

// Turns a command into the text of an ordinary message; nothing is stored here. Bad input and
// unknown commands throw, so the caller runs this before it inserts anything.
QString runCommand(const QString &commandId, const QString &rawInput)
{
    QString text = rawInput.trimmed();
    // The raw input may still carry the command name the user typed.
    static const QRegularExpression leadingName(QStringLiteral("^/\\S+\\s*"));
    // Input with and without the name ends up the same: `/roll 20` and `20` both leave `20`, and a
    // bare `/roll` leaves an empty text. The anchor keeps slashes later in the text untouched.
    text.remove(leadingName);
    // Without text the joined string begins with a space, which the final `trimmed()` takes off.
    if (commandId == QStringLiteral("builtin.shrug"))
        return (text + QStringLiteral(" ¯\\_(ツ)_/¯")).trimmed();
    if (commandId == QStringLiteral("builtin.me")) {
        if (text.isEmpty())
            throw ApiError(400, QStringLiteral("messages.command_target_required"),
                           QStringLiteral("Say what you do."));
        return QStringLiteral("_%1_").arg(text);
    }
    if (commandId == QStringLiteral("builtin.roll")) {
        // Starts as true because an empty text skips `toInt` and takes the default of 6 sides. For
        // `abc` or `2d6` `toInt` sets it to false, and for `1` the range check refuses.
        bool okSides = true;
        const int sides = text.isEmpty() ? 6 : text.toInt(&okSides);
        if (!okSides || sides < 2 || sides > 1000)
            throw ApiError(400, QStringLiteral("messages.command_validation_failed"),
                           QStringLiteral("Roll a die with 2 to 1000 sides."));
        // The upper bound of `bounded` is exclusive, hence `sides + 1`: for a d6 the call is
        // `bounded(1, 6 + 1)` and yields 1 to 6.
        return QStringLiteral("🎲 %1 (d%2)")
            .arg(QRandomGenerator::global()->bounded(1, sides + 1))
            .arg(sides);
    }
    throw ApiError(404, QStringLiteral("messages.command_target_not_found"),
                   QStringLiteral("No such command."));
}

// The checks in these handlers run from the channel inwards: visibility, then permission, then the
// message or body. Keep that order when adding a route, so that a user who may not see the channel
// learns nothing from a later error.
void registerChannelMessages(ApiRouter &router)
{
    router.get(QStringLiteral("/channels/{channelId}/messages"), [](ApiCall &call) {
        const QSqlRecord channel = visibleChannel(call);
        const QString channelId = channel.value(QStringLiteral("id")).toString();
        requireHistory(call, channelId);
        // `before` is the id of the oldest message the client already has. When the parameter is
        // missing it is empty, and `messagePage` starts from the newest message.
        return ok(messagePage(call.ctx, QStringLiteral("channel_id"), channelId,
                              call.request.queryValue(QStringLiteral("before")),
                              pageLimit(call.request, QStringLiteral("limit"), 50, 100),
                              call.userId));
    });
    // Checks everything it can before the first write, then stores the message, its attachments,
    // the notifications and the author's read position under one transaction, and only then
    // publishes.
    router.post(QStringLiteral("/channels/{channelId}/messages"), [](ApiCall &call) {
        const QSqlRecord channel = visibleChannel(call);
        const QString channelId = channel.value(QStringLiteral("id")).toString();
        const QString serverId = channel.value(QStringLiteral("server_id")).toString();
        if (channel.value(QStringLiteral("type")).toString() != QStringLiteral("text"))
            throw ApiError::badRequest(QStringLiteral("Messages go to text channels."));
        call.ctx.permissions.requireChannel(channelId, call.userId, QStringLiteral("SendMessages"));
        // Holding SendMessages is not enough: a mute or time-out is kept on the member row and has
        // to be checked separately.
        if (timedOut(call.ctx, serverId, call.userId))
            throw ApiError(403, QStringLiteral("messages.send_blocked"),
                           QStringLiteral("You cannot send messages here right now."));
        const QJsonObject &in = call.body();
        const QJsonArray attachments = body::array(in, QStringLiteral("attachments"));
        // Empty content is allowed only if something is attached, which is why the attachments are
        // read from the body first.
        const QString content = messageContent(in, !attachments.isEmpty());
        if (attachments.size() > 5)
            throw ApiError(400, QStringLiteral("messages.attachment_limit_exceeded"),
                           QStringLiteral("At most 5 attachments per message."));
        // Stays an invalid QVariant when the message is no reply, and is then stored as NULL.
        QVariant replyTo;
        QString replyAuthorId;
        if (const auto replyId = body::optionalString(in, QStringLiteral("replyToMessageId"))) {
            // The target must be in the same channel, so a reply can neither point into a channel
            // the user may not see nor notify an author there.
            const auto target = call.ctx.db.one(
                QStringLiteral("SELECT author_id FROM messages WHERE id = ? AND channel_id = ?"),
                {*replyId, channelId});
            if (!target)
                throw ApiError(404, QStringLiteral("messages.reply_target_not_found"),
                               QStringLiteral("The message you reply to is gone."));
            replyTo = *replyId;
            replyAuthorId = target->value(0).toString();
        }
        // Parsed ahead of the transaction, so a malformed preview is refused before anything is
        // written.
        const QJsonValue preview = linkPreviewOf(in);
        // Groups the writes up to `commit()`. A throw in between, such as a duplicate or refused
        // attachment, leaves `commit()` uncalled, so the message is not committed with only part
        // of its files.
        Transaction transaction(call.ctx.db);
        const QString id = insertMessage(call.ctx, QStringLiteral("channel_id"), channelId,
                                         call.userId, content, replyTo, preview);
        QSet<QString> keys;
        for (const QJsonValue &item : attachments) {
            const QJsonObject attachment = item.toObject();
            const QString objectKey = body::requiredString(attachment, QStringLiteral("objectKey"));
            const QString fileName = body::requiredString(attachment, QStringLiteral("fileName"));
            // Checked before `consumeUpload`, so a file listed twice gets its own error and the
            // second entry does not try to consume the same upload again.
            if (keys.contains(objectKey))
                throw ApiError(400, QStringLiteral("messages.attachment_duplicate"),
                               QStringLiteral("The same file is attached twice."));
            keys.insert(objectKey);
            // Only the key and the file name come from the request. URL, content type and size are
            // taken from the upload's own record, so the client cannot claim other values for them
            // here.
            const IssuedUpload upload =
                consumeUpload(call, objectKey, QStringLiteral("attachment"), channelId);
            call.ctx.db.exec(QStringLiteral("INSERT INTO attachments (id, message_id, object_key, "
                                            "file_name, url, content_type, size_bytes, is_image) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {ApiContext::newId(), id, objectKey, fileName, upload.publicUrl,
                              upload.contentType, upload.sizeBytes,
                              upload.contentType.startsWith(QStringLiteral("image/"))});
        }
        // Comes after the insert because the notifications refer to the message by its id.
        notifyMentions(call.ctx, channel, id, call.userId, content, replyAuthorId);
        // Sending marks the channel read up to the new message for its author.
        call.ctx.db.exec(
            QStringLiteral("INSERT OR REPLACE INTO read_states (user_id, channel_id, "
                           "last_read_seq, last_read_message_id, last_read_at) "
                           "SELECT ?, ?, seq, id, created_at FROM messages WHERE id = ?"),
            {call.userId, channelId, id});
        transaction.commit();
        // Only after the commit, so that members are not told of a message that might still fail
        // to be stored.
        publishMessage(call.ctx, channelId, QStringLiteral("NewMessage"), id);
        // Built a second time for the sender, because the published copy was made without a
        // viewer.
        return created(messageById(call.ctx, id, call.userId));
    });
    // Replaces the text and stamps `edited_at`. Mentions in the new text are not notified, and a
    // `linkPreview` in the body is not read; an edit can only remove the stored preview.
    router.patch(QStringLiteral("/channels/{channelId}/messages/{messageId}"), [](ApiCall &call) {
        const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
        const QSqlRecord message = channelMessage(call, channelId);
        // Authorship is required even of those with ManageMessages, who may delete other people's
        // messages but not change their words. A deleted message cannot be edited, which would
        // bring content back into its row.
        if (message.value(QStringLiteral("author_id")).toString() != call.userId ||
            message.value(QStringLiteral("is_deleted")).toBool())
            throw ApiError::forbidden(QStringLiteral("Only the author can edit a message."));
        const QJsonObject &in = call.body();
        // Passing false means an edit cannot empty the text, even for a message that has
        // attachments.
        const QString content = messageContent(in, false);
        const QString id = message.value(QStringLiteral("id")).toString();
        if (body::boolean(in, QStringLiteral("suppressLinkPreview"), false))
            call.ctx.db.exec(QStringLiteral("UPDATE messages SET link_preview = NULL WHERE id = ?"),
                             {id});
        call.ctx.db.exec(
            QStringLiteral("UPDATE messages SET content = ?, edited_at = ? WHERE id = ?"),
            {content, call.ctx.now(), id});
        publishMessage(call.ctx, channelId, QStringLiteral("MessageUpdated"), id);
        return ok(messageById(call.ctx, id, call.userId));
    });
    // Authors may delete their own messages without a further permission; for other people's
    // ManageMessages is needed.
    router.del(QStringLiteral("/channels/{channelId}/messages/{messageId}"), [](ApiCall &call) {
        const QSqlRecord channel = visibleChannel(call);
        const QString channelId = channel.value(QStringLiteral("id")).toString();
        const QSqlRecord message = channelMessage(call, channelId);
        if (message.value(QStringLiteral("author_id")).toString() != call.userId)
            call.ctx.permissions.requireChannel(channelId, call.userId,
                                                QStringLiteral("ManageMessages"));
        const QString id = message.value(QStringLiteral("id")).toString();
        // The row stays and is only marked and emptied. Its `seq` therefore keeps working as a
        // paging cursor, and lookups of it as a reply target still find it. Clearing `pinned_at`
        // frees its place under the pin limit.
        call.ctx.db.exec(
            QStringLiteral(
                "UPDATE messages SET is_deleted = 1, content = '', pinned_at = NULL WHERE id = ?"),
            {id});
        // The event carries ids alone, which is enough for clients to find the message they should
        // drop.
        call.ctx.publish(
            channelAudience(call.ctx, channelId), QStringLiteral("MessageDeleted"),
            {{QStringLiteral("channelId"), channelId}, {QStringLiteral("messageId"), id}});
        return noContent();
    });
    router.get(
        QStringLiteral("/channels/{channelId}/messages/{messageId}/context"), [](ApiCall &call) {
            const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
            requireHistory(call, channelId);
            // `before` and `after` are counts here, unlike in the message list, where `before` is
            // a message id.
            return ok(messageContext(call.ctx, QStringLiteral("channel_id"), channelId,
                                     call.param(QStringLiteral("messageId")),
                                     pageLimit(call.request, QStringLiteral("before"), 25, 100),
                                     pageLimit(call.request, QStringLiteral("after"), 25, 100),
                                     call.userId));
        });
    // Stores one report per user and message, with an optional reason.
    router.post(
        QStringLiteral("/channels/{channelId}/messages/{messageId}/report"), [](ApiCall &call) {
            const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
            const QSqlRecord message = channelMessage(call, channelId);
            if (message.value(QStringLiteral("author_id")).toString() == call.userId)
                throw ApiError(400, QStringLiteral("messages.self_report_forbidden"),
                               QStringLiteral("You cannot report your own message."));
            const auto reason = body::optionalString(call.body(), QStringLiteral("reason"));
            if (reason && reason->size() > 500)
                throw ApiError(
                    400, QStringLiteral("messages.report_reason_too_long"),
                    QStringLiteral("The report reason must be 500 characters or fewer."));
            // A second report by the same user answers 409 and leaves the first one, with its
            // reason, as it was.
            if (call.ctx.db.one(
                    QStringLiteral(
                        "SELECT 1 FROM reports WHERE message_id = ? AND reporter_id = ?"),
                    {message.value(QStringLiteral("id")), call.userId}))
                throw ApiError(409, QStringLiteral("messages.report_already_exists"),
                               QStringLiteral("You already reported this message."));
            // A missing reason is stored as NULL, which keeps it distinct from one that was given.
            call.ctx.db.exec(QStringLiteral("INSERT INTO reports (message_id, reporter_id, reason, "
                                            "created_at) VALUES (?, ?, ?, ?)"),
                             {message.value(QStringLiteral("id")), call.userId,
                              reason ? QVariant(*reason) : QVariant(), call.ctx.now()});
            return noContent();
        });
    router.get(QStringLiteral("/channels/{channelId}/messages/search"), [](ApiCall &call) {
        const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
        requireHistory(call, channelId);
        // Trimmed before it is measured, so a single letter padded with spaces is still too short.
        const QString query = call.request.queryValue(QStringLiteral("q")).trimmed();
        if (query.size() < 2)
            throw ApiError(400, QStringLiteral("messages.search_query_too_short"),
                           QStringLiteral("Search for at least two characters."));
        const int limit = pageLimit(call.request, QStringLiteral("limit"), 25, 100);
        // The largest possible `seq` stands for no cursor, so the first page and later pages can
        // share one query.
        qint64 beforeSeq = std::numeric_limits<qint64>::max();
        if (call.request.hasQuery(QStringLiteral("beforeMessageId"))) {
            // The cursor must belong to this channel; an id from elsewhere is answered as not
            // found instead of being used as a position.
            const QVariant seq = call.ctx.db.scalar(
                QStringLiteral("SELECT seq FROM messages WHERE id = ? AND channel_id = ?"),
                {call.request.queryValue(QStringLiteral("beforeMessageId")), channelId});
            if (seq.isNull())
                throw messageNotFound;
            beforeSeq = seq.toLongLong();
        }
        // `instr` searches for the text as it is, so `%` and `_` are ordinary characters and not
        // wildcards as in LIKE. SQLite's built-in `lower` folds ASCII letters only, so other
        // letters must match in case.
        QString sql = QStringLiteral(
            "SELECT * FROM messages WHERE channel_id = ? AND is_deleted = 0 AND seq < ? "
            "AND instr(lower(content), lower(?)) > 0 ");
        // The values are bound by position: each piece added to `sql` must have its value appended
        // in the same order.
        QVariantList values{channelId, beforeSeq, query};
        if (call.request.hasQuery(QStringLiteral("authorId"))) {
            sql += QStringLiteral("AND author_id = ? ");
            values.append(call.request.queryValue(QStringLiteral("authorId")));
        }
        sql += QStringLiteral("ORDER BY seq DESC LIMIT ?");
        // One row more than asked for shows whether there are further hits without a second query.
        // With a limit of 25 and 26 rows found, 25 are returned and the id of the 25th becomes the
        // cursor for the next page.
        values.append(limit + 1);
        const auto rows = call.ctx.db.all(sql, values);
        QJsonArray messages;
        // Hits stay newest first, unlike in `messagePage`, which turns its rows round.
        for (qsizetype i = 0; i < rows.size() && i < limit; ++i)
            messages.append(records::message(call.ctx, rows[i], call.userId));
        QJsonObject answer{{QStringLiteral("messages"), messages}};
        if (rows.size() > limit)
            answer.insert(QStringLiteral("beforeMessageId"),
                          rows[limit - 1].value(QStringLiteral("id")).toString());
        return ok(answer);
    });
    // Runs a built-in command and posts the result as a message by the user, with the same
    // permission and mute checks as a plain message.
    router.post(QStringLiteral("/channels/{channelId}/interactions/commands"), [](ApiCall &call) {
        const QSqlRecord channel = visibleChannel(call);
        const QString channelId = channel.value(QStringLiteral("id")).toString();
        call.ctx.permissions.requireChannel(channelId, call.userId, QStringLiteral("SendMessages"));
        if (timedOut(call.ctx, channel.value(QStringLiteral("server_id")).toString(), call.userId))
            throw ApiError(403, QStringLiteral("messages.send_blocked"),
                           QStringLiteral("You cannot send messages here right now."));
        const QString commandId =
            body::optionalString(call.body(), QStringLiteral("commandId")).value_or(QString());
        if (commandId.isEmpty())
            throw ApiError(400, QStringLiteral("messages.command_selection_required"),
                           QStringLiteral("Choose a command."));
        const QString rawInput =
            body::optionalString(call.body(), QStringLiteral("rawInput"), false)
                .value_or(QString());
        // An unknown command or bad input throws here, before the insert, so nothing is posted.
        const QString content = runCommand(commandId, rawInput);
        const QString id = insertMessage(call.ctx, QStringLiteral("channel_id"), channelId,
                                         call.userId, content, {}, QJsonValue::Null);
        // A single insert needs no transaction, so the event can follow directly. The answer has
        // no body; the text produced by the command travels in this event.
        publishMessage(call.ctx, channelId, QStringLiteral("NewMessage"), id);
        return noContent();
    });
}

void registerReactionsPinsReadStates(ApiRouter &router)
{
    // The two helpers are local lambdas that the handlers copy with `[=]`. Capturing them by
    // reference would leave the handlers with dangling references, since they run long after this
    // function has returned.
    auto reactionsAnswer = [](ApiCall &call, const QString &messageId) {
        return ok(QJsonObject{
            {QStringLiteral("reactions"), records::reactions(call.ctx, messageId, call.userId)}});
    };
    // Each member gets the list as they see it, their own reactions marked: a list without a
    // viewer would take the mark away from everyone's pill.
    auto publishReactions = [](ApiCall &call, const QString &channelId, const QString &messageId) {
        for (const QString &group : channelAudience(call.ctx, channelId)) {
            // The id is what follows the first colon of the group name: `p:u1` gives `u1`. A
            // change to the format of the names from `channelAudience` has to be matched here, or
            // the reactions would be marked for the wrong viewer.
            const QString userId = group.mid(group.indexOf(u':') + 1);
            // One event and one reactions query per member, so the cost of each change grows with
            // the channel's audience.
            call.ctx.publish(
                {group}, QStringLiteral("MessageReactionUpdated"),
                {{QStringLiteral("channelId"), channelId},
                 {QStringLiteral("messageId"), messageId},
                 {QStringLiteral("reactions"), records::reactions(call.ctx, messageId, userId)}});
        }
    };
    router.put(QStringLiteral("/channels/{channelId}/messages/{messageId}/reactions/me"),
               [=](ApiCall &call) {
                   const QString channelId =
                       visibleChannel(call).value(QStringLiteral("id")).toString();
                   call.ctx.permissions.requireChannel(channelId, call.userId,
                                                       QStringLiteral("AddReactions"));
                   const QSqlRecord message = channelMessage(call, channelId);
                   if (message.value(QStringLiteral("is_deleted")).toBool())
                       throw messageNotFound;
                   // Must come before `changeReaction`, which checks that the emoji exists but not
                   // whether it may be used in this channel.
                   requireUsableEmoji(call, channelId);
                   const QString messageId = message.value(QStringLiteral("id")).toString();
                   changeReaction(call, messageId, true);
                   publishReactions(call, channelId, messageId);
                   return reactionsAnswer(call, messageId);
               });
    // Taking back one's own reaction needs neither AddReactions nor the right to use the emoji, so
    // a user who has since lost either can still remove it.
    router.del(QStringLiteral("/channels/{channelId}/messages/{messageId}/reactions/me"),
               [=](ApiCall &call) {
                   const QString channelId =
                       visibleChannel(call).value(QStringLiteral("id")).toString();
                   const QString messageId =
                       channelMessage(call, channelId).value(QStringLiteral("id")).toString();
                   changeReaction(call, messageId, false);
                   publishReactions(call, channelId, messageId);
                   return reactionsAnswer(call, messageId);
               });
    // Takes one emoji of another user off a message. The user comes from the path, the emoji from
    // the body.
    router.del(
        QStringLiteral("/channels/{channelId}/messages/{messageId}/reactions/users/{userId}"),
        [=](ApiCall &call) {
            const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
            call.ctx.permissions.requireChannel(channelId, call.userId,
                                                QStringLiteral("ManageReactions"));
            const QString messageId =
                channelMessage(call, channelId).value(QStringLiteral("id")).toString();
            // `customEmojiId` wins if both are given. With neither the key is empty and the delete
            // matches nothing, because `changeReaction` does not store empty keys.
            const QString key =
                body::optionalString(call.body(), QStringLiteral("customEmojiId"))
                    .value_or(body::optionalString(call.body(), QStringLiteral("unicodeEmoji"))
                                  .value_or(QString()));
            call.ctx.db.exec(
                QStringLiteral(
                    "DELETE FROM reactions WHERE message_id = ? AND user_id = ? AND emoji_key = ?"),
                {messageId, call.param(QStringLiteral("userId")), key});
            publishReactions(call, channelId, messageId);
            return reactionsAnswer(call, messageId);
        });
    router.del(
        QStringLiteral("/channels/{channelId}/messages/{messageId}/reactions"), [=](ApiCall &call) {
            const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
            call.ctx.permissions.requireChannel(channelId, call.userId,
                                                QStringLiteral("ManageReactions"));
            const QString messageId =
                channelMessage(call, channelId).value(QStringLiteral("id")).toString();
            // Clears the reactions of all users and emoji on the message at once; the event that
            // follows then carries what is left for each viewer.
            call.ctx.db.exec(QStringLiteral("DELETE FROM reactions WHERE message_id = ?"),
                             {messageId});
            publishReactions(call, channelId, messageId);
            return noContent();
        });
    router.get(
        QStringLiteral("/channels/{channelId}/messages/{messageId}/reactions/details"),
        [](ApiCall &call) {
            const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
            const QString messageId =
                channelMessage(call, channelId).value(QStringLiteral("id")).toString();
            return ok(QJsonObject{{QStringLiteral("reactions"), reactionDetails(call, messageId)}});
        });

    router.get(QStringLiteral("/channels/{channelId}/read-state"), [](ApiCall &call) {
        const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
        return ok(records::readState(call.ctx, call.userId, channelId));
    });
    // Sets how far the user has read. The position is given as a message id and stored with its
    // `seq`, which is what makes two positions comparable.
    router.put(QStringLiteral("/channels/{channelId}/read-state"), [](ApiCall &call) {
        const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
        const QString messageId =
            body::requiredString(call.body(), QStringLiteral("lastReadMessageId"));
        const auto message = call.ctx.db.one(
            QStringLiteral("SELECT seq, created_at FROM messages WHERE id = ? AND channel_id = ?"),
            {messageId, channelId});
        if (!message)
            throw ApiError(404, QStringLiteral("messages.message_not_found"),
                           QStringLiteral("Message not found."));
        // Read positions only move forward: a late request for an older message changes nothing.
        call.ctx.db.exec(
            QStringLiteral("INSERT INTO read_states (user_id, channel_id, last_read_seq, "
                           "last_read_message_id, last_read_at) "
                           "VALUES (?, ?, ?, ?, ?) ON CONFLICT (user_id, channel_id) DO UPDATE SET "
                           "last_read_seq = excluded.last_read_seq, last_read_message_id = "
                           "excluded.last_read_message_id, "
                           "last_read_at = excluded.last_read_at WHERE excluded.last_read_seq > "
                           "read_states.last_read_seq"),
            {call.userId, channelId, message->value(0), messageId, call.ctx.now()});
        // Read back rather than echoed, so a late request is answered with the newer position that
        // was kept.
        return ok(records::readState(call.ctx, call.userId, channelId));
    });

    router.get(QStringLiteral("/channels/{channelId}/pins"), [](ApiCall &call) {
        const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
        requireHistory(call, channelId);
        QJsonArray result;
        // Ordered by when a message was pinned, latest first, not by when it was written.
        for (const QSqlRecord &row : call.ctx.db.all(
                 QStringLiteral(
                     "SELECT * FROM messages WHERE channel_id = ? AND pinned_at IS NOT NULL "
                     "AND is_deleted = 0 ORDER BY pinned_at DESC"),
                 {channelId}))
            result.append(records::message(call.ctx, row, call.userId));
        return ok(result);
    });
    // Pinning and unpinning differ in the limit check, the value written and the HTTP method, so
    // one handler body serves both. It captures `pin` by value because the loop variable is gone
    // by the time a request arrives.
    for (const bool pin : {true, false}) {
        auto handler = [pin](ApiCall &call) {
            const QString channelId = visibleChannel(call).value(QStringLiteral("id")).toString();
            call.ctx.permissions.requireChannel(channelId, call.userId,
                                                QStringLiteral("ManageMessages"));
            const QSqlRecord message = channelMessage(call, channelId);
            if (message.value(QStringLiteral("is_deleted")).toBool())
                throw messageNotFound;
            const QString id = message.value(QStringLiteral("id")).toString();
            // Only a message that is not pinned yet counts against the limit: with 49 pins another
            // is accepted and makes 50, with 50 it is refused. Pinning a pinned message again is
            // allowed even then and renews its time, which moves it to the top of the list.
            if (pin && message.value(QStringLiteral("pinned_at")).isNull() &&
                call.ctx.db
                        .scalar(QStringLiteral("SELECT COUNT(*) FROM messages WHERE channel_id = ? "
                                               "AND pinned_at IS NOT NULL AND is_deleted = 0"),
                                {channelId})
                        .toInt() >= kPinLimit)
                throw ApiError(
                    400, QStringLiteral("messages.pin_limit_reached"),
                    QStringLiteral("A channel holds at most %1 pinned messages.").arg(kPinLimit));
            // Unpinning writes NULL, which is what the pin list and the count test for. Doing so
            // to a message without a pin changes nothing and still answers with the message.
            call.ctx.db.exec(QStringLiteral("UPDATE messages SET pinned_at = ? WHERE id = ?"),
                             {pin ? QVariant(call.ctx.now()) : QVariant(), id});
            publishMessage(call.ctx, channelId, QStringLiteral("MessageUpdated"), id);
            return ok(messageById(call.ctx, id, call.userId));
        };
        if (pin)
            router.put(QStringLiteral("/channels/{channelId}/messages/{messageId}/pin"), handler);
        else
            router.del(QStringLiteral("/channels/{channelId}/messages/{messageId}/pin"), handler);
    }
}

} // namespace

// A missing parameter gives the fallback. Text that is no number and negative numbers are refused,
// while too large a number is quietly lowered: with a maximum of 100, `limit=500` gives 100.
int pageLimit(const http::HttpRequest &request, const QString &name, int fallback, int maximum)
{
    if (!request.hasQuery(name))
        return fallback;
    bool okNumber = false;
    const int value = request.queryValue(name).toInt(&okNumber);
    if (!okNumber || value < 0)
        throw ApiError::badRequest(
            QStringLiteral("`%1` must be a number that is not negative.").arg(name));
    return qMin(value, maximum);
}

// Reads and checks the `content` of a message body. Callers set `allowEmpty` when something else,
// such as an attachment, makes the message worth sending.
QString messageContent(const QJsonObject &in, bool allowEmpty)
{
    // Never a null string: bound as a value it would be stored as NULL.
    const QString content =
        body::optionalString(in, QStringLiteral("content")).value_or(QStringLiteral(""));
    if (content.isEmpty() && !allowEmpty)
        throw ApiError(400, QStringLiteral("messages.content_required"),
                       QStringLiteral("A message needs content or at least one attachment."));
    // `size()` counts UTF-16 units, so a character outside the basic plane, as many emoji are,
    // counts as two of the 4000.
    if (content.size() > 4000)
        throw ApiError(400, QStringLiteral("messages.content_invalid"),
                       QStringLiteral("A message has at most 4000 characters."));
    return content;
}

// Returns an empty object when the message does not exist, instead of throwing. `viewerId` decides
// whose reactions are marked as their own; an empty one marks nobody's.
QJsonObject messageById(ApiContext &ctx, const QString &messageId, const QString &viewerId)
{
    const auto row = ctx.db.one(QStringLiteral("SELECT * FROM messages WHERE id = ?"), {messageId});
    return row ? records::message(ctx, *row, viewerId) : QJsonObject();
}

// Returns up to `limit` messages older than `before`, oldest first. Deleted messages are not
// filtered out, so they take up places in the page. For the next page the caller passes `oldestId`
// back as `before`.
QJsonObject messagePage(ApiContext &ctx, const QString &column, const QString &ownerId,
                        const QString &before, int limit, const QString &viewerId)
{
    // The name goes into the SQL text through `arg`, so it is mapped to one of two literals and
    // never taken over from the argument. Anything but `channel_id` means a conversation.
    const QString ownerColumn = column == QStringLiteral("channel_id")
                                    ? QStringLiteral("channel_id")
                                    : QStringLiteral("conversation_id");
    qint64 beforeSeq = std::numeric_limits<qint64>::max();
    if (!before.isEmpty()) {
        // Looking the cursor up together with its owner keeps a message of another channel or
        // conversation from serving as a position.
        const QVariant seq = ctx.db.scalar(
            QStringLiteral("SELECT seq FROM messages WHERE id = ? AND %1 = ?").arg(ownerColumn),
            {before, ownerId});
        if (seq.isNull())
            throw ApiError(404, QStringLiteral("messages.message_not_found"),
                           QStringLiteral("Message not found."));
        beforeSeq = seq.toLongLong();
    }
    // Read newest first, so that LIMIT keeps the messages next to the cursor, and with one row
    // extra to learn whether more exist. For `seq` 101 to 200 and a limit of 50 this reads 200
    // down to 150.
    const auto rows = ctx.db.all(
        QStringLiteral("SELECT * FROM messages WHERE %1 = ? AND seq < ? ORDER BY seq DESC LIMIT ?")
            .arg(ownerColumn),
        {ownerId, beforeSeq, limit + 1});
    QJsonArray messages;
    // Leaves out the extra row. In the same example 51 rows came back and 50 count; the loop walks
    // them backwards and puts out 151 up to 200, and `oldestId` names 151.
    const qsizetype count = qMin<qsizetype>(rows.size(), limit);
    for (qsizetype i = count - 1; i >= 0; --i)
        messages.append(records::message(ctx, rows[i], viewerId));
    return {
        {QStringLiteral("messages"), messages},
        {QStringLiteral("hasMore"), rows.size() > limit},
        {QStringLiteral("oldestId"),
         count > 0 ? QJsonValue(rows[count - 1].value(QStringLiteral("id")).toString())
                   : QJsonValue()},
    };
}

// Returns a message with its surroundings, oldest first: up to `before` messages ahead of it, the
// message itself, and up to `after` behind it. Throws a 404 if the message is not in the given
// channel or conversation.
QJsonObject messageContext(ApiContext &ctx, const QString &column, const QString &ownerId,
                           const QString &messageId, int before, int after, const QString &viewerId)
{
    const QString ownerColumn = column == QStringLiteral("channel_id")
                                    ? QStringLiteral("channel_id")
                                    : QStringLiteral("conversation_id");
    const QVariant seq = ctx.db.scalar(
        QStringLiteral("SELECT seq FROM messages WHERE id = ? AND %1 = ?").arg(ownerColumn),
        {messageId, ownerId});
    if (seq.isNull())
        throw ApiError(404, QStringLiteral("messages.message_not_found"),
                       QStringLiteral("Message not found."));
    // Descending order picks the nearest older messages; the extra row only feeds `hasOlder` and
    // is not returned.
    const auto older = ctx.db.all(
        QStringLiteral("SELECT * FROM messages WHERE %1 = ? AND seq < ? ORDER BY seq DESC LIMIT ?")
            .arg(ownerColumn),
        {ownerId, seq, before + 1});
    // `>=` takes in the message itself, so here the additional row is the message and not a probe:
    // with `after` at 25 up to 26 rows come back and all of them are returned.
    const auto newer = ctx.db.all(
        QStringLiteral("SELECT * FROM messages WHERE %1 = ? AND seq >= ? ORDER BY seq LIMIT ?")
            .arg(ownerColumn),
        {ownerId, seq, after + 1});
    QJsonArray messages;
    // Backwards, to turn the descending rows into ascending ones. With `before` at 25 and 30 older
    // messages, 26 rows were read; indexes 24 to 0 are added and `hasOlder` is true.
    for (qsizetype i = qMin<qsizetype>(older.size(), before) - 1; i >= 0; --i)
        messages.append(records::message(ctx, older[i], viewerId));
    for (const QSqlRecord &row : newer)
        messages.append(records::message(ctx, row, viewerId));
    return {{QStringLiteral("messages"), messages},
            {QStringLiteral("hasOlder"), older.size() > before},
            {QStringLiteral("messageId"), messageId}};
}

// Adds or removes one reaction of the calling user, with the emoji taken from the body, and
// returns the message's reactions as that user sees them. It checks neither channel, message nor
// permissions, so callers do that first.
QJsonArray changeReaction(ApiCall &call, const QString &messageId, bool add)
{
    const auto custom = body::optionalString(call.body(), QStringLiteral("customEmojiId"));
    const auto unicode = body::optionalString(call.body(), QStringLiteral("unicodeEmoji"));
    // Equal `has_value()` results mean both or neither were given, and both cases are refused.
    // Empty ids are refused too, so an empty key never reaches the table.
    if (custom.has_value() == unicode.has_value() || (custom && custom->isEmpty()) ||
        (unicode && (unicode->isEmpty() || unicode->size() > 64)))
        throw ApiError::badRequest(
            QStringLiteral("Give exactly one of `unicodeEmoji` and `customEmojiId`."));
    if (custom && !call.ctx.db.one(QStringLiteral("SELECT 1 FROM emojis WHERE id = ?"), {*custom}))
        throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                 QStringLiteral("Emoji not found."));
    // Custom ids and Unicode text share the `emoji_key` column; `kind` records which of the two a
    // row holds.
    const QString key = custom ? *custom : *unicode;
    if (add)
        call.ctx.db.exec(QStringLiteral("INSERT OR IGNORE INTO reactions (message_id, user_id, "
                                        "emoji_key, kind, created_at) VALUES (?, ?, ?, ?, ?)"),
                         {messageId, call.userId, key,
                          custom ? QStringLiteral("custom") : QStringLiteral("unicode"),
                          call.ctx.now()});
    else
        call.ctx.db.exec(
            QStringLiteral(
                "DELETE FROM reactions WHERE message_id = ? AND user_id = ? AND emoji_key = ?"),
            {messageId, call.userId, key});
    return records::reactions(call.ctx, messageId, call.userId);
}

// Lists who reacted with one emoji, in the order they did. The result is an array with one entry,
// or an empty one if nobody used that emoji. A missing emoji in the query is a bad request.
QJsonArray reactionDetails(ApiCall &call, const QString &messageId)
{
    QString key = call.request.queryValue(QStringLiteral("customEmojiId"));
    if (key.isEmpty())
        key = call.request.queryValue(QStringLiteral("unicodeEmoji"));
    if (key.isEmpty())
        throw ApiError::badRequest(
            QStringLiteral("Give one of `unicodeEmoji` and `customEmojiId`."));
    QJsonArray users;
    const auto rows = call.ctx.db.all(
        QStringLiteral("SELECT u.* FROM reactions r JOIN users u ON u.id = r.user_id "
                       "WHERE r.message_id = ? AND r.emoji_key = ? ORDER BY r.created_at"),
        {messageId, key});
    for (const QSqlRecord &row : rows) {
        QJsonObject user = records::userSummary(row);
        // The presence shown in a user summary has no place in this list. `isCurrentUser` is added
        // so that the client can pick out its own user.
        user.remove(QStringLiteral("status"));
        user.insert(QStringLiteral("isCurrentUser"),
                    user.value(QStringLiteral("userId")).toString() == call.userId);
        users.append(user);
    }
    // Without users there is no summary to look for either, so the second query is skipped.
    if (users.isEmpty())
        return {};
    // The summary of the same emoji carries its kind and, for a custom one, its record.
    for (const QJsonValue &summary : records::reactions(call.ctx, messageId, call.userId)) {
        QJsonObject entry = summary.toObject();
        if (entry.value(QStringLiteral("key")).toString() != key)
            continue;
        // The user list takes the place of the count and of the viewer's mark, which can both be
        // read from it.
        entry.remove(QStringLiteral("count"));
        entry.remove(QStringLiteral("reactedByCurrentUser"));
        entry.insert(QStringLiteral("users"), users);
        return {entry};
    }
    // Reached if the emoji is missing from the summaries although users were found, for instance
    // when a reaction was removed between the two queries.
    return {};
}

// The two groups have no method and path in common, so the order of these calls does not matter.
void registerMessageRoutes(ApiRouter &router)
{
    registerChannelMessages(router);
    registerReactionsPinsReadStates(router);
}

} // namespace corvane::service
