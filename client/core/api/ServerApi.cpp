/*
 * Turns calls about one server into HTTP requests. Each method picks a path pattern, lists its
 * path parameters in placeholder order, adds a JSON body or query where one is needed and hands
 * the result to `fetch` or `perform`. `fetch` also takes a parser and yields a typed value, while
 * `perform` yields an `ApiStatus` alone. The helpers at the top settle how missing text becomes
 * JSON null and how permission overwrites are written. The methods share only the client
 * reference, so order is the caller's concern: an upload session has to exist before the call that
 * completes it.
 */
#include "api/ServerApi.h"

#include "api/ApiCall.h"
#include "api/RecordParsers.h"

#include <QJsonArray>
#include <QJsonObject>

namespace corvane::api {

using namespace Qt::StringLiterals;

namespace {

// Sends empty text as null instead of "". Spaces alone do not count as empty, so callers trim
// first: "  " trimmed gives null, while " news " becomes "news".
QJsonValue textOrNull(const QString &text)
{
    // A default QJsonValue is Null, not Undefined. The difference matters because inserting
    // Undefined into a QJsonObject drops the key, whereas Null keeps it in the body.
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// Looks at presence, not content: an absent optional gives null, but an optional that holds "" is
// still sent as "". Swapping this with `textOrNull` would change that case.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// Shared by the channel and the category permission writers, so renaming a key here changes both
// requests. An empty list gives an object whose `overrides` is an empty array, not a body without
// the key.
QJsonObject overridesBody(const QList<PermissionOverwrite> &overrides)
{
    QJsonArray list;
    for (const PermissionOverwrite &overwrite : overrides) {
        // Both target ids appear in every entry, an absent one as null, so the shape is the same
        // for role and user targets. The values are copied as they stand, so the caller pairs
        // `targetType` with the matching id.
        list.append(QJsonObject{
            {u"targetType"_s, overwrite.targetType},
            {u"targetRoleId"_s, optionalText(overwrite.targetRoleId)},
            {u"targetUserId"_s, optionalText(overwrite.targetUserId)},
            {u"allowPermissions"_s, QJsonArray::fromStringList(overwrite.allowPermissions)},
            {u"denyPermissions"_s, QJsonArray::fromStringList(overwrite.denyPermissions)},
        });
    }
    return QJsonObject{{u"overrides"_s, list}};
}

} // namespace

// The read calls name no method and rely on the default of the request type; the writing calls set
// theirs explicitly.
QFuture<ApiResult<QList<Server>>> ServerApi::getAll()
{
    // `records<Server>()` parses the answer as a list, so one reply yields a QList; the
    // single-server calls below use `record<Server>()`, and the two are not interchangeable.
    return fetch(m_client, {.pattern = u"/servers"_s}, records<Server>());
}

QFuture<ApiResult<Server>> ServerApi::getServer(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}"_s, .params = {serverId}}, record<Server>());
}

// The answer is the created server, so the caller gets its id from the result without fetching the
// list again.
QFuture<ApiResult<Server>> ServerApi::create(const QString &name)
{
    // Outer spaces are removed before sending: " Chess club " goes out as "Chess club". A name of
    // spaces alone is sent as "", not as null, because `textOrNull` is not used here.
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/servers"_s,
                  .body = QJsonObject{{u"name"_s, name.trimmed()}}},
                 record<Server>());
}

// Changes the name only; the icon and background have calls of their own below.
QFuture<ApiResult<Server>> ServerApi::update(const QString &serverId, const QString &name)
{
    return fetch(m_client,
                 {.method = "PATCH",
                  .pattern = u"/servers/{}"_s,
                  .params = {serverId},
                  .body = QJsonObject{{u"name"_s, name.trimmed()}}},
                 record<Server>());
}

