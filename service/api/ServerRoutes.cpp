/*
 * Serves the REST endpoints for servers, their channels and categories, roles, permission
 * overwrites and members. A typical handler reads ids from the path, checks the caller's
 * membership or permission, confirms that the named row belongs to that server, writes to the
 * database, publishes an event and answers with freshly read JSON. Handlers keep no state between
 * requests: what they share lives in the database and is reached through the call's context. Where
 * several statements belong together they run in a transaction, and the event goes out after the
 * commit, so a client that reloads on it finds the new rows.
 */
#include "service/api/ServerRoutes.h"

#include "service/api/Records.h"
#include "service/voice/VoiceRoster.h"

#include <QSet>

#include <limits>
#include <optional>

namespace corvane::service {

namespace {

// Shared by the role endpoints, the assignment of roles to members and requireOverwriteEditor, so
// that they all test the same permission name.
const QString kManageRoles = QStringLiteral("ManageRoles");

// Looks a channel up by its own id and the server id together. Permissions are checked against the
// server in the path, while later updates and deletes filter by channel id alone, so this lookup
// is what ties the two. A channel of another server gives the same 404 as one that does not exist.
QSqlRecord requireChannelRow(ApiContext &ctx, const QString &serverId, const QString &channelId)
{
    const auto row =
        ctx.db.one(QStringLiteral("SELECT * FROM channels WHERE id = ? AND server_id = ?"),
                   {channelId, serverId});
    if (!row)
        throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                 QStringLiteral("Channel not found."));
    return *row;
}

// Same contract as requireChannelRow, for categories: the row must exist and belong to this
// server, otherwise the request ends with a 404. It also guards category ids that arrive in a
// request body, such as the parent of a new channel.
QSqlRecord requireCategoryRow(ApiContext &ctx, const QString &serverId, const QString &categoryId)
{
    const auto row =
        ctx.db.one(QStringLiteral("SELECT * FROM categories WHERE id = ? AND server_id = ?"),
                   {categoryId, serverId});
    if (!row)
        throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                 QStringLiteral("Category not found."));
    return *row;
}

// Finds a role only within the given server. Overwrites and member role lists take role ids from
// the request body, and this lookup keeps a role of one server from being attached to another.
QSqlRecord requireRoleRow(ApiContext &ctx, const QString &serverId, const QString &roleId)
{
    const auto row = ctx.db.one(
        QStringLiteral("SELECT * FROM roles WHERE id = ? AND server_id = ?"), {roleId, serverId});
    if (!row)
        throw ApiError::notFound(QStringLiteral("common.resource_not_found"),
                                 QStringLiteral("Role not found."));
    return *row;
}

// Reads and checks the server name for both creating and renaming. A missing name becomes an empty
// text and is refused like one, with its own error code so a client can tell it from a name that
// is too long.
QString serverName(const QJsonObject &in)
{
    const QString name = body::optionalString(in, QStringLiteral("name")).value_or(QString());
    if (name.isEmpty())
        throw ApiError(400, QStringLiteral("moderation.server_name_required"),
                       QStringLiteral("The server name cannot be empty."));
    // QString::size() counts UTF-16 units, not visible characters, so an emoji outside the basic
    // plane uses two of the 100.
    if (name.size() > 100)
        throw ApiError::badRequest(
            QStringLiteral("The server name must have at most 100 characters."));
    return name;
}

// Categories use this check as well as channels, which is why the error speaks only of a name.
// Missing, empty and overlong names share one message. Callers evaluate it before their statement
// runs, so a bad name leaves the row untouched.
QString channelName(const QJsonObject &in)
{
    const QString name = body::optionalString(in, QStringLiteral("name")).value_or(QString());
    if (name.isEmpty() || name.size() > 100)
        throw ApiError::badRequest(QStringLiteral("The name must have 1 to 100 characters."));
    return name;
}

// Turns names from a request into a set and refuses the whole list at the first unknown one, so no
// unknown permission gets stored through it. Repeated names collapse into one.
QSet<QString> permissionSet(const QStringList &names)
{
    for (const QString &name : names) {
        if (!permission::isKnown(name))
            throw ApiError::badRequest(QStringLiteral("Unknown permission %1.").arg(name));
    }
    return QSet<QString>(names.begin(), names.end());
}

// Gives the position after the last entry of a list. A null category means the top level of the
// server. The result is only a reading of the current rows: it reserves nothing, so each insert or
// move has to be written before the next position is asked for.
int nextPosition(ApiContext &ctx, const QString &serverId, const QVariant &categoryId)
{
    // Takes the larger of the two highest positions, with -1 standing in for an empty table so
    // that the first entry lands on 0. A server fresh from createServer has channels at 0 and 1
    // and no categories: the larger of -1 and 1 is 1, so the next category or loose channel gets
    // 2.
    if (categoryId.isNull()) {
        // Channels outside categories share one position space with the categories.
        return ctx.db
                   .scalar(QStringLiteral("SELECT MAX(COALESCE((SELECT MAX(position) FROM "
                                          "categories WHERE server_id = ?), -1), "
                                          "COALESCE((SELECT MAX(position) FROM channels WHERE "
                                          "server_id = ? AND category_id IS NULL), -1))"),
                           {serverId, serverId})
                   .toInt() +
               1;
    }
    // Inside a category only its own channels count, and numbering starts again from 0. With
    // channels at 0, 1 and 4 the next one gets 5: gaps are not filled.
    return ctx.db
               .scalar(
                   QStringLiteral(
                       "SELECT COALESCE(MAX(position), -1) FROM channels WHERE category_id = ?"),
                   {categoryId})
               .toInt() +
           1;
}

// Collects plain user ids so the deletion of a server can still address its members once the
// server row is gone.
QJsonArray serverMemberIds(ApiContext &ctx, const QString &serverId)
{
    QJsonArray ids;
    for (const QSqlRecord &row :
         ctx.db.all(QStringLiteral("SELECT user_id FROM members WHERE server_id = ?"), {serverId}))
        ids.append(row.value(0).toString());
    return ids;
}

