/*
 * Gives a client a form for sending a file to storage, then attaches the stored object to a user,
 * a server or an emoji. Session handlers check rights where a server or channel is involved, and
 * createSession writes an uploads row tying the object key to user, purpose and scope id. The
 * client uploads, then calls back with the key, and consumeUpload matches that row, marks it used
 * and returns the public URL for the handler to save. Both requests must therefore use the same
 * purpose and scope. Changes to server images and emojis also publish ServerUpdated.
 */
#include "service/api/UploadRoutes.h"

#include "service/api/Records.h"
#include "service/api/ServerRoutes.h"

namespace corvane::service {

namespace {

// Limits and labels for one sort of upload. `name` is stored in the uploads row and must equal the
// purpose later passed to consumeUpload, while `kind` goes to the storage call. `maxBytes` caps
// the declared size and is also the limit handed to storage.
struct Purpose
{
    const char *name;
    const char *kind;
    qint64 maxBytes;
    bool imagesOnly;
};

// The products are worked out in int before they widen to qint64: 25 * 1024 * 1024 is 26,214,400
// and fits, but a limit of 2048 MB or more would need a 64-bit factor.
constexpr Purpose kAttachment{"attachment", "attachments", 25 * 1024 * 1024, false};
constexpr Purpose kAvatar{"avatar", "avatars", 8 * 1024 * 1024, true};
constexpr Purpose kIcon{"icon", "icons", 8 * 1024 * 1024, true};
constexpr Purpose kBackground{"background", "backgrounds", 12 * 1024 * 1024, true};
constexpr Purpose kEmoji{"emoji", "emojis", 512 * 1024, true};

const ApiError mediaInvalid(400, QStringLiteral("moderation.server_media_invalid"),
                            QStringLiteral("The server media file is invalid."));

// Does not check rights on `scopeId`, so callers must do that first. The body is checked before
// storage is asked for a form, and the row is written only once there is a form, so a refused
// request leaves no row behind.
http::HttpResponse createSession(ApiCall &call, const Purpose &purpose, const QString &scopeId)
{
    const QJsonObject &in = call.body();
    const QString fileName = body::requiredString(in, QStringLiteral("fileName"));
    const QString contentType = body::requiredString(in, QStringLiteral("contentType"));
    const auto size = body::number(in, QStringLiteral("size"));
    // The length counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two. Both slash forms are refused so that the name cannot carry a path.
    if (fileName.size() > 200 || fileName.contains(u'/') || fileName.contains(u'\\'))
        throw ApiError(400, QStringLiteral("messages.attachment_file_name_invalid"),
                       QStringLiteral("That file name cannot be used."));
    // An empty optional gets the same 400 as zero or a negative number. Testing it first keeps the
    // later dereferences of `size` valid.
    if (!size || *size <= 0)
        throw ApiError::badRequest(QStringLiteral("`size` must be a positive number of bytes."));
    // A size exactly at the limit passes. The message divides by a floating-point value to keep
    // the fraction: the emoji limit of 524,288 bytes reads as 0.5 MB, where integer division would
    // print 0.
    if (*size > static_cast<double>(purpose.maxBytes))
        throw ApiError(413, QStringLiteral("messages.attachment_upload_invalid"),
                       QStringLiteral("The file is larger than %1 MB.")
                           .arg(purpose.maxBytes / (1024 * 1024.0), 0, 'f', 1));
    // This looks at the declared type, with a case-sensitive prefix: image/png passes and
    // video/mp4 does not.
    if (purpose.imagesOnly && !contentType.startsWith(QStringLiteral("image/")))
        throw mediaInvalid;
    if (!call.ctx.uploads)
        throw ApiError(503, QStringLiteral("messages.attachment_storage_unavailable"),
                       QStringLiteral("File storage is not available."));
    // Storage receives the limit of the purpose, not the declared size, so an avatar declared as
    // 20,000 bytes is still requested with the 8 MB limit.
    const auto form = call.ctx.uploads->createUpload(QLatin1String(purpose.kind), fileName,
                                                     contentType, purpose.maxBytes);
    if (!form)
        throw ApiError(503, QStringLiteral("messages.attachment_storage_unavailable"),
                       QStringLiteral("File storage is not available."));
    // This row is what consumeUpload looks up later. `consumed_at` is left out here because only
    // rows where it is NULL count as unused, and `size_bytes` keeps the size the client declared.
    call.ctx.db.exec(QStringLiteral("INSERT INTO uploads (object_key, user_id, purpose, scope_id, "
                                    "file_name, content_type, size_bytes, created_at) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {form->objectKey, call.userId, QLatin1String(purpose.name), scopeId, fileName,
                      contentType, static_cast<qint64>(*size), call.ctx.now()});
    return ok(QJsonObject{{QStringLiteral("uploadUrl"), form->uploadUrl},
                          {QStringLiteral("fields"), form->fields},
                          {QStringLiteral("objectKey"), form->objectKey},
                          {QStringLiteral("publicUrl"), form->publicUrl}});
}

// Hands back the server id only after the permission check has returned, so a handler that takes
// its id from here cannot skip the check.
QString requireServerManager(ApiCall &call)
{
    const QString serverId = call.param(QStringLiteral("serverId"));
    call.ctx.permissions.requireServer(serverId, call.userId,
                                       QStringLiteral("ManageServerSettings"));
    return serverId;
}

// Adds the session, complete and delete routes for one image column of a server. `column` becomes
// part of the SQL text, so it must come from code and never from a request.
void registerServerMedia(ApiRouter &router, const Purpose &purpose, const QString &segment,
                         const QString &column)
{
    // The handlers outlive this function. Capturing `purpose` by reference works because the
    // arguments are namespace-scope constants; a local or temporary Purpose would leave the
    // reference dangling. `column` is copied below because its argument is a temporary.
    router.post(QStringLiteral("/servers/{serverId}/%1/upload-session").arg(segment),
                [&purpose](ApiCall &call) {
                    return createSession(call, purpose, requireServerManager(call));
                });
    router.post(QStringLiteral("/servers/{serverId}/%1/complete").arg(segment), [&purpose, column](
                                                                                    ApiCall &call) {
        // The permission is checked again because it may have been withdrawn since the session was
        // opened. The same server id then serves as the scope, so a key issued for another server
        // is refused.
        const QString serverId = requireServerManager(call);
        const IssuedUpload upload =
            consumeUpload(call, body::requiredString(call.body(), QStringLiteral("objectKey")),
                          QLatin1String(purpose.name), serverId);
        // A column name cannot be bound as a parameter, so it is formatted in while the values
        // stay bound. With icon_url the statement becomes UPDATE servers SET icon_url = ? WHERE id
        // = ?.
        call.ctx.db.exec(QStringLiteral("UPDATE servers SET %1 = ? WHERE id = ?").arg(column),
                         {upload.publicUrl, serverId});
        // The event and the reply come after the update, so the record read for the reply carries
        // the new URL.
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerUpdated"));
        return ok(records::server(call.ctx, serverId, call.userId));
    });
    router.del(QStringLiteral("/servers/{serverId}/%1").arg(segment), [column](ApiCall &call) {
        const QString serverId = requireServerManager(call);
        // Only the link is cleared; this handler leaves the stored object and its uploads row
        // alone.
        call.ctx.db.exec(QStringLiteral("UPDATE servers SET %1 = NULL WHERE id = ?").arg(column),
                         {serverId});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerUpdated"));
        return ok(records::server(call.ctx, serverId, call.userId));
    });
}

// The row needs `server_name` from a join with servers besides the emojis columns. Whether an
// emoji is external is not stored; the calling route decides it.
QJsonObject emojiJson(const QSqlRecord &row, bool external)
{
    return {
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toString()},
        {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
        {QStringLiteral("imageUrl"), row.value(QStringLiteral("image_url")).toString()},
        {QStringLiteral("isAnimated"), row.value(QStringLiteral("is_animated")).toBool()},
        {QStringLiteral("isExternal"), external},
        {QStringLiteral("sourceServerName"), row.value(QStringLiteral("server_name")).toString()}};
}

QString emojiName(const QJsonObject &in)
{
    const QString name = body::requiredString(in, QStringLiteral("name"));
    // Built once, on first use, and shared by later calls. The name party_cat matches, while a
    // single letter is too short and party-cat fails on the hyphen.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{2,32}$"));
    if (!pattern.match(name).hasMatch())
        throw ApiError::badRequest(
            QStringLiteral("Emoji names have 2 to 32 letters, digits or underscores."));
    return name;
}

void registerEmojis(ApiRouter &router)
{
    router.get(QStringLiteral("/servers/{serverId}/emojis"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        // Listing needs membership only; the routes that change emojis ask for ManageCustomEmoji.
        call.ctx.permissions.requireMember(serverId, call.userId);
        QJsonArray result;
        for (const QSqlRecord &row :
             call.ctx.db.all(QStringLiteral("SELECT e.*, s.name AS server_name FROM emojis e JOIN "
                                            "servers s ON s.id = e.server_id "
                                            "WHERE e.server_id = ? ORDER BY e.name"),
                             {serverId}))
            result.append(emojiJson(row, false));
        return ok(result);
    });
    router.get(QStringLiteral("/users/me/emojis"), [](ApiCall &call) {
        QJsonArray result;
        // The join on members limits the list to servers the caller belongs to and so stands in
        // for a permission check. Each entry is flagged external and carries its server's name.
        for (const QSqlRecord &row :
             call.ctx.db.all(QStringLiteral("SELECT e.*, s.name AS server_name FROM emojis e JOIN "
                                            "servers s ON s.id = e.server_id "
                                            "JOIN members m ON m.server_id = e.server_id WHERE "
                                            "m.user_id = ? ORDER BY s.name, e.name"),
                             {call.userId}))
            result.append(emojiJson(row, true));
        return ok(result);
    });
    router.post(QStringLiteral("/servers/{serverId}/emojis/upload-session"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId,
                                           QStringLiteral("ManageCustomEmoji"));
        return createSession(call, kEmoji, serverId);
    });
    router.post(QStringLiteral("/servers/{serverId}/emojis"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId,
                                           QStringLiteral("ManageCustomEmoji"));
        // The name is checked before the upload is consumed, so a bad name does not use up the key
        // and the client can try again with the same upload.
        const QString name = emojiName(call.body());
        const IssuedUpload upload =
            consumeUpload(call, body::requiredString(call.body(), QStringLiteral("objectKey")),
                          QStringLiteral("emoji"), serverId);
        const QString id = ApiContext::newId();
        call.ctx.db.exec(QStringLiteral("INSERT INTO emojis (id, server_id, name, image_url, "
                                        "is_animated) VALUES (?, ?, ?, ?, ?)"),
                         {id, serverId, name, upload.publicUrl,
                          body::boolean(call.body(), QStringLiteral("isAnimated"), false)});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerUpdated"));
        return created(QJsonObject{{QStringLiteral("id"), id}});
    });
    router.patch(QStringLiteral("/servers/{serverId}/emojis/{emojiId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId,
                                           QStringLiteral("ManageCustomEmoji"));
        const QString name = emojiName(call.body());
        // Matching on `server_id` as well keeps a manager of one server from renaming an emoji of
        // another by its id. No matching row means a 404, thrown before any event is published.
        if (call.ctx.db
                .exec(QStringLiteral("UPDATE emojis SET name = ? WHERE id = ? AND server_id = ?"),
                      {name, call.param(QStringLiteral("emojiId")), serverId})
                .numRowsAffected() == 0)
            throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                     QStringLiteral("Emoji not found."));
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerUpdated"));
        return noContent();
    });
    router.del(QStringLiteral("/servers/{serverId}/emojis/{emojiId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId,
                                           QStringLiteral("ManageCustomEmoji"));
        // The same double match guards deletion. Deleting an emoji a second time affects no row,
        // so it ends in a 404 without an event.
        if (call.ctx.db
                .exec(QStringLiteral("DELETE FROM emojis WHERE id = ? AND server_id = ?"),
                      {call.param(QStringLiteral("emojiId")), serverId})
                .numRowsAffected() == 0)
            throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                     QStringLiteral("Emoji not found."));
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerUpdated"));
        return noContent();
    });
}

} // namespace