// First half of an icon change. It describes the file to obtain an upload session and sends no
// file content; `finalizeIconUpload` is the second half.
QFuture<ApiResult<UploadSession>> ServerApi::createIconUploadSession(const QString &serverId,
                                                                     const UploadFile &file)
{
    // `parseUploadSession` is passed by name instead of coming from `record<T>()`, so the result
    // type is spelled out as a template argument.
    return fetch<UploadSession>(m_client,
                                {.method = "POST",
                                 .pattern = u"/servers/{}/icon/upload-session"_s,
                                 .params = {serverId},
                                 .body = toJson(file)},
                                parseUploadSession);
}

// Run this once the file has been uploaded under `objectKey`. The key is sent unchanged, since a
// trimmed or altered key would name another object.
QFuture<ApiResult<Server>> ServerApi::finalizeIconUpload(const QString &serverId,
                                                         const QString &objectKey)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/servers/{}/icon/complete"_s,
                  .params = {serverId},
                  .body = QJsonObject{{u"objectKey"_s, objectKey}}},
                 record<Server>());
}

// Although this is a DELETE, it goes through `fetch`: the reply is the server record after the
// change, which the caller can use to replace its copy.
QFuture<ApiResult<Server>> ServerApi::deleteIcon(const QString &serverId)
{
    return fetch(m_client,
                 {.method = "DELETE", .pattern = u"/servers/{}/icon"_s, .params = {serverId}},
                 record<Server>());
}

// Same two-step flow as the icon, but on the background path. A session from one flow belongs with
// the completing call of the same flow.
QFuture<ApiResult<UploadSession>> ServerApi::createBackgroundUploadSession(const QString &serverId,
                                                                           const UploadFile &file)
{
    return fetch<UploadSession>(m_client,
                                {.method = "POST",
                                 .pattern = u"/servers/{}/background/upload-session"_s,
                                 .params = {serverId},
                                 .body = toJson(file)},
                                parseUploadSession);
}

// Completes the background flow, with the same body shape as `finalizeIconUpload`; only the path
// tells the two apart.
QFuture<ApiResult<Server>> ServerApi::finalizeBackgroundUpload(const QString &serverId,
                                                               const QString &objectKey)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/servers/{}/background/complete"_s,
                  .params = {serverId},
                  .body = QJsonObject{{u"objectKey"_s, objectKey}}},
                 record<Server>());
}

// Parses a server from the reply, as `deleteIcon` does, so a reply without a full server record
// does not count as a successful result.
QFuture<ApiResult<Server>> ServerApi::deleteBackground(const QString &serverId)
{
    return fetch(m_client,
                 {.method = "DELETE", .pattern = u"/servers/{}/background"_s, .params = {serverId}},
                 record<Server>());
}

// Targets the server itself, whereas `leave` uses the same verb on the `membership` path below it.
// Dropping that last segment there would turn leaving into deleting.
QFuture<ApiStatus> ServerApi::deleteServer(const QString &serverId)
{
    return perform(m_client,
                   {.method = "DELETE", .pattern = u"/servers/{}"_s, .params = {serverId}});
}

// No user id is passed: the path means the signed-in user's own membership. Removing someone else
// is `kickMember`, which names the user.
QFuture<ApiStatus> ServerApi::leave(const QString &serverId)
{
    return perform(
        m_client,
        {.method = "DELETE", .pattern = u"/servers/{}/membership"_s, .params = {serverId}});
}

// Channels and categories are separate requests. To build the full tree, a caller needs this list
// and that of `getChannelCategories`.
QFuture<ApiResult<QList<Channel>>> ServerApi::getChannels(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}/channels"_s, .params = {serverId}},
                 records<Channel>());
}

QFuture<ApiResult<QList<ChannelCategory>>> ServerApi::getChannelCategories(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}/channels/categories"_s, .params = {serverId}},
                 records<ChannelCategory>());
}