// Replaces the full set of overwrites of one channel or category with the `overrides` list of the
// request. Nothing is merged: an entry left out is removed, and an empty list clears the scope.
// Callers must already have checked the caller's rights and that scopeId belongs to serverId,
// since neither is tested here.
void replaceOverwrites(ApiCall &call, const QString &serverId, const QString &scope,
                       const QString &scopeId)
{
    ApiContext &ctx = call.ctx;
    const QJsonArray overrides = body::array(call.body(), QStringLiteral("overrides"));
    // The old rows are deleted before the new entries have been validated. An invalid entry throws
    // out of the loop before commit() is reached, so the delete and the inserts made so far are
    // not committed.
    Transaction transaction(ctx.db);
    ctx.db.exec(QStringLiteral("DELETE FROM overwrites WHERE scope_id = ?"), {scopeId});
    for (const QJsonValue &item : overrides) {
        if (!item.isObject())
            throw ApiError::badRequest(QStringLiteral("Each override must be an object."));
        const QJsonObject entry = item.toObject();
        const QString targetType = body::requiredString(entry, QStringLiteral("targetType"));
        const auto roleId = body::optionalString(entry, QStringLiteral("targetRoleId"));
        const auto userId = body::optionalString(entry, QStringLiteral("targetUserId"));
        // The target type decides which id is needed. A role must belong to this server and a user
        // must be a member of it, while Everyone needs no id.
        if (targetType == QStringLiteral("Role")) {
            if (!roleId)
                throw ApiError::badRequest(QStringLiteral("A role override needs `targetRoleId`."));
            requireRoleRow(ctx, serverId, *roleId);
        } else if (targetType == QStringLiteral("Member")) {
            if (!userId || !ctx.permissions.isMember(serverId, *userId))
                throw ApiError::badRequest(
                    QStringLiteral("A member override needs a member's `targetUserId`."));
        } else if (targetType != QStringLiteral("Everyone")) {
            throw ApiError::badRequest(
                QStringLiteral("`targetType` must be Everyone, Role or Member."));
        }
        // Both lists are checked against the known permission names before the insert.
        const auto allow =
            permissionSet(body::stringList(entry, QStringLiteral("allowPermissions"), false));
        const auto deny =
            permissionSet(body::stringList(entry, QStringLiteral("denyPermissions"), false));
        // Only the id that matches the target type is stored, and the other column stays NULL. An
        // Everyone entry that also carries a `targetRoleId` is therefore saved with both columns
        // NULL, and the stray id is ignored.
        ctx.db.exec(
            QStringLiteral("INSERT INTO overwrites (id, server_id, scope, scope_id, target_type, "
                           "target_role_id, "
                           "target_user_id, allow, deny) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {ApiContext::newId(), serverId, scope, scopeId, targetType,
             targetType == QStringLiteral("Role") ? QVariant(*roleId) : QVariant(),
             targetType == QStringLiteral("Member") ? QVariant(*userId) : QVariant(),
             permission::store(allow), permission::store(deny)});
    }
    transaction.commit();
    // Overwrites decide which channels a user can see, so clients are told that the layout
    // changed, although no position or name did.
    publishServerEvent(ctx, serverId, QStringLiteral("ChannelLayoutChanged"));
}

// Lists the overwrites by rowid, which follows the order of insertion, so a client reads back the
// entries in the order replaceOverwrites received them.
QJsonArray overwritesOf(ApiContext &ctx, const QString &scopeId)
{
    QJsonArray result;
    for (const QSqlRecord &row :
         ctx.db.all(QStringLiteral("SELECT * FROM overwrites WHERE scope_id = ? ORDER BY rowid"),
                    {scopeId}))
        result.append(records::overwrite(row));
    return result;
}

// Gate for reading and writing overwrites. Membership is required first. After that either
// EditChannels or ManageRoles is enough: the request is refused only when both are missing.
void requireOverwriteEditor(ApiCall &call, const QString &serverId)
{
    call.ctx.permissions.requireMember(serverId, call.userId);
    if (!call.ctx.permissions.hasServer(serverId, call.userId, QStringLiteral("EditChannels")) &&
        !call.ctx.permissions.hasServer(serverId, call.userId, kManageRoles))
        throw ApiError::forbidden();
}

// Mounts listing, reading, creating, renaming, deleting and leaving servers, and the caller's own
// mention setting.
void registerServers(ApiRouter &router)
{
    // The join with members limits the list to servers the caller belongs to, in the order they
    // were joined. Equal join times fall back to the age of the server.
    router.get(QStringLiteral("/servers"), [](ApiCall &call) {
        QJsonArray result;
        const auto rows = call.ctx.db.all(
            QStringLiteral("SELECT s.id FROM servers s JOIN members m ON m.server_id = s.id "
                           "WHERE m.user_id = ? ORDER BY m.joined_at, s.created_at"),
            {call.userId});
        for (const QSqlRecord &row : rows)
            result.append(records::server(call.ctx, row.value(0).toString(), call.userId));
        return ok(result);
    });
    router.get(QStringLiteral("/servers/{serverId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        return ok(records::server(call.ctx, serverId, call.userId));
    });
    router.post(QStringLiteral("/servers"), [](ApiCall &call) {
        const QString name = serverName(call.body());
        // createServer writes several tables without a transaction of its own. This one keeps a
        // failure halfway from leaving a server without its default role, channels or owner
        // membership.
        Transaction transaction(call.ctx.db);
        const QString id = createServer(call.ctx, call.userId, name);
        transaction.commit();
        return created(records::server(call.ctx, id, call.userId));
    });
    router.patch(QStringLiteral("/servers/{serverId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId,
                                           QStringLiteral("ManageServerSettings"));
        // serverName runs while the arguments are being built, so an invalid name throws before
        // the UPDATE is sent.
        call.ctx.db.exec(QStringLiteral("UPDATE servers SET name = ? WHERE id = ?"),
                         {serverName(call.body()), serverId});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerUpdated"));
        return ok(records::server(call.ctx, serverId, call.userId));
    });
    router.del(QStringLiteral("/servers/{serverId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        // Deleting depends on ownership alone. No permission a role could grant is consulted, so a
        // non-owner with many rights is still refused.
        if (!call.ctx.permissions.isOwner(serverId, call.userId))
            throw ApiError::forbidden(QStringLiteral("Only the owner can delete the server."));
        // Read before the delete, because the ids are needed twice: first to take members out of
        // voice and afterwards to notify them.
        const QJsonArray members = serverMemberIds(call.ctx, serverId);
        // Voice rooms are left while the server and its channels are still stored. Doing this
        // after the delete would leave the voice code to look for rooms whose rows may be gone.
        for (const QJsonValue &member : members)
            voice::leaveRoomInServer(call.ctx, member.toString(), serverId);
        call.ctx.db.exec(QStringLiteral("DELETE FROM servers WHERE id = ?"), {serverId});
        // The event goes to the server's group and to each member's own group, so a member is
        // addressed even through a connection that is not listening to the server group.
        QStringList groups{groups::server(serverId)};
        for (const QJsonValue &member : members)
            groups.append(groups::user(member.toString()));
        call.ctx.publish(groups, QStringLiteral("ServerRemoved"),
                         {{QStringLiteral("serverId"), serverId}});
        return noContent();
    });
    router.del(QStringLiteral("/servers/{serverId}/membership"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        // The owner has to stay a member, since servers.owner_id would otherwise name somebody
        // outside the server. The answer is 409 because the request is well formed but conflicts
        // with the ownership.
        if (call.ctx.permissions.isOwner(serverId, call.userId))
            throw ApiError(409, QStringLiteral("moderation.owner_cannot_leave"),
                           QStringLiteral("The server owner cannot leave the server."));
        call.ctx.db.exec(QStringLiteral("DELETE FROM members WHERE server_id = ? AND user_id = ?"),
                         {serverId, call.userId});
        voice::leaveRoomInServer(call.ctx, call.userId, serverId);
        // Two audiences get two events. The user who left is told through their own group that the
        // server is gone for them, while the server group only learns that its member list
        // changed.
        call.ctx.publish({groups::user(call.userId)}, QStringLiteral("ServerRemoved"),
                         {{QStringLiteral("serverId"), serverId}});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerMembersChanged"));
        return noContent();
    });
    router.put(QStringLiteral("/servers/{serverId}/membership/mentions"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        // The setting belongs to the membership row, so it applies to this one server. A body
        // without `mentionsEnabled` counts as true.
        const bool enabled = body::boolean(call.body(), QStringLiteral("mentionsEnabled"), true);
        call.ctx.db.exec(
            QStringLiteral(
                "UPDATE members SET mentions_enabled = ? WHERE server_id = ? AND user_id = ?"),
            {enabled, serverId, call.userId});
        return ok(QJsonObject{{QStringLiteral("userId"), call.userId},
                              {QStringLiteral("mentionsEnabled"), enabled}});
    });
}

