/*
 * Turns database rows into the JSON objects the API sends. Some functions take a row the caller
 * has already selected and depend on its columns; others take an id and run their own queries, and
 * the larger ones nest the smaller, as message does with reactions and conversation with
 * userSummary. Functions with a viewerId put that user's permissions or reaction flags into the
 * result, so their output belongs to one viewer. The SQL here only reads, and nothing is cached
 * between calls.
 */
#include "service/api/Records.h"

#include <QJsonDocument>

namespace corvane::service::records {

// Keeps SQL NULL apart from empty text: NULL becomes JSON null, while an empty string stays a
// string. A column missing from the row also yields null, because QSqlRecord returns an invalid
// QVariant for an unknown name, so a misspelt column or a narrower SELECT shows up as null and not
// as an error.
QJsonValue text(const QSqlRecord &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return QJsonValue::Null;
    return value.toString();
}

// The fuller form of a user, with email, admin flag and direct message setting, which userSummary
// leaves out. The id is under `id` here but under `userId` in the summary.
QJsonObject user(const QSqlRecord &row)
{
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("username"), row.value(QStringLiteral("username")).toString()},
        {QStringLiteral("displayName"), row.value(QStringLiteral("display_name")).toString()},
        {QStringLiteral("email"), row.value(QStringLiteral("email")).toString()},
        {QStringLiteral("avatarUrl"), text(row, QStringLiteral("avatar_url"))},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("isPlatformAdmin"),
         row.value(QStringLiteral("is_platform_admin")).toBool()},
        {QStringLiteral("allowDirectMessagesFromNonFriends"),
         row.value(QStringLiteral("allow_dm_non_friends")).toBool()},
    };
}

// Reads the user's id from the `id` column, so the row must come from users, as with the `u.*` in
// conversation(). Rows from memberSelect() carry that id as user_id and go through member()
// instead.
QJsonObject userSummary(const QSqlRecord &row)
{
    return {
        {QStringLiteral("userId"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("username"), row.value(QStringLiteral("username")).toString()},
        {QStringLiteral("displayName"), row.value(QStringLiteral("display_name")).toString()},
        {QStringLiteral("avatarUrl"), text(row, QStringLiteral("avatar_url"))},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
    };
}

// Gives no value when the id matches nobody, so callers must test the result before reading it;
// message() and invite() fall back to empty names.
std::optional<QSqlRecord> userRow(ApiContext &ctx, const QString &userId)
{
    return ctx.db.one(QStringLiteral("SELECT * FROM users WHERE id = ?"), {userId});
}

// The permissions are those of viewerId, so the object should not be reused for another user.
QJsonObject server(ApiContext &ctx, const QString &serverId, const QString &viewerId)
{
    const auto row = ctx.db.one(QStringLiteral("SELECT * FROM servers WHERE id = ?"), {serverId});
    // An unknown server gives an empty object, which the caller has to tell apart from a real one.
    if (!row)
        return {};
    // Counted from the members table on each call, so it follows joins and leaves without a stored
    // counter to maintain.
    const int memberCount =
        ctx.db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM members WHERE server_id = ?"), {serverId})
            .toInt();
    return {
        {QStringLiteral("id"), serverId},
        {QStringLiteral("name"), row->value(QStringLiteral("name")).toString()},
        {QStringLiteral("iconUrl"), text(*row, QStringLiteral("icon_url"))},
        {QStringLiteral("backgroundUrl"), text(*row, QStringLiteral("background_url"))},
        {QStringLiteral("ownerId"), row->value(QStringLiteral("owner_id")).toString()},
        {QStringLiteral("currentUserPermissions"),
         QJsonArray::fromStringList(
             permission::ordered(ctx.permissions.serverPermissions(serverId, viewerId)))},
        {QStringLiteral("memberCount"), memberCount},
        {QStringLiteral("createdAt"), row->value(QStringLiteral("created_at")).toString()},
    };
}

// Takes a channels row but works out the permissions from its id and the viewer, so the row must
// include `id`, and the result holds for that viewer alone.
QJsonObject channel(ApiContext &ctx, const QSqlRecord &row, const QString &viewerId)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    // Computed once and sent under two keys below, effectivePermissions and
    // currentUserPermissions, which therefore agree.
    const QJsonArray effective = QJsonArray::fromStringList(
        permission::ordered(ctx.permissions.channelPermissions(id, viewerId)));
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("serverId"), row.value(QStringLiteral("server_id")).toString()},
        {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
        {QStringLiteral("topic"), text(row, QStringLiteral("topic"))},
        {QStringLiteral("type"), row.value(QStringLiteral("type")).toString()},
        {QStringLiteral("categoryId"), text(row, QStringLiteral("category_id"))},
        {QStringLiteral("position"), row.value(QStringLiteral("position")).toInt()},
        {QStringLiteral("effectivePermissions"), effective},
        {QStringLiteral("currentUserPermissions"), effective},
    };
}