// An unknown key, another user's key, a wrong purpose or scope and a key already used all miss the
// same query and get the same error, so the caller cannot tell them apart.
IssuedUpload consumeUpload(ApiCall &call, const QString &objectKey, const QString &purpose,
                           const QString &scopeId)
{
    const auto row = call.ctx.db.one(
        QStringLiteral("SELECT * FROM uploads WHERE object_key = ? AND user_id = ? AND purpose = ? "
                       "AND scope_id = ? AND consumed_at IS NULL"),
        {objectKey, call.userId, purpose, scopeId});
    if (!row)
        throw ApiError(400, QStringLiteral("messages.attachment_upload_invalid"),
                       QStringLiteral("That upload does not belong here."));
    // This comes before the row is marked, so a client that calls too early keeps a usable key and
    // can repeat the call once the file has arrived.
    if (!call.ctx.uploads || !call.ctx.uploads->exists(objectKey))
        throw ApiError(400, QStringLiteral("messages.attachment_upload_invalid"),
                       QStringLiteral("The upload has not arrived."));
    // From here on the lookup above no longer finds the key, which is what makes it single-use.
    call.ctx.db.exec(QStringLiteral("UPDATE uploads SET consumed_at = ? WHERE object_key = ?"),
                     {call.ctx.now(), objectKey});
    // Name, type and size come from the session row, not from the completing request, so the
    // client cannot change them at this stage.
    return {objectKey, row->value(QStringLiteral("file_name")).toString(),
            row->value(QStringLiteral("content_type")).toString(),
            row->value(QStringLiteral("size_bytes")).toLongLong(),
            call.ctx.uploads->publicUrl(objectKey)};
}