// One line of a layout save after validation, used for categories and channels alike. For a
// channel, an unset categoryId means the top level. For a category it is left unset and not read.
struct LayoutEntry
{
    QString id;
    std::optional<QString> categoryId;
    int position = 0;
};

// One list of a layout save: every entry an object with an id and a position of 0 or more,
// no id twice.
QList<LayoutEntry> layoutEntries(const QJsonObject &in, const QString &key)
{
    QList<LayoutEntry> entries;
    // Remembers the ids of this list only. A repeated id would mean two updates of one row, with
    // the later position silently winning.
    QSet<QString> seen;
    for (const QJsonValue &item : body::array(in, key)) {
        if (!item.isObject())
            throw ApiError::badRequest(QStringLiteral("Each layout entry must be an object."));
        const QJsonObject entry = item.toObject();
        LayoutEntry parsed;
        parsed.id = body::requiredString(entry, QStringLiteral("id"));
        // A `categoryId` sent within the categories list is ignored, because categories do not
        // nest.
        if (key == QLatin1String("channels"))
            parsed.categoryId = body::optionalString(entry, QStringLiteral("categoryId"));
        const auto position = body::number(entry, QStringLiteral("position"));
        // The range is tested before the cast below, so a number too large for an int is refused
        // instead of being converted to a meaningless position. The value 0 is valid, and a
        // missing position is an error, not 0.
        if (!position || *position < 0 || *position > std::numeric_limits<int>::max())
            throw ApiError::badRequest(
                QStringLiteral("Each layout entry needs a `position` of 0 or more."));
        parsed.position = static_cast<int>(*position);
        if (seen.contains(parsed.id))
            throw ApiError::badRequest(QStringLiteral("A layout names %1 twice.").arg(parsed.id));
        seen.insert(parsed.id);
        entries.append(parsed);
    }
    return entries;
}