// `type` is passed through as given, while name and topic are trimmed. A channel outside any
// category is created by leaving `categoryId` unset, which sends null.
QFuture<ApiResult<Channel>> ServerApi::createChannel(const QString &serverId, const QString &name,
                                                     const QString &topic, const QString &type,
                                                     const std::optional<QString> &categoryId)
{
    // With name " general ", topic "  " and no category, the body has name "general", topic null
    // and categoryId null; all four keys are present in every case.
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/servers/{}/channels"_s,
                  .params = {serverId},
                  .body = QJsonObject{{u"name"_s, name.trimmed()},
                                      {u"topic"_s, textOrNull(topic.trimmed())},
                                      {u"type"_s, type},
                                      {u"categoryId"_s, optionalText(categoryId)}}},
                 record<Channel>());
}

// Name and topic travel together, so a caller changing one must pass the current value of the
// other. An empty topic is sent as null, not left out. Type and category are not part of this
// call; `reorderChannelLayout` carries the category.
QFuture<ApiResult<Channel>> ServerApi::updateChannel(const QString &serverId,
                                                     const QString &channelId, const QString &name,
                                                     const QString &topic)
{
    return fetch(m_client,
                 {.method = "PATCH",
                  .pattern = u"/servers/{}/channels/{}"_s,
                  .params = {serverId, channelId},
                  .body = QJsonObject{{u"name"_s, name.trimmed()},
                                      {u"topic"_s, textOrNull(topic.trimmed())}}},
                 record<Channel>());
}

// Parameter order matters: the first `{}` takes the server id and the second the channel id. Both
// are QString, so a swap would still compile.
QFuture<ApiStatus> ServerApi::deleteChannel(const QString &serverId, const QString &channelId)
{
    return perform(m_client, {.method = "DELETE",
                              .pattern = u"/servers/{}/channels/{}"_s,
                              .params = {serverId, channelId}});
}

// Categories live below the `channels` path, so "categories" stands where the channel calls put a
// channel id.
QFuture<ApiResult<ChannelCategory>> ServerApi::createCategory(const QString &serverId,
                                                              const QString &name)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/servers/{}/channels/categories"_s,
                  .params = {serverId},
                  .body = QJsonObject{{u"name"_s, name.trimmed()}}},
                 record<ChannelCategory>());
}

// Yields the updated category, parsed by the same record parser as the one from `createCategory`.
QFuture<ApiResult<ChannelCategory>>
ServerApi::updateCategory(const QString &serverId, const QString &categoryId, const QString &name)
{
    return fetch(m_client,
                 {.method = "PATCH",
                  .pattern = u"/servers/{}/channels/categories/{}"_s,
                  .params = {serverId, categoryId},
                  .body = QJsonObject{{u"name"_s, name}}},
                 record<ChannelCategory>());
}

QFuture<ApiStatus> ServerApi::deleteCategory(const QString &serverId, const QString &categoryId)
{
    return perform(m_client, {.method = "DELETE",
                              .pattern = u"/servers/{}/channels/categories/{}"_s,
                              .params = {serverId, categoryId}});
}

// Sends categories and channels in one request, so a drag that touches both is described by a
// single body instead of a series of partial updates.
QFuture<ApiStatus> ServerApi::reorderChannelLayout(const QString &serverId,
                                                   const QList<LayoutCategory> &categories,
                                                   const QList<LayoutChannel> &channels)
{
    // Positions come from the `position` fields, not from the place in the list. Reordering the
    // input without renumbering it leaves every position value the same.
    QJsonArray categoryList;
    for (const LayoutCategory &category : categories) {
        categoryList.append(
            QJsonObject{{u"id"_s, category.id}, {u"position"_s, category.position}});
    }
    // A channel with no category keeps its `categoryId` key with null: id "c7" at position 2
    // becomes id "c7", categoryId null, position 2.
    QJsonArray channelList;
    for (const LayoutChannel &channel : channels) {
        channelList.append(QJsonObject{{u"id"_s, channel.id},
                                       {u"categoryId"_s, optionalText(channel.categoryId)},
                                       {u"position"_s, channel.position}});
    }
    // Both arrays are sent even when empty, so the body always has the same two keys.
    return perform(m_client, {.method = "PUT",
                              .pattern = u"/servers/{}/channels/layout"_s,
                              .params = {serverId},
                              .body = QJsonObject{{u"categories"_s, categoryList},
                                                  {u"channels"_s, channelList}}});
}