void registerUploadRoutes(ApiRouter &router)
{
    router.post(QStringLiteral("/channels/{channelId}/messages/attachments/upload-session"),
                [](ApiCall &call) {
                    const QString channelId = call.param(QStringLiteral("channelId"));
                    // Visibility is tested before SendMessages so that a hidden channel answers as
                    // not found, whatever the user's other rights in it.
                    if (!call.ctx.permissions.hasChannel(channelId, call.userId,
                                                         QStringLiteral("ViewChannel")))
                        throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                                 QStringLiteral("Channel not found."));
                    call.ctx.permissions.requireChannel(channelId, call.userId,
                                                        QStringLiteral("SendMessages"));
                    return createSession(call, kAttachment, channelId);
                });
    router.get(
        QStringLiteral(
            "/channels/{channelId}/messages/{messageId}/attachments/{attachmentId}/access-url"),
        [](ApiCall &call) {
            const QString channelId = call.param(QStringLiteral("channelId"));
            // Reading history is not enough: a channel hidden from the user looks absent.
            if (!call.ctx.permissions.hasChannel(channelId, call.userId,
                                                 QStringLiteral("ViewChannel")))
                throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                         QStringLiteral("Channel not found."));
            call.ctx.permissions.requireChannel(channelId, call.userId,
                                                QStringLiteral("ReadMessageHistory"));
            // Attachment, message and channel must all belong together, so the channel rights
            // checked above cover the attachment returned. A deleted message gives no row and ends
            // in the same 404 as an unknown id.
            const QVariant url = call.ctx.db.scalar(
                QStringLiteral(
                    "SELECT a.url FROM attachments a JOIN messages m ON m.id = a.message_id "
                    "WHERE a.id = ? AND m.id = ? AND m.channel_id = ? AND m.is_deleted = 0"),
                {call.param(QStringLiteral("attachmentId")),
                 call.param(QStringLiteral("messageId")), channelId});
            if (url.isNull())
                throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                         QStringLiteral("Attachment not found."));
            return ok(QJsonObject{{QStringLiteral("url"), url.toString()}});
        });
    // The scope is the caller's own id, and the complete route must pass the same one. No
    // permission check is needed, since the route can reach no other user.
    router.post(QStringLiteral("/users/me/avatar/upload-session"),
                [](ApiCall &call) { return createSession(call, kAvatar, call.userId); });
    router.post(QStringLiteral("/users/me/avatar/complete"), [](ApiCall &call) {
        const IssuedUpload upload =
            consumeUpload(call, body::requiredString(call.body(), QStringLiteral("objectKey")),
                          QStringLiteral("avatar"), call.userId);
        call.ctx.db.exec(QStringLiteral("UPDATE users SET avatar_url = ? WHERE id = ?"),
                         {upload.publicUrl, call.userId});
        // The user row is read after the update so that the reply shows the new avatar.
        return ok(records::user(*records::userRow(call.ctx, call.userId)));
    });
    router.del(QStringLiteral("/users/me/avatar"), [](ApiCall &call) {
        call.ctx.db.exec(QStringLiteral("UPDATE users SET avatar_url = NULL WHERE id = ?"),
                         {call.userId});
        return ok(records::user(*records::userRow(call.ctx, call.userId)));
    });
    registerServerMedia(router, kIcon, QStringLiteral("icon"), QStringLiteral("icon_url"));
    registerServerMedia(router, kBackground, QStringLiteral("background"),
                        QStringLiteral("background_url"));
    registerEmojis(router);
}

} // namespace corvane::service