// Mounts channels, categories, the joint layout save and the overwrites of both. Creating,
// editing, deleting and reordering each have their own permission, and one permission covers
// channels and categories alike.
void registerChannels(ApiRouter &router)
{
    router.get(QStringLiteral("/servers/{serverId}/channels"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        QJsonArray result;
        // Position alone is not unique across this list, since numbering starts again in each
        // category. The name settles ties so the order stays stable between requests.
        const auto rows = call.ctx.db.all(
            QStringLiteral("SELECT * FROM channels WHERE server_id = ? ORDER BY position, name"),
            {serverId});
        for (const QSqlRecord &row : rows) {
            // Channels the user may not view are left out altogether.
            if (!call.ctx.permissions.hasChannel(row.value(QStringLiteral("id")).toString(),
                                                 call.userId, QStringLiteral("ViewChannel")))
                continue;
            result.append(records::channel(call.ctx, row, call.userId));
        }
        return ok(result);
    });
    router.post(QStringLiteral("/servers/{serverId}/channels"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("CreateChannels"));
        const QJsonObject &in = call.body();
        const QString name = channelName(in);
        // A request without a type creates a text channel. Other code here relies on the two
        // stored spellings: the read-state list, for example, selects channels whose type is
        // 'text'.
        const QString type =
            body::optionalString(in, QStringLiteral("type")).value_or(QStringLiteral("text"));
        if (type != QStringLiteral("text") && type != QStringLiteral("voice"))
            throw ApiError::badRequest(QStringLiteral("`type` must be text or voice."));
        const auto topic = body::optionalString(in, QStringLiteral("topic"));
        const auto categoryId = body::optionalString(in, QStringLiteral("categoryId"));
        // Without this check a channel could be filed under a category of another server.
        if (categoryId)
            requireCategoryRow(call.ctx, serverId, *categoryId);
        const QVariant category = categoryId ? QVariant(*categoryId) : QVariant();
        const QString id = ApiContext::newId();
        // nextPosition is asked with the same category that is stored, so the channel joins the
        // end of the list it will appear in. A missing or empty topic is stored as NULL, which
        // leaves one form for "no topic".
        call.ctx.db.exec(
            QStringLiteral(
                "INSERT INTO channels (id, server_id, name, topic, type, category_id, position) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, serverId, name, topic && !topic->isEmpty() ? QVariant(*topic) : QVariant(), type,
             category, nextPosition(call.ctx, serverId, category)});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ChannelLayoutChanged"));
        // The row is read back because the insert leaves some columns to the table's defaults, and
        // the JSON is built from a complete row.
        return created(
            records::channel(call.ctx, requireChannelRow(call.ctx, serverId, id), call.userId));
    });
    router.patch(QStringLiteral("/servers/{serverId}/channels/{channelId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        const QString channelId = call.param(QStringLiteral("channelId"));
        call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("EditChannels"));
        requireChannelRow(call.ctx, serverId, channelId);
        const QJsonObject &in = call.body();
        const auto topic = body::optionalString(in, QStringLiteral("topic"));
        // Name and topic are always written together. The name must be sent, and a missing or
        // empty topic is stored as NULL. The type, category and position of the channel are not
        // touched here: the layout endpoint moves channels.
        call.ctx.db.exec(QStringLiteral("UPDATE channels SET name = ?, topic = ? WHERE id = ?"),
                         {channelName(in),
                          topic && !topic->isEmpty() ? QVariant(*topic) : QVariant(), channelId});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ChannelLayoutChanged"));
        return ok(records::channel(call.ctx, requireChannelRow(call.ctx, serverId, channelId),
                                   call.userId));
    });
    router.del(QStringLiteral("/servers/{serverId}/channels/{channelId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        const QString channelId = call.param(QStringLiteral("channelId"));
        call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("DeleteChannels"));
        requireChannelRow(call.ctx, serverId, channelId);
        // Messages, overwrites and read states refer to the channel by id, so they are removed
        // before the channel itself, and one transaction keeps them from being lost while the
        // channel survives.
        Transaction transaction(call.ctx.db);
        call.ctx.db.exec(QStringLiteral("DELETE FROM messages WHERE channel_id = ?"), {channelId});
        call.ctx.db.exec(QStringLiteral("DELETE FROM overwrites WHERE scope_id = ?"), {channelId});
        call.ctx.db.exec(QStringLiteral("DELETE FROM read_states WHERE channel_id = ?"),
                         {channelId});
        call.ctx.db.exec(QStringLiteral("DELETE FROM channels WHERE id = ?"), {channelId});
        transaction.commit();
        publishServerEvent(call.ctx, serverId, QStringLiteral("ChannelLayoutChanged"));
        return noContent();
    });

    router.get(QStringLiteral("/servers/{serverId}/channels/categories"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        QJsonArray result;
        // Unlike the channel list, this one applies no view permission: each member gets all
        // categories of the server.
        for (const QSqlRecord &row : call.ctx.db.all(
                 QStringLiteral("SELECT * FROM categories WHERE server_id = ? ORDER BY position"),
                 {serverId}))
            result.append(records::category(row));
        return ok(result);
    });
    router.post(QStringLiteral("/servers/{serverId}/channels/categories"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId, QStringLiteral("CreateChannels"));
        const QString id = ApiContext::newId();
        // The null category asks nextPosition for the top level, where categories and loose
        // channels share their numbering, so the new category appears below both.
        call.ctx.db.exec(
            QStringLiteral(
                "INSERT INTO categories (id, server_id, name, position) VALUES (?, ?, ?, ?)"),
            {id, serverId, channelName(call.body()), nextPosition(call.ctx, serverId, QVariant())});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ChannelLayoutChanged"));
        return created(records::category(requireCategoryRow(call.ctx, serverId, id)));
    });
    router.patch(
        QStringLiteral("/servers/{serverId}/channels/categories/{categoryId}"), [](ApiCall &call) {
            const QString serverId = call.param(QStringLiteral("serverId"));
            const QString categoryId = call.param(QStringLiteral("categoryId"));
            call.ctx.permissions.requireServer(serverId, call.userId,
                                               QStringLiteral("EditChannels"));
            // The UPDATE that follows filters by category id alone, so the category has to be
            // confirmed as part of this server first.
            requireCategoryRow(call.ctx, serverId, categoryId);
            call.ctx.db.exec(QStringLiteral("UPDATE categories SET name = ? WHERE id = ?"),
                             {channelName(call.body()), categoryId});
            publishServerEvent(call.ctx, serverId, QStringLiteral("ChannelLayoutChanged"));
            return ok(records::category(requireCategoryRow(call.ctx, serverId, categoryId)));
        });
    router.del(
        QStringLiteral("/servers/{serverId}/channels/categories/{categoryId}"), [](ApiCall &call) {
            const QString serverId = call.param(QStringLiteral("serverId"));
            const QString categoryId = call.param(QStringLiteral("categoryId"));
            call.ctx.permissions.requireServer(serverId, call.userId,
                                               QStringLiteral("DeleteChannels"));
            requireCategoryRow(call.ctx, serverId, categoryId);
            // Covers the moves as well as the deletes: if one fails, the channels are not left
            // half moved.
            Transaction transaction(call.ctx.db);
            // Its channels stay, moved to the top level after everything already there.
            const auto channels = call.ctx.db.all(
                QStringLiteral("SELECT id FROM channels WHERE category_id = ? ORDER BY position"),
                {categoryId});
            // The position is worked out anew for each channel because each move changes the
            // answer. If the top level ends at 4, the first channel gets 5, and the next query
            // then sees 5 and gives 6. The category still counts here, as it is deleted later, so
            // its own position can remain as a gap.
            for (const QSqlRecord &row : channels) {
                call.ctx.db.exec(
                    QStringLiteral(
                        "UPDATE channels SET category_id = NULL, position = ? WHERE id = ?"),
                    {nextPosition(call.ctx, serverId, QVariant()), row.value(0)});
            }
            // Overwrites of the category go with it. The moved channels keep their own, which are
            // stored under their channel ids.
            call.ctx.db.exec(QStringLiteral("DELETE FROM overwrites WHERE scope_id = ?"),
                             {categoryId});
            call.ctx.db.exec(QStringLiteral("DELETE FROM categories WHERE id = ?"), {categoryId});
            transaction.commit();
            publishServerEvent(call.ctx, serverId, QStringLiteral("ChannelLayoutChanged"));
            return noContent();
        });
    router.put(QStringLiteral("/servers/{serverId}/channels/layout"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        // Reordering has a permission of its own, and EditChannels is not consulted. The same
        // permission also covers moving a channel into another category, since that is part of the
        // layout.
        call.ctx.permissions.requireServer(serverId, call.userId,
                                           QStringLiteral("ManageChannelOrder"));
        // Both lists are parsed before the first lookup, so a malformed entry in either one ends
        // the request early.
        const QList<LayoutEntry> categories =
            layoutEntries(call.body(), QStringLiteral("categories"));
        const QList<LayoutEntry> channels = layoutEntries(call.body(), QStringLiteral("channels"));
        // Checked whole before anything is written: a layout is taken completely or not at all.
        for (const LayoutEntry &entry : categories)
            requireCategoryRow(call.ctx, serverId, entry.id);
        // The target category is checked as well as the channel, so a layout cannot move a channel
        // into another server's category.
        for (const LayoutEntry &entry : channels) {
            requireChannelRow(call.ctx, serverId, entry.id);
            if (entry.categoryId)
                requireCategoryRow(call.ctx, serverId, *entry.categoryId);
        }
        Transaction transaction(call.ctx.db);
        for (const LayoutEntry &entry : categories)
            call.ctx.db.exec(QStringLiteral("UPDATE categories SET position = ? WHERE id = ?"),
                             {entry.position, entry.id});
        // The category is written along with the position: an entry without `categoryId` moves its
        // channel to the top level. For example, {id: A, position: 3} clears the category of A and
        // puts it at 3. Channels that the request does not list keep both values.
        for (const LayoutEntry &entry : channels)
            call.ctx.db.exec(
                QStringLiteral("UPDATE channels SET category_id = ?, position = ? WHERE id = ?"),
                {entry.categoryId ? QVariant(*entry.categoryId) : QVariant(), entry.position,
                 entry.id});
        transaction.commit();
        publishServerEvent(call.ctx, serverId, QStringLiteral("ChannelLayoutChanged"));
        return noContent();
    });

    router.get(QStringLiteral("/servers/{serverId}/channels/{channelId}/permissions"),
               [](ApiCall &call) {
                   const QString serverId = call.param(QStringLiteral("serverId"));
                   requireOverwriteEditor(call, serverId);
                   // Looking the channel up first turns an unknown id into a 404 instead of an
                   // empty list. The scope id is taken from the first column of the row, so the id
                   // has to come first in the channels table.
                   return ok(overwritesOf(call.ctx,
                                          requireChannelRow(call.ctx, serverId,
                                                            call.param(QStringLiteral("channelId")))
                                              .value(0)
                                              .toString()));
               });
    router.put(QStringLiteral("/servers/{serverId}/channels/{channelId}/permissions"),
               [](ApiCall &call) {
                   const QString serverId = call.param(QStringLiteral("serverId"));
                   requireOverwriteEditor(call, serverId);
                   const QString channelId = call.param(QStringLiteral("channelId"));
                   requireChannelRow(call.ctx, serverId, channelId);
                   // The scope text is stored with each row, but reading and deleting go by
                   // scope_id alone. That works because channels and categories both draw their
                   // ids from ApiContext::newId().
                   replaceOverwrites(call, serverId, QStringLiteral("channel"), channelId);
                   return noContent();
               });
    router.get(QStringLiteral("/servers/{serverId}/categories/{categoryId}/permissions"),
               [](ApiCall &call) {
                   const QString serverId = call.param(QStringLiteral("serverId"));
                   requireOverwriteEditor(call, serverId);
                   const QString categoryId = call.param(QStringLiteral("categoryId"));
                   // A category id is a valid scope just like a channel id, so the same two
                   // helpers serve both once the row has been found in this server.
                   requireCategoryRow(call.ctx, serverId, categoryId);
                   return ok(overwritesOf(call.ctx, categoryId));
               });
    router.put(QStringLiteral("/servers/{serverId}/categories/{categoryId}/permissions"),
               [](ApiCall &call) {
                   const QString serverId = call.param(QStringLiteral("serverId"));
                   requireOverwriteEditor(call, serverId);
                   const QString categoryId = call.param(QStringLiteral("categoryId"));
                   requireCategoryRow(call.ctx, serverId, categoryId);
                   replaceOverwrites(call, serverId, QStringLiteral("category"), categoryId);
                   return noContent();
               });
}