// Asks for the member list with no cursor or limit; `getMemberDirectoryPage` is the paged way to
// read members.
QFuture<ApiResult<QList<ServerMember>>> ServerApi::getMembers(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}/members"_s, .params = {serverId}},
                 records<ServerMember>());
}

// Reads one page. The first call leaves `cursor` unset, and later calls pass the cursor that
// belongs to the page they want. The limit is sent as given, without clamping.
QFuture<ApiResult<MemberDirectoryPage>>
ServerApi::getMemberDirectoryPage(const QString &serverId, const std::optional<QString> &cursor,
                                  int limit)
{
    QUrlQuery query;
    addQueryItem(query, u"limit"_s, QString::number(limit));
    // Tests whether a cursor is set, not whether it has text. With limit 120 and no cursor the
    // query holds the limit alone; a set but empty cursor is still added.
    if (cursor) {
        addQueryItem(query, u"cursor"_s, *cursor);
    }
    return fetch(
        m_client,
        {.pattern = u"/servers/{}/members/directory"_s, .params = {serverId}, .query = query},
        record<MemberDirectoryPage>());
}

// Covers the channels of the server in one list, which spares the caller a request per channel.
QFuture<ApiResult<QList<ChannelReadState>>> ServerApi::getChannelReadStates(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}/read-states"_s, .params = {serverId}},
                 records<ChannelReadState>());
}

QFuture<ApiResult<QList<Role>>> ServerApi::getRoles(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}/roles"_s, .params = {serverId}},
                 records<Role>());
}

QFuture<ApiResult<QList<SlashCommand>>> ServerApi::getCommands(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}/commands"_s, .params = {serverId}},
                 records<SlashCommand>());
}

QFuture<ApiResult<QList<CustomEmoji>>> ServerApi::getEmojis(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}/emojis"_s, .params = {serverId}},
                 records<CustomEmoji>());
}

// Opens the upload for a new emoji. `createEmoji` later needs both the object key and this same
// `file`.
QFuture<ApiResult<UploadSession>> ServerApi::createEmojiUploadSession(const QString &serverId,
                                                                      const UploadFile &file)
{
    return fetch<UploadSession>(m_client,
                                {.method = "POST",
                                 .pattern = u"/servers/{}/emojis/upload-session"_s,
                                 .params = {serverId},
                                 .body = toJson(file)},
                                parseUploadSession);
}

// Final step of adding an emoji: it ties a name to an object already uploaded. Only the status
// comes back, so a caller that needs the new record reads `getEmojis` again.
QFuture<ApiStatus> ServerApi::createEmoji(const QString &serverId, const QString &name,
                                          const QString &objectKey, const UploadFile &file)
{
    // Either sign is enough, and case is ignored: "wave.GIF" with an empty content type counts as
    // animated, and so does "wave" with type "image/gif". The type must match as a whole, and the
    // file content is not examined, so a single-frame GIF is also marked animated.
    const bool isAnimated = file.contentType.compare(u"image/gif"_s, Qt::CaseInsensitive) == 0 ||
                            file.fileName.endsWith(u".gif"_s, Qt::CaseInsensitive);
    return perform(m_client, {.method = "POST",
                              .pattern = u"/servers/{}/emojis"_s,
                              .params = {serverId},
                              .body = QJsonObject{{u"name"_s, name},
                                                  {u"objectKey"_s, objectKey},
                                                  {u"isAnimated"_s, isAnimated}}});
}

// Renames only. The image and the animated flag are not in the body, so a new image means creating
// a new emoji.
QFuture<ApiStatus> ServerApi::updateEmoji(const QString &serverId, const QString &emojiId,
                                          const QString &name)
{
    return perform(m_client, {.method = "PATCH",
                              .pattern = u"/servers/{}/emojis/{}"_s,
                              .params = {serverId, emojiId},
                              .body = QJsonObject{{u"name"_s, name.trimmed()}}});
}