// The result doesn't depend on a viewer and needs no query.
QJsonObject category(const QSqlRecord &row)
{
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("serverId"), row.value(QStringLiteral("server_id")).toString()},
        {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
        {QStringLiteral("position"), row.value(QStringLiteral("position")).toInt()},
    };
}

// Permissions are stored as text in one column; parse reads that text and ordered produces the
// list for the JSON. The object has no server id, so the caller must know which server the role
// belongs to.
QJsonObject role(const QSqlRecord &row)
{
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
        {QStringLiteral("position"), row.value(QStringLiteral("position")).toInt()},
        {QStringLiteral("colorHex"), text(row, QStringLiteral("color_hex"))},
        {QStringLiteral("permissions"),
         QJsonArray::fromStringList(permission::ordered(
             permission::parse(row.value(QStringLiteral("permissions")).toString())))},
        {QStringLiteral("isSystemDefault"), row.value(QStringLiteral("is_default")).toBool()},
        {QStringLiteral("displaySeparately"),
         row.value(QStringLiteral("display_separately")).toBool()},
        {QStringLiteral("mentionable"), row.value(QStringLiteral("mentionable")).toBool()},
    };
}

// The start of a query, to which the caller appends its WHERE or ORDER BY; the trailing space
// keeps the two apart. It supplies the user columns that member() reads next to those of members.
// As an inner join, it drops a membership whose user row is gone.
QString memberSelect()
{
    return QStringLiteral(
        "SELECT m.*, u.username, u.display_name, u.avatar_url, u.status, u.is_bot "
        "FROM members m JOIN users u ON u.id = m.user_id ");
}

// The row must come from memberSelect(): with a plain members row, username, display_name and
// status would turn into empty strings and isBot into false, without an error.
QJsonObject member(ApiContext &ctx, const QString &serverId, const QSqlRecord &row)
{
    const QString userId = row.value(QStringLiteral("user_id")).toString();
    QJsonArray roleIds;
    // One query per member, so a list of 200 members runs 200 of these. A member without role rows
    // gets an empty array.
    const auto roleRows = ctx.db.all(
        QStringLiteral("SELECT role_id FROM member_roles WHERE server_id = ? AND user_id = ?"),
        {serverId, userId});
    for (const QSqlRecord &roleRow : roleRows)
        roleIds.append(roleRow.value(0).toString());
    // The nickname is sent beside displayName and doesn't replace it; choosing between them is
    // left to the receiver.
    return {
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), row.value(QStringLiteral("username")).toString()},
        {QStringLiteral("displayName"), row.value(QStringLiteral("display_name")).toString()},
        {QStringLiteral("nickname"), text(row, QStringLiteral("nickname"))},
        {QStringLiteral("avatarUrl"), text(row, QStringLiteral("avatar_url"))},
        {QStringLiteral("roleIds"), roleIds},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("isMuted"), row.value(QStringLiteral("is_muted")).toBool()},
        {QStringLiteral("isTextMuted"), row.value(QStringLiteral("is_text_muted")).toBool()},
        {QStringLiteral("timedOutUntil"), text(row, QStringLiteral("timed_out_until"))},
        {QStringLiteral("mentionsEnabled"), row.value(QStringLiteral("mentions_enabled")).toBool()},
        {QStringLiteral("joinedAt"), row.value(QStringLiteral("joined_at")).toString()},
        {QStringLiteral("isBot"), row.value(QStringLiteral("is_bot")).toBool()},
    };
}