// Mounts listing, creating, editing, deleting and ordering roles. A higher position means a more
// senior role, and the default role sits at 0. Holding ManageRoles is not enough to change a role:
// its position must also be within the caller's reach.
void registerRoles(ApiRouter &router)
{
    router.get(QStringLiteral("/servers/{serverId}/roles"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        QJsonArray result;
        // Sorted with the most senior role first, the same direction that the order endpoint
        // expects in `roleIds`.
        for (const QSqlRecord &row : call.ctx.db.all(
                 QStringLiteral(
                     "SELECT * FROM roles WHERE server_id = ? ORDER BY position DESC, name"),
                 {serverId}))
            result.append(records::role(row));
        return ok(result);
    });
    router.post(QStringLiteral("/servers/{serverId}/roles"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId, kManageRoles);
        const bool owner = call.ctx.permissions.isOwner(serverId, call.userId);
        const int own = call.ctx.permissions.highestRolePosition(serverId, call.userId);
        // A creator whose highest position is 0 would put the new role level with the default one,
        // so they are refused. The owner is exempt, because the position is then taken from the
        // top of the server instead.
        if (!owner && own <= 0)
            throw ApiError::forbidden(
                QStringLiteral("Your highest role is too low to create roles."));
        Transaction transaction(call.ctx.db);
        // A new role goes just below the creator's highest role (at the top for the owner).
        const int position = owner
                                 ? call.ctx.db
                                       .scalar(QStringLiteral("SELECT COALESCE(MAX(position), 0) + "
                                                              "1 FROM roles WHERE server_id = ?"),
                                               {serverId})
                                       .toInt()
                                 : own;
        // Makes room by moving the roles at or above the chosen position up by one. If the
        // creator's highest role is at 3, it moves to 4 and the new role takes 3, just below it.
        // For the owner nothing moves, as the position is already past the highest. The default
        // role is excluded so that it stays at 0.
        call.ctx.db.exec(QStringLiteral("UPDATE roles SET position = position + 1 WHERE server_id "
                                        "= ? AND position >= ? AND is_default = 0"),
                         {serverId, position});
        const QString id = ApiContext::newId();
        // Only a placeholder name and the position are set. The client is expected to fill in the
        // rest through PATCH.
        call.ctx.db.exec(
            QStringLiteral("INSERT INTO roles (id, server_id, name, position) VALUES (?, ?, ?, ?)"),
            {id, serverId, QStringLiteral("new role"), position});
        transaction.commit();
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerRolesChanged"));
        return created(records::role(requireRoleRow(call.ctx, serverId, id)));
    });
    router.patch(QStringLiteral("/servers/{serverId}/roles/{roleId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        const QString roleId = call.param(QStringLiteral("roleId"));
        call.ctx.permissions.requireServer(serverId, call.userId, kManageRoles);
        const QSqlRecord role = requireRoleRow(call.ctx, serverId, roleId);
        // Both the position and the default flag are passed on, since the default role can be
        // edited although it cannot be deleted or reordered.
        if (!call.ctx.permissions.canManageRole(serverId, call.userId,
                                                role.value(QStringLiteral("position")).toInt(),
                                                role.value(QStringLiteral("is_default")).toBool()))
            throw ApiError::forbidden(QStringLiteral("This role is above your reach."));
        const QJsonObject &in = call.body();
        // Each field left out of the request falls back to the stored value, so a client can send
        // only what changed.
        QString name = body::optionalString(in, QStringLiteral("name"))
                           .value_or(role.value(QStringLiteral("name")).toString());
        if (name.isEmpty() || name.size() > 100)
            throw ApiError::badRequest(
                QStringLiteral("The role name must have 1 to 100 characters."));
        QVariant color = role.value(QStringLiteral("color_hex"));
        // Testing for the key separates "not sent", which keeps the stored color, from an empty
        // value, which clears it to NULL.
        if (in.contains(QStringLiteral("colorHex"))) {
            const auto value = body::optionalString(in, QStringLiteral("colorHex"));
            color = value && !value->isEmpty() ? QVariant(*value) : QVariant();
        }
        QSet<QString> permissions =
            permission::parse(role.value(QStringLiteral("permissions")).toString());
        if (in.contains(QStringLiteral("permissions"))) {
            permissions = permissionSet(body::stringList(in, QStringLiteral("permissions")));
            // Nobody grants what they do not hold themselves.
            const QSet<QString> own = call.ctx.permissions.serverPermissions(serverId, call.userId);
            const QSet<QString> before =
                permission::parse(role.value(QStringLiteral("permissions")).toString());
            // Only additions are compared with the caller's own permissions. If the role had Speak
            // and Connect and the request sends Speak and Stream, only Stream is tested. A role
            // can thus keep a permission the editor lacks, and removing Connect needs no check of
            // its own.
            for (const QString &name : permissions - before) {
                if (!own.contains(name))
                    throw ApiError::forbidden(QStringLiteral("You cannot grant %1.").arg(name));
            }
        }
        call.ctx.db.exec(QStringLiteral("UPDATE roles SET name = ?, color_hex = ?, permissions = "
                                        "?, display_separately = ?, "
                                        "mentionable = ? WHERE id = ?"),
                         {name, color, permission::store(permissions),
                          body::boolean(in, QStringLiteral("displaySeparately"),
                                        role.value(QStringLiteral("display_separately")).toBool()),
                          body::boolean(in, QStringLiteral("mentionable"),
                                        role.value(QStringLiteral("mentionable")).toBool()),
                          roleId});
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerRolesChanged"));
        return ok(records::role(requireRoleRow(call.ctx, serverId, roleId)));
    });
    router.del(QStringLiteral("/servers/{serverId}/roles/{roleId}"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        const QString roleId = call.param(QStringLiteral("roleId"));
        call.ctx.permissions.requireServer(serverId, call.userId, kManageRoles);
        const QSqlRecord role = requireRoleRow(call.ctx, serverId, roleId);
        // Tested before the reach check, so that even the owner is refused. This also lets the
        // next call pass false for the default flag.
        if (role.value(QStringLiteral("is_default")).toBool())
            throw ApiError::badRequest(QStringLiteral("The everyone role cannot be deleted."));
        if (!call.ctx.permissions.canManageRole(
                serverId, call.userId, role.value(QStringLiteral("position")).toInt(), false))
            throw ApiError::forbidden(QStringLiteral("This role is above your reach."));
        Transaction transaction(call.ctx.db);
        // Overwrites aimed at the role are deleted with it, in channels and categories alike, as
        // they would otherwise name a role that no longer exists. The remaining roles keep their
        // positions, so a gap can stay behind.
        call.ctx.db.exec(QStringLiteral("DELETE FROM overwrites WHERE target_role_id = ?"),
                         {roleId});
        call.ctx.db.exec(QStringLiteral("DELETE FROM roles WHERE id = ?"), {roleId});
        transaction.commit();
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerRolesChanged"));
        return noContent();
    });
    router.put(QStringLiteral("/servers/{serverId}/roles/order"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireServer(serverId, call.userId, kManageRoles);
        const QStringList order = body::stringList(call.body(), QStringLiteral("roleIds"));
        // The default role is left out of the comparison, so clients need not list it and its
        // position is not rewritten.
        const auto rows = call.ctx.db.all(
            QStringLiteral("SELECT id, position FROM roles WHERE server_id = ? AND is_default = 0"),
            {serverId});
        QHash<QString, int> current;
        for (const QSqlRecord &row : rows)
            current.insert(row.value(0).toString(), row.value(1).toInt());
        QStringList ranked;
        // Unknown ids and repeats are dropped here, so the size test below compares distinct roles
        // of this server. For roles A and B, the list A, A, B passes as A, B, while A alone is
        // refused because B would be left without a new position.
        for (const QString &id : order) {
            if (current.contains(id) && !ranked.contains(id))
                ranked.append(id);
        }
        if (ranked.size() != current.size())
            throw ApiError::badRequest(
                QStringLiteral("`roleIds` must list every role of the server once."));
        // First in the list is the most senior. Roles the user cannot manage must keep their place.
        const bool owner = call.ctx.permissions.isOwner(serverId, call.userId);
        Transaction transaction(call.ctx.db);
        for (int i = 0; i < ranked.size(); ++i) {
            // Counts down from the number of roles to 1, which leaves 0 to the default role. With
            // three roles the first in the list gets 3 and the last gets 1, and any gaps left by
            // deleted roles close.
            const int position = ranked.size() - i;
            // For anyone but the owner, a role that moves must be within reach at both its old and
            // its new position. Testing only the old one would let a user lift a low role above
            // their own. A role whose position is unchanged is not tested, so senior roles can be
            // listed in place.
            if (!owner && current.value(ranked[i]) != position &&
                (!call.ctx.permissions.canManageRole(serverId, call.userId,
                                                     current.value(ranked[i]), false) ||
                 !call.ctx.permissions.canManageRole(serverId, call.userId, position, false)))
                throw ApiError::forbidden(
                    QStringLiteral("That order moves a role above your reach."));
            call.ctx.db.exec(QStringLiteral("UPDATE roles SET position = ? WHERE id = ?"),
                             {position, ranked[i]});
        }
        // Reached only when each role in the list has passed. A refusal halfway throws first, so
        // the updates made before it are not committed.
        transaction.commit();
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerRolesChanged"));
        return noContent();
    });
}