QFuture<ApiStatus> ServerApi::deleteEmoji(const QString &serverId, const QString &emojiId)
{
    return perform(
        m_client,
        {.method = "DELETE", .pattern = u"/servers/{}/emojis/{}"_s, .params = {serverId, emojiId}});
}

// Takes no name or settings from the caller; the new role comes back in the result, and
// `updateRole` then fills it in by its id.
QFuture<ApiResult<Role>> ServerApi::createRole(const QString &serverId)
{
    // The empty object is passed explicitly, so the request has a body with no fields instead of
    // leaving the body unset.
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/servers/{}/roles"_s,
                  .params = {serverId},
                  .body = QJsonObject()},
                 record<Role>());
}

// Sends the whole editable state of the role, not a difference. Start from the role's current
// values and change what is needed; a field left at its default is sent as that default.
QFuture<ApiResult<Role>> ServerApi::updateRole(const QString &serverId, const QString &roleId,
                                               const RoleUpdate &role)
{
    // For a default `RoleUpdate`, the body is name "", colorHex null, an empty permissions array
    // and both flags false.
    return fetch(
        m_client,
        {.method = "PATCH",
         .pattern = u"/servers/{}/roles/{}"_s,
         .params = {serverId, roleId},
         .body = QJsonObject{{u"name"_s, role.name},
                             {u"colorHex"_s, optionalText(role.colorHex)},
                             {u"permissions"_s, QJsonArray::fromStringList(role.permissions)},
                             {u"displaySeparately"_s, role.displaySeparately},
                             {u"mentionable"_s, role.mentionable}}},
        record<Role>());
}

QFuture<ApiStatus> ServerApi::deleteRole(const QString &serverId, const QString &roleId)
{
    return perform(
        m_client,
        {.method = "DELETE", .pattern = u"/servers/{}/roles/{}"_s, .params = {serverId, roleId}});
}

// The order of `roleIds` is itself the message: there are no position numbers, unlike in
// `reorderChannelLayout`. Sorting or deduplicating the list on the way would change the request.
QFuture<ApiStatus> ServerApi::reorderRoles(const QString &serverId, const QStringList &roleIds)
{
    return perform(m_client,
                   {.method = "PUT",
                    .pattern = u"/servers/{}/roles/order"_s,
                    .params = {serverId},
                    .body = QJsonObject{{u"roleIds"_s, QJsonArray::fromStringList(roleIds)}}});
}

// The body is the list of roles the member should have, with nothing to mark an addition or
// removal. To add one role, pass the present ids plus the new one; an empty list sends an empty
// array.
QFuture<ApiStatus> ServerApi::updateMemberRoles(const QString &serverId, const QString &userId,
                                                const QStringList &roleIds)
{
    return perform(m_client,
                   {.method = "PUT",
                    .pattern = u"/servers/{}/members/{}/roles"_s,
                    .params = {serverId, userId},
                    .body = QJsonObject{{u"roleIds"_s, QJsonArray::fromStringList(roleIds)}}});
}

// One call serves both directions through the flag, while timeouts and bans are lifted by a
// separate DELETE.
QFuture<ApiStatus> ServerApi::updateMemberMute(const QString &serverId, const QString &userId,
                                               bool isMuted)
{
    return perform(m_client, {.method = "PUT",
                              .pattern = u"/servers/{}/members/{}/mute"_s,
                              .params = {serverId, userId},
                              .body = QJsonObject{{u"isMuted"_s, isMuted}}});
}