// Gives one entry per emoji, in the order in which each was first used on the message. Suppose Ann
// adds a heart, Ben a star and the viewer a heart: the result is heart with count 2 and
// reactedByCurrentUser true, then star with count 1 and false.
QJsonArray reactions(ApiContext &ctx, const QString &messageId, const QString &viewerId)
{
    // `r.user_id = ?` is 1 on the viewer's own row, so its MAX over a group tells whether the
    // viewer is among those who reacted. That placeholder comes before the one in WHERE, hence
    // viewerId is bound first. The kind test sits in the join condition so that unicode reactions
    // keep their rows with empty emoji columns; in WHERE it would remove them.
    const auto rows = ctx.db.all(
        QStringLiteral(
            "SELECT r.emoji_key, r.kind, COUNT(*) AS count, MAX(r.user_id = ?) AS mine, "
            "MIN(r.created_at) AS first, e.name, e.image_url, e.is_animated, e.server_id, s.name "
            "AS server_name "
            "FROM reactions r LEFT JOIN emojis e ON r.kind = 'custom' AND e.id = r.emoji_key "
            "LEFT JOIN servers s ON s.id = e.server_id "
            "WHERE r.message_id = ? GROUP BY r.emoji_key, r.kind ORDER BY first"),
        {viewerId, messageId});
    QJsonArray result;
    for (const QSqlRecord &row : rows) {
        const QString key = row.value(0).toString();
        const bool custom = row.value(1).toString() == QStringLiteral("custom");
        QJsonValue customEmoji = QJsonValue::Null;
        // Because of the left join, a custom reaction whose emoji row is gone is still listed and
        // counted, with an empty name and imageUrl.
        if (custom) {
            customEmoji = QJsonObject{
                {QStringLiteral("id"), key},
                {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
                {QStringLiteral("imageUrl"), row.value(QStringLiteral("image_url")).toString()},
                {QStringLiteral("isAnimated"), row.value(QStringLiteral("is_animated")).toBool()},
                {QStringLiteral("isExternal"), false},
                {QStringLiteral("sourceServerName"), text(row, QStringLiteral("server_name"))},
            };
        }
        result.append(QJsonObject{
            {QStringLiteral("key"), key},
            {QStringLiteral("kind"), custom ? QStringLiteral("custom") : QStringLiteral("unicode")},
            {QStringLiteral("unicodeEmoji"),
             custom ? QJsonValue(QJsonValue::Null) : QJsonValue(key)},
            {QStringLiteral("customEmoji"), customEmoji},
            {QStringLiteral("count"), row.value(2).toInt()},
            {QStringLiteral("reactedByCurrentUser"), row.value(3).toBool()},
        });
    }
    return result;
}

// Expects a full messages row. Each call looks up the author and, depending on the row, the reply
// target, attachments and reactions, so a page of messages costs several queries per message. The
// viewer affects just the reaction flags.
QJsonObject message(ApiContext &ctx, const QSqlRecord &row, const QString &viewerId)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    // A deleted message still produces an object, with its author, times and reply target, but its
    // content is blank and its attachments, reactions and link preview are withheld. Any new field
    // that carries message content needs the same check.
    const bool deleted = row.value(QStringLiteral("is_deleted")).toBool();
    // If the author's row is gone, authorId is still sent, with empty names and a null avatar.
    const auto author = userRow(ctx, row.value(QStringLiteral("author_id")).toString());
    QJsonObject result{
        {QStringLiteral("id"), id},
        {QStringLiteral("authorId"), row.value(QStringLiteral("author_id")).toString()},
        {QStringLiteral("authorUsername"),
         author ? author->value(QStringLiteral("username")).toString() : QString()},
        {QStringLiteral("authorDisplayName"),
         author ? author->value(QStringLiteral("display_name")).toString() : QString()},
        {QStringLiteral("authorAvatarUrl"),
         author ? text(*author, QStringLiteral("avatar_url")) : QJsonValue()},
        {QStringLiteral("content"),
         deleted ? QString() : row.value(QStringLiteral("content")).toString()},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
        {QStringLiteral("editedAt"), text(row, QStringLiteral("edited_at"))},
        {QStringLiteral("isDeleted"), deleted},
        {QStringLiteral("pinnedAt"), text(row, QStringLiteral("pinned_at"))},
    };
    // A message gets either channelId or conversationId, and the other key is absent, not null. A
    // null conversation_id marks a channel message.
    if (row.value(QStringLiteral("conversation_id")).isNull())
        result.insert(QStringLiteral("channelId"),
                      row.value(QStringLiteral("channel_id")).toString());
    else
        result.insert(QStringLiteral("conversationId"),
                      row.value(QStringLiteral("conversation_id")).toString());

    QJsonValue replyTo = QJsonValue::Null;
    if (!row.value(QStringLiteral("reply_to_id")).isNull()) {
        // Fetches a short form of the target and goes one level deep: the target's own reply isn't
        // followed, so a long chain of replies adds one query. The indexes below follow this
        // column list, so keep them in step when changing it.
        const auto target = ctx.db.one(
            QStringLiteral(
                "SELECT m.id, m.author_id, m.content, m.is_deleted, u.display_name, u.avatar_url "
                "FROM messages m JOIN users u ON u.id = m.author_id WHERE m.id = ?"),
            {row.value(QStringLiteral("reply_to_id"))});
        // The target may have no row, or no author to join with; replyTo then stays null, as for a
        // message that isn't a reply.
        if (target) {
            // The target's deletion is checked separately, or its text would remain readable
            // through the replies to it.
            const bool targetDeleted = target->value(3).toBool();
            replyTo = QJsonObject{
                {QStringLiteral("id"), target->value(0).toString()},
                {QStringLiteral("authorId"), target->value(1).toString()},
                {QStringLiteral("authorDisplayName"), target->value(4).toString()},
                {QStringLiteral("authorAvatarUrl"), text(*target, QStringLiteral("avatar_url"))},
                {QStringLiteral("content"),
                 targetDeleted ? QString() : target->value(2).toString()},
                {QStringLiteral("isDeleted"), targetDeleted},
            };
        }
    }
    result.insert(QStringLiteral("replyTo"), replyTo);

    QJsonArray attachments;
    if (!deleted) {
        const auto rows = ctx.db.all(
            QStringLiteral("SELECT * FROM attachments WHERE message_id = ? ORDER BY rowid"), {id});
        // Sizes are read as 64-bit values because a file over 2 GiB would not fit in an int.
        for (const QSqlRecord &attachment : rows) {
            attachments.append(QJsonObject{
                {QStringLiteral("id"), attachment.value(QStringLiteral("id")).toString()},
                {QStringLiteral("fileName"),
                 attachment.value(QStringLiteral("file_name")).toString()},
                {QStringLiteral("url"), attachment.value(QStringLiteral("url")).toString()},
                {QStringLiteral("contentType"),
                 attachment.value(QStringLiteral("content_type")).toString()},
                {QStringLiteral("sizeBytes"),
                 attachment.value(QStringLiteral("size_bytes")).toLongLong()},
                {QStringLiteral("isImage"), attachment.value(QStringLiteral("is_image")).toBool()},
            });
        }
    }
    result.insert(QStringLiteral("attachments"), attachments);
    result.insert(QStringLiteral("reactions"),
                  deleted ? QJsonArray() : reactions(ctx, id, viewerId));
    // The preview is stored as JSON text and parsed here so that it is nested as an object, not
    // sent as a quoted string. Text that doesn't parse to an object gives an empty object, whereas
    // null stands for no preview.
    const QString preview = row.value(QStringLiteral("link_preview")).toString();
    result.insert(QStringLiteral("linkPreview"),
                  preview.isEmpty() || deleted
                      ? QJsonValue(QJsonValue::Null)
                      : QJsonValue(QJsonDocument::fromJson(preview.toUtf8()).object()));
    return result;
}