// Mounts the full and the paged member list, the assignment of roles to a member, the caller's
// read states and the list of built-in commands.
void registerMembers(ApiRouter &router)
{
    router.get(QStringLiteral("/servers/{serverId}/members"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        QJsonArray result;
        // memberSelect() supplies the columns and the join that records::member expects, so only
        // the filter and the order are added here. The result is not paged.
        for (const QSqlRecord &row :
             call.ctx.db.all(records::memberSelect() +
                                 QStringLiteral("WHERE m.server_id = ? ORDER BY u.username"),
                             {serverId}))
            result.append(records::member(call.ctx, serverId, row));
        return ok(result);
    });
    router.get(QStringLiteral("/servers/{serverId}/members/directory"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        bool okLimit = true;
        // Without `limit` the page size is 120. Text that is not a number, 0 and negative values
        // are refused, while a large value is cut down: 9999 becomes 500.
        int limit = call.request.hasQuery(QStringLiteral("limit"))
                        ? call.request.queryValue(QStringLiteral("limit")).toInt(&okLimit)
                        : 120;
        if (!okLimit || limit < 1)
            throw ApiError::badRequest(QStringLiteral("`limit` must be a positive number."));
        limit = qMin(limit, 500);
        // The cursor is the user name of the last member of the previous page.
        QString after;
        if (call.request.hasQuery(QStringLiteral("cursor"))) {
            // The strict decoding mode reports malformed input instead of skipping the bad
            // characters, so a damaged cursor is answered with an error and not with a page from
            // the wrong place. A cursor that decodes to nothing is refused too.
            const auto decoded = QByteArray::fromBase64Encoding(
                call.request.queryValue(QStringLiteral("cursor")).toLatin1(),
                QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || decoded.decoded.isEmpty())
                throw ApiError(400, QStringLiteral("moderation.member_list_cursor_invalid"),
                               QStringLiteral("The member list pagination cursor is invalid."));
            after = QString::fromUtf8(*decoded);
        }
        // Without a cursor `after` is a null text, which binds as SQL NULL: COALESCE keeps
        // "username > NULL" from matching nobody.
        const auto rows = call.ctx.db.all(
            records::memberSelect() +
                QStringLiteral("WHERE m.server_id = ? AND u.username > COALESCE(?, '') "
                               "ORDER BY u.username LIMIT ?"),
            {serverId, after, limit + 1});
        QJsonArray members;
        for (qsizetype i = 0; i < rows.size() && i < limit; ++i)
            members.append(records::member(call.ctx, serverId, rows[i]));
        QJsonValue next = QJsonValue::Null;
        // With a limit of 2 and three rows found, two members are returned and the cursor is built
        // from the second, rows[1], so the third opens the next page. With two rows or fewer the
        // cursor stays null, which tells the client to stop. The URL-safe alphabet without padding
        // lets it go into a query string unescaped.
        if (rows.size() > limit)
            next = QString::fromLatin1(
                rows[limit - 1]
                    .value(QStringLiteral("username"))
                    .toString()
                    .toUtf8()
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        return ok(QJsonObject{{QStringLiteral("members"), members},
                              {QStringLiteral("nextCursor"), next}});
    });
    router.put(QStringLiteral("/servers/{serverId}/members/{userId}/roles"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        const QString targetId = call.param(QStringLiteral("userId"));
        call.ctx.permissions.requireServer(serverId, call.userId, kManageRoles);
        if (!call.ctx.permissions.isMember(serverId, targetId))
            throw ApiError::notFound(QStringLiteral("moderation.member_not_found"),
                                     QStringLiteral("The server member could not be found."));
        const bool owner = call.ctx.permissions.isOwner(serverId, call.userId);
        // A caller other than the owner may not touch the owner or anyone whose highest role is
        // level with or above their own. Changing one's own roles passes this test, but each
        // changed role still has to pass the reach check further down.
        if (!owner && targetId != call.userId &&
            (call.ctx.permissions.isOwner(serverId, targetId) ||
             call.ctx.permissions.highestRolePosition(serverId, targetId) >=
                 call.ctx.permissions.highestRolePosition(serverId, call.userId)))
            throw ApiError::forbidden(QStringLiteral("This member is above your reach."));
        const QStringList wanted = body::stringList(call.body(), QStringLiteral("roleIds"));
        QSet<QString> next;
        // Each wanted id must be a role of this server. The default role is dropped because it is
        // not stored as an assignment, and the set absorbs repeats that would otherwise be
        // inserted twice.
        for (const QString &roleId : wanted) {
            const QSqlRecord role = requireRoleRow(call.ctx, serverId, roleId);
            if (!role.value(QStringLiteral("is_default")).toBool())
                next.insert(roleId);
        }
        QSet<QString> current;
        for (const QSqlRecord &row : call.ctx.db.all(
                 QStringLiteral(
                     "SELECT role_id FROM member_roles WHERE server_id = ? AND user_id = ?"),
                 {serverId, targetId}))
            current.insert(row.value(0).toString());
        // Only roles below the actor may be granted or taken away.
        for (const QString &roleId : (next - current) + (current - next)) {
            const QSqlRecord role = requireRoleRow(call.ctx, serverId, roleId);
            if (!call.ctx.permissions.canManageRole(
                    serverId, call.userId, role.value(QStringLiteral("position")).toInt(), false))
                throw ApiError::forbidden(QStringLiteral("The role %1 is above your reach.")
                                              .arg(role.value(QStringLiteral("name")).toString()));
        }
        // The stored rows are replaced as a whole, unchanged roles included. The transaction keeps
        // the member from being left without roles if an insert fails.
        Transaction transaction(call.ctx.db);
        call.ctx.db.exec(
            QStringLiteral("DELETE FROM member_roles WHERE server_id = ? AND user_id = ?"),
            {serverId, targetId});
        for (const QString &roleId : next)
            call.ctx.db.exec(
                QStringLiteral(
                    "INSERT INTO member_roles (server_id, user_id, role_id) VALUES (?, ?, ?)"),
                {serverId, targetId, roleId});
        transaction.commit();
        publishServerEvent(call.ctx, serverId, QStringLiteral("ServerMembersChanged"));
        return noContent();
    });
    router.get(QStringLiteral("/servers/{serverId}/read-states"), [](ApiCall &call) {
        const QString serverId = call.param(QStringLiteral("serverId"));
        call.ctx.permissions.requireMember(serverId, call.userId);
        QJsonArray result;
        // Voice channels are excluded by the type filter.
        for (const QSqlRecord &row :
             call.ctx.db.all(QStringLiteral("SELECT id FROM channels WHERE server_id = ? AND type "
                                            "= 'text' ORDER BY position"),
                             {serverId})) {
            const QString channelId = row.value(0).toString();
            // Channels hidden from the caller are skipped, so their ids and unread state do not
            // show up in the answer.
            if (call.ctx.permissions.hasChannel(channelId, call.userId,
                                                QStringLiteral("ViewChannel")))
                result.append(records::readState(call.ctx, call.userId, channelId));
        }
        return ok(result);
    });
    // The commands are fixed in the code and are the same for each server. The server id serves
    // only for the membership check.
    router.get(QStringLiteral("/servers/{serverId}/commands"), [](ApiCall &call) {
        call.ctx.permissions.requireMember(call.param(QStringLiteral("serverId")), call.userId);
        // Builds one command entry. Each command takes the same single optional text option. The
        // description is decoded as UTF-8 because one of them contains characters outside Latin-1,
        // while ids and names are plain ASCII.
        auto command = [](const char *id, const char *name, const char *description) {
            return QJsonObject{
                {QStringLiteral("id"), QLatin1String(id)},
                {QStringLiteral("name"), QLatin1String(name)},
                {QStringLiteral("description"), QString::fromUtf8(description)},
                {QStringLiteral("botDisplayName"), QStringLiteral("Corvane")},
                {QStringLiteral("options"),
                 QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("text")},
                                        {QStringLiteral("type"), QStringLiteral("string")},
                                        {QStringLiteral("required"), false}}}}};
        };
        return ok(QJsonArray{
            command("builtin.shrug", "shrug", "Appends ¯\\_(ツ)_/¯ to your message."),
            command("builtin.me", "me", "Sends your text as an action."),
            command("builtin.roll", "roll", "Rolls a die: /roll 20 for a twenty-sided one.")});
    });
}

} // namespace