// Duration and end time are independent optionals, each sent as null when unset. This method does
// not choose between them or work out one from the other.
QFuture<ApiStatus> ServerApi::applyMemberTimeout(const QString &serverId, const QString &userId,
                                                 const MemberTimeout &timeout)
{
    // The test is for presence, so a duration of 0 is sent as 0 and not as null. The conditional
    // is written out because `optionalText` takes text only. A reason of spaces alone is trimmed
    // and becomes null.
    return perform(m_client, {.method = "PUT",
                              .pattern = u"/servers/{}/members/{}/timeout"_s,
                              .params = {serverId, userId},
                              .body = QJsonObject{
                                  {u"durationMinutes"_s, timeout.durationMinutes
                                                             ? QJsonValue(*timeout.durationMinutes)
                                                             : QJsonValue()},
                                  {u"untilUtc"_s, optionalText(timeout.untilUtc)},
                                  {u"reason"_s, textOrNull(timeout.reason.trimmed())}}});
}

// Same path as `applyMemberTimeout`; the verb alone decides whether a timeout is set or lifted.
QFuture<ApiStatus> ServerApi::clearMemberTimeout(const QString &serverId, const QString &userId)
{
    return perform(m_client, {.method = "DELETE",
                              .pattern = u"/servers/{}/members/{}/timeout"_s,
                              .params = {serverId, userId}});
}

// `isActive` is fixed to true here; lifting a ban goes through `clearMemberBan`, not through this
// body with false. A blank reason becomes null.
QFuture<ApiStatus> ServerApi::applyMemberBan(const QString &serverId, const QString &userId,
                                             const QString &reason)
{
    return perform(m_client, {.method = "PUT",
                              .pattern = u"/servers/{}/members/{}/ban"_s,
                              .params = {serverId, userId},
                              .body = QJsonObject{{u"reason"_s, textOrNull(reason.trimmed())},
                                                  {u"isActive"_s, true}}});
}

QFuture<ApiStatus> ServerApi::clearMemberBan(const QString &serverId, const QString &userId)
{
    return perform(m_client, {.method = "DELETE",
                              .pattern = u"/servers/{}/members/{}/ban"_s,
                              .params = {serverId, userId}});
}

// `channelId` is a plain string sent as it is, so this call has no null form for taking a member
// out of voice.
QFuture<ApiStatus> ServerApi::moveMemberVoiceChannel(const QString &serverId, const QString &userId,
                                                     const QString &channelId)
{
    return perform(m_client, {.method = "PUT",
                              .pattern = u"/servers/{}/members/{}/voice-channel"_s,
                              .params = {serverId, userId},
                              .body = QJsonObject{{u"channelId"_s, channelId}}});
}

// Ends at the member itself, with no further segment. The DELETE calls for timeout and ban extend
// this same path, so losing their last segment would kick the member instead.
QFuture<ApiStatus> ServerApi::kickMember(const QString &serverId, const QString &userId)
{
    return perform(
        m_client,
        {.method = "DELETE", .pattern = u"/servers/{}/members/{}"_s, .params = {serverId, userId}});
}

// Yields the raw array instead of typed records, so the reader of each entry has to cope with
// absent or oddly typed fields itself.
QFuture<ApiResult<QJsonArray>> ServerApi::getBans(const QString &serverId)
{
    return fetch<QJsonArray>(m_client, {.pattern = u"/servers/{}/bans"_s, .params = {serverId}},
                             anyList);
}

QFuture<ApiResult<QJsonArray>> ServerApi::getModerationLogs(const QString &serverId)
{
    return fetch<QJsonArray>(
        m_client, {.pattern = u"/servers/{}/moderation/logs"_s, .params = {serverId}}, anyList);
}

// Yields the overwrites in the same record type that `replaceChannelPermissions` accepts, so a
// caller can read the list, edit it and send it back.
QFuture<ApiResult<QList<PermissionOverwrite>>>
ServerApi::getChannelPermissions(const QString &serverId, const QString &channelId)
{
    return fetch(
        m_client,
        {.pattern = u"/servers/{}/channels/{}/permissions"_s, .params = {serverId, channelId}},
        records<PermissionOverwrite>());
}