// Takes no viewer, so one result suits every member. An unknown id gives an empty object, as in
// server().
QJsonObject conversation(ApiContext &ctx, const QString &conversationId)
{
    const auto row =
        ctx.db.one(QStringLiteral("SELECT * FROM conversations WHERE id = ?"), {conversationId});
    if (!row)
        return {};
    const QString ownerId = row->value(QStringLiteral("owner_id")).toString();
    QJsonArray members;
    const auto memberRows = ctx.db.all(
        QStringLiteral("SELECT u.* FROM conversation_members cm JOIN users u ON u.id = cm.user_id "
                       "WHERE cm.conversation_id = ? ORDER BY u.username"),
        {conversationId});
    // Adds isOwner to the shared summary by comparing each member with the conversation's
    // owner_id.
    for (const QSqlRecord &memberRow : memberRows) {
        QJsonObject summary = userSummary(memberRow);
        summary.insert(QStringLiteral("isOwner"),
                       memberRow.value(QStringLiteral("id")).toString() == ownerId);
        members.append(summary);
    }
    QJsonValue lastMessage = QJsonValue::Null;
    QJsonValue lastMessageAt = QJsonValue::Null;
    // Picks the highest seq among messages not deleted, so deleting the newest one brings back the
    // one before it. With none left, lastMessage and lastMessageAt are both null.
    const auto last = ctx.db.one(
        QStringLiteral(
            "SELECT m.author_id, m.content, m.created_at, u.display_name FROM messages m "
            "JOIN users u ON u.id = m.author_id WHERE m.conversation_id = ? "
            "AND m.is_deleted = 0 ORDER BY m.seq DESC LIMIT 1"),
        {conversationId});
    if (last) {
        lastMessage = QJsonObject{{QStringLiteral("authorId"), last->value(0).toString()},
                                  {QStringLiteral("authorDisplayName"), last->value(3).toString()},
                                  {QStringLiteral("content"), last->value(1).toString()}};
        lastMessageAt = last->value(2).toString();
    }
    return {
        {QStringLiteral("id"), conversationId},
        {QStringLiteral("type"), row->value(QStringLiteral("type")).toString()},
        {QStringLiteral("name"), text(*row, QStringLiteral("name"))},
        {QStringLiteral("members"), members},
        {QStringLiteral("lastMessage"), lastMessage},
        {QStringLiteral("lastMessageAt"), lastMessageAt},
        {QStringLiteral("updatedAt"), row->value(QStringLiteral("updated_at")).toString()},
    };
}