// Permissions that the default role of a new server starts with. createServer stores them in the
// role's row, so a change here does not alter servers that already exist. The names do not pass
// through permissionSet, so they must be spelled exactly as the permission checks expect.
QSet<QString> defaultMemberPermissions()
{
    const QStringList names{QStringLiteral("CreateInvites"),
                            QStringLiteral("AddReactions"),
                            QStringLiteral("UseExternalEmoji"),
                            QStringLiteral("ViewChannel"),
                            QStringLiteral("SendMessages"),
                            QStringLiteral("ReadMessageHistory"),
                            QStringLiteral("Connect"),
                            QStringLiteral("Speak"),
                            QStringLiteral("Stream")};
    return QSet<QString>(names.begin(), names.end());
}

// Writes a complete starting server: the server row, its default role, a text and a voice channel,
// and the owner's membership. It opens no transaction and publishes no event, so the caller has to
// wrap it, as POST /servers does, to have all or none of it stored.
QString createServer(ApiContext &ctx, const QString &ownerId, const QString &name)
{
    const QString id = ApiContext::newId();
    ctx.db.exec(
        QStringLiteral("INSERT INTO servers (id, name, owner_id, created_at) VALUES (?, ?, ?, ?)"),
        {id, name, ownerId, ctx.now()});
    // The default role sits at position 0 and is marked by is_default. The role endpoints depend
    // on both: new roles are placed from 1 upwards, and the flag keeps this one from being deleted
    // or shifted.
    ctx.db.exec(QStringLiteral("INSERT INTO roles (id, server_id, name, position, permissions, "
                               "is_default) VALUES (?, ?, ?, 0, ?, 1)"),
                {ApiContext::newId(), id, QStringLiteral("@everyone"),
                 permission::store(defaultMemberPermissions())});
    // Both channels are created without a category, so they take 0 and 1 in the top-level
    // numbering that nextPosition continues.
    ctx.db.exec(QStringLiteral("INSERT INTO channels (id, server_id, name, type, position) VALUES "
                               "(?, ?, 'general', 'text', 0)"),
                {ApiContext::newId(), id});
    ctx.db.exec(QStringLiteral("INSERT INTO channels (id, server_id, name, type, position) VALUES "
                               "(?, ?, 'Lounge', 'voice', 1)"),
                {ApiContext::newId(), id});
    // Ownership alone does not make the owner a member. Without this row the server would be
    // missing from their list, which is read through members.
    addMember(ctx, id, ownerId);
    return id;
}

// Adding somebody who is already a member changes nothing: the insert is ignored when the row
// conflicts with an existing one, and the first joined_at is kept. No event is published, so
// announcing the new member is left to the caller.
void addMember(ApiContext &ctx, const QString &serverId, const QString &userId)
{
    ctx.db.exec(
        QStringLiteral(
            "INSERT OR IGNORE INTO members (server_id, user_id, joined_at) VALUES (?, ?, ?)"),
        {serverId, userId, ctx.now()});
}

// Sends a named event to the server's group with only the server id in it. Clients learn which
// part is out of date and fetch it again through the endpoints, where their permissions are
// checked. Call it after the change has been committed.
void publishServerEvent(ApiContext &ctx, const QString &serverId, const QString &target)
{
    ctx.publish({groups::server(serverId)}, target, {{QStringLiteral("serverId"), serverId}});
}

// Single entry point for the endpoints above, whose own register functions are local to this
// source.
void registerServerRoutes(ApiRouter &router)
{
    registerServers(router);
    registerChannels(router);
    registerRoles(router);
    registerMembers(router);
}

} // namespace corvane::service