// Takes the full list, not just the changed entries: an overwrite left out of `overrides` is
// absent from the body. Read the current list first when changing a single entry.
QFuture<ApiStatus> ServerApi::replaceChannelPermissions(const QString &serverId,
                                                        const QString &channelId,
                                                        const QList<PermissionOverwrite> &overrides)
{
    return perform(m_client, {.method = "PUT",
                              .pattern = u"/servers/{}/channels/{}/permissions"_s,
                              .params = {serverId, channelId},
                              .body = overridesBody(overrides)});
}

// Category permissions sit under `categories` directly, not under `channels/categories` as the
// other category calls do.
QFuture<ApiResult<QList<PermissionOverwrite>>>
ServerApi::getCategoryPermissions(const QString &serverId, const QString &categoryId)
{
    return fetch(
        m_client,
        {.pattern = u"/servers/{}/categories/{}/permissions"_s, .params = {serverId, categoryId}},
        records<PermissionOverwrite>());
}

QFuture<ApiStatus>
ServerApi::replaceCategoryPermissions(const QString &serverId, const QString &categoryId,
                                      const QList<PermissionOverwrite> &overrides)
{
    return perform(m_client, {.method = "PUT",
                              .pattern = u"/servers/{}/categories/{}/permissions"_s,
                              .params = {serverId, categoryId},
                              .body = overridesBody(overrides)});
}

// Affects the signed-in user's own membership, as `leave` does, so no user id is needed. The
// setting is read back from the reply.
QFuture<ApiResult<MentionPreference>> ServerApi::updateOwnMentionPreference(const QString &serverId,
                                                                            bool mentionsEnabled)
{
    return fetch<MentionPreference>(m_client,
                                    {.method = "PUT",
                                     .pattern = u"/servers/{}/membership/mentions"_s,
                                     .params = {serverId},
                                     .body = QJsonObject{{u"mentionsEnabled"_s, mentionsEnabled}}},
                                    parseMentionPreference);
}

QFuture<ApiResult<QList<VoiceChannelState>>> ServerApi::getVoiceState(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}/voice-state"_s, .params = {serverId}},
                 records<VoiceChannelState>());
}

// Offers two kinds of invite only: one without an expiry and one that lasts 24 hours.
QFuture<ApiResult<Invite>> ServerApi::createInvite(const QString &serverId, bool isUnlimited)
{
    // True gives expiresInHours null with isUnlimited true; false gives 24 with isUnlimited false.
    // Both keys derive from the one flag, so they cannot contradict each other.
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/servers/{}/invites"_s,
                  .params = {serverId},
                  .body = QJsonObject{{u"expiresInHours"_s, isUnlimited ? QJsonValue() : 24},
                                      {u"isUnlimited"_s, isUnlimited}}},
                 record<Invite>());
}

QFuture<ApiResult<QList<Invite>>> ServerApi::getInvites(const QString &serverId)
{
    return fetch(m_client, {.pattern = u"/servers/{}/invites"_s, .params = {serverId}},
                 records<Invite>());
}

// Takes the invite's id, which is not the code that `InviteApi` takes from a link.
QFuture<ApiStatus> ServerApi::deleteInvite(const QString &serverId, const QString &inviteId)
{
    return perform(m_client, {.method = "DELETE",
                              .pattern = u"/servers/{}/invites/{}"_s,
                              .params = {serverId, inviteId}});
}

// Invites one user by id; the answer has its own type and parser, since it is not an `Invite`
// record.
QFuture<ApiResult<DirectInviteAnswer>> ServerApi::sendDirectInvite(const QString &serverId,
                                                                   const QString &targetUserId)
{
    return fetch<DirectInviteAnswer>(m_client,
                                     {.method = "POST",
                                      .pattern = u"/servers/{}/invites/direct-messages"_s,
                                      .params = {serverId},
                                      .body = QJsonObject{{u"targetUserId"_s, targetUserId}}},
                                     parseDirectInviteAnswer);
}

} // namespace corvane::api