// Works out what a user hasn't read in a channel from the seq stored as last read. With
// last_read_seq 10, an own message at 11, a deleted one at 12 and others' messages at 13 and 14,
// unreadCount is 2 and firstUnreadMessageId belongs to 13.
QJsonObject readState(ApiContext &ctx, const QString &userId, const QString &channelId)
{
    const auto state =
        ctx.db.one(QStringLiteral("SELECT last_read_seq, last_read_message_id, last_read_at FROM "
                                  "read_states WHERE user_id = ? AND channel_id = ?"),
                   {userId, channelId});
    // Without a stored state the threshold is 0, so every message with a positive seq counts as
    // unread if it passes the other filters.
    const qint64 lastSeq = state ? state->value(0).toLongLong() : 0;
    // Own messages never count as unread.
    const int unread =
        ctx.db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM messages WHERE channel_id = ? AND seq > ? "
                                   "AND is_deleted = 0 AND author_id != ?"),
                    {channelId, lastSeq, userId})
            .toInt();
    // Uses the same conditions as the count above. Change both together, or the count and the
    // first unread message will disagree; with a count of 0 this finds no row and both firstUnread
    // fields are null.
    const auto first = ctx.db.one(
        QStringLiteral("SELECT id, created_at FROM messages WHERE channel_id = ? AND seq > ? "
                       "AND is_deleted = 0 AND author_id != ? ORDER BY seq LIMIT 1"),
        {channelId, lastSeq, userId});
    return {
        {QStringLiteral("channelId"), channelId},
        {QStringLiteral("unreadCount"), unread},
        {QStringLiteral("firstUnreadAt"),
         first ? QJsonValue(first->value(1).toString()) : QJsonValue()},
        {QStringLiteral("firstUnreadMessageId"),
         first ? QJsonValue(first->value(0).toString()) : QJsonValue()},
        {QStringLiteral("lastReadAt"),
         state ? text(*state, QStringLiteral("last_read_at")) : QJsonValue()},
        {QStringLiteral("lastReadMessageId"),
         state ? text(*state, QStringLiteral("last_read_message_id")) : QJsonValue()},
    };
}

// Looks up the creator for each invite. A missing creator gives an empty creatorDisplayName, not
// null.
QJsonObject invite(ApiContext &ctx, const QSqlRecord &row)
{
    const auto creator = userRow(ctx, row.value(QStringLiteral("creator_id")).toString());
    // The max_uses null check matters because toInt() would turn NULL into 0, and the receiver
    // could no longer tell an unset limit from a limit of zero.
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("code"), row.value(QStringLiteral("code")).toString()},
        {QStringLiteral("expiresAt"), text(row, QStringLiteral("expires_at"))},
        {QStringLiteral("maxUses"),
         row.value(QStringLiteral("max_uses")).isNull()
             ? QJsonValue()
             : QJsonValue(row.value(QStringLiteral("max_uses")).toInt())},
        {QStringLiteral("useCount"), row.value(QStringLiteral("use_count")).toInt()},
        {QStringLiteral("creatorDisplayName"),
         creator ? creator->value(QStringLiteral("display_name")).toString() : QString()},
        {QStringLiteral("createdAt"), row.value(QStringLiteral("created_at")).toString()},
    };
}

// Both target ids are sent as stored, null where the column is null, next to targetType.
QJsonObject overwrite(const QSqlRecord &row)
{
    // The allow and deny columns hold permission text in the form that role() parses, so a change
    // to that format affects both functions.
    auto list = [&](const QString &column) {
        return QJsonArray::fromStringList(
            permission::ordered(permission::parse(row.value(column).toString())));
    };
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("targetType"), row.value(QStringLiteral("target_type")).toString()},
        {QStringLiteral("targetRoleId"), text(row, QStringLiteral("target_role_id"))},
        {QStringLiteral("targetUserId"), text(row, QStringLiteral("target_user_id"))},
        {QStringLiteral("allowPermissions"), list(QStringLiteral("allow"))},
        {QStringLiteral("denyPermissions"), list(QStringLiteral("deny"))},
    };
}

} // namespace corvane::service::records
