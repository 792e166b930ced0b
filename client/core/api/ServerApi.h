/*
 * Declares the calls that read and change servers, along with small input structs for requests
 * that need several values. Results arrive through a QFuture: `ApiResult` where the reply carries
 * data, `ApiStatus` where only success or failure matters. The class holds nothing but a client
 * reference and caches no records, so after a status-only change the caller updates its own copy
 * or reads again. Icons, backgrounds and emoji follow a fixed order: create an upload session,
 * upload the file, then make the completing call with the object key.
 */
#pragma once

#include "api/ApiResult.h"
#include "api/CatalogueRecords.h"
#include "api/WireRecords.h"
#include "records/PageRecords.h"
#include "records/ServerRecords.h"
#include "records/VoiceRecords.h"

#include <QFuture>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::api {

// One category's place in the layout passed to `reorderChannelLayout`. The name is not part of it;
// `updateCategory` changes that.
struct LayoutCategory
{
    QString id = {};
    // Sent as it stands, so the caller numbers the entries; two left at the default would both go
    // out as 0.
    int position = 0;
};

// One channel's place in the layout. Since it carries the category too, the same request can move
// a channel between categories and set its position.
struct LayoutChannel
{
    QString id = {};
    // Unset means the channel is in no category and is sent as null. An empty string is not the
    // same, as it would be sent as "".
    std::optional<QString> categoryId = {};
    int position = 0;
};

// Complete input for `updateRole`. Every field is sent, so a default value here is a real value
// and does not mean "leave unchanged".
struct RoleUpdate
{
    QString name = {};
    // Unset is sent as null; to keep a role's present colour, copy it in.
    std::optional<QString> colorHex = {};
    // The full permission list for the role; when empty, it is sent as an empty array.
    QStringList permissions = {};
    bool displaySeparately = false;
    bool mentionable = false;
};

// Input for `applyMemberTimeout`. The two ways to state the length are both optional, and an unset
// one is sent as null. A timeout is lifted with `clearMemberTimeout`, not with an empty value of
// this type.
struct MemberTimeout
{
    // Zero is a set value and is sent as 0; only an unset optional becomes null.
    std::optional<int> durationMinutes = {};
    // Passed on as text without parsing or conversion, so the caller supplies it already formatted
    // and in UTC.
    std::optional<QString> untilUtc = {};
    QString reason = {}; // trimmed; none when empty
};

// serverApi: one server's settings, channels, roles, members, moderation, emoji and invites.
class ServerApi
{
public:
    // Keeps a reference and takes no ownership, so the client must outlive this object.
    explicit ServerApi(ApiClient &client)
        : m_client(client)
    {}

    QFuture<ApiResult<QList<Server>>> getAll();
    QFuture<ApiResult<Server>> getServer(const QString &serverId);
    QFuture<ApiResult<Server>> create(const QString &name);
    QFuture<ApiResult<Server>> update(const QString &serverId, const QString &name);
    QFuture<ApiResult<UploadSession>> createIconUploadSession(const QString &serverId,
                                                              const UploadFile &file);
    // `objectKey` is that of the file uploaded for this server's icon session. The result is the
    // server record after the change.
    QFuture<ApiResult<Server>> finalizeIconUpload(const QString &serverId,
                                                  const QString &objectKey);
    QFuture<ApiResult<Server>> deleteIcon(const QString &serverId);
    QFuture<ApiResult<UploadSession>> createBackgroundUploadSession(const QString &serverId,
                                                                    const UploadFile &file);
    QFuture<ApiResult<Server>> finalizeBackgroundUpload(const QString &serverId,
                                                        const QString &objectKey);
    QFuture<ApiResult<Server>> deleteBackground(const QString &serverId);
    // `delete` in the catalogue; the name is a C++ keyword.
    QFuture<ApiStatus> deleteServer(const QString &serverId);
    QFuture<ApiStatus> leave(const QString &serverId);

    QFuture<ApiResult<QList<Channel>>> getChannels(const QString &serverId);
    QFuture<ApiResult<QList<ChannelCategory>>> getChannelCategories(const QString &serverId);
    // `topic` may be empty and `categoryId` unset; both are then sent as null. `type` has no
    // default and must be given.
    QFuture<ApiResult<Channel>> createChannel(const QString &serverId, const QString &name,
                                              const QString &topic, const QString &type,
                                              const std::optional<QString> &categoryId);
    // Pass both name and topic on each call, even if only one has changed.
    QFuture<ApiResult<Channel>> updateChannel(const QString &serverId, const QString &channelId,
                                              const QString &name, const QString &topic);
    QFuture<ApiStatus> deleteChannel(const QString &serverId, const QString &channelId);
    QFuture<ApiResult<ChannelCategory>> createCategory(const QString &serverId,
                                                       const QString &name);
    QFuture<ApiResult<ChannelCategory>>
    updateCategory(const QString &serverId, const QString &categoryId, const QString &name);
    QFuture<ApiStatus> deleteCategory(const QString &serverId, const QString &categoryId);
    // Either list may be empty. Positions are read from the entries, not from their order in the
    // lists.
    QFuture<ApiStatus> reorderChannelLayout(const QString &serverId,
                                            const QList<LayoutCategory> &categories,
                                            const QList<LayoutChannel> &channels);

    QFuture<ApiResult<QList<ServerMember>>> getMembers(const QString &serverId);
    // The defaults ask for the first page with a limit of 120. Keep `limit` the same when
    // following cursors, so that page sizes stay even.
    QFuture<ApiResult<MemberDirectoryPage>>
    getMemberDirectoryPage(const QString &serverId, const std::optional<QString> &cursor = {},
                           int limit = 120);
    QFuture<ApiResult<QList<ChannelReadState>>> getChannelReadStates(const QString &serverId);
    QFuture<ApiResult<QList<Role>>> getRoles(const QString &serverId);
    QFuture<ApiResult<QList<SlashCommand>>> getCommands(const QString &serverId);

    QFuture<ApiResult<QList<CustomEmoji>>> getEmojis(const QString &serverId);
    QFuture<ApiResult<UploadSession>> createEmojiUploadSession(const QString &serverId,
                                                               const UploadFile &file);
    // `isAnimated` is derived from the uploaded file: a GIF by type or by name.
    QFuture<ApiStatus> createEmoji(const QString &serverId, const QString &name,
                                   const QString &objectKey, const UploadFile &file);
    QFuture<ApiStatus> updateEmoji(const QString &serverId, const QString &emojiId,
                                   const QString &name);
    QFuture<ApiStatus> deleteEmoji(const QString &serverId, const QString &emojiId);

    QFuture<ApiResult<Role>> createRole(const QString &serverId);
    // Build `role` from the existing role before editing it; a partly filled struct would send
    // blanks for the rest.
    QFuture<ApiResult<Role>> updateRole(const QString &serverId, const QString &roleId,
                                        const RoleUpdate &role);
    QFuture<ApiStatus> deleteRole(const QString &serverId, const QString &roleId);
    QFuture<ApiStatus> reorderRoles(const QString &serverId, const QStringList &roleIds);

    // `roleIds` is the whole set for the member, not the roles to add.
    QFuture<ApiStatus> updateMemberRoles(const QString &serverId, const QString &userId,
                                         const QStringList &roleIds);
    QFuture<ApiStatus> updateMemberMute(const QString &serverId, const QString &userId,
                                        bool isMuted);
    QFuture<ApiStatus> applyMemberTimeout(const QString &serverId, const QString &userId,
                                          const MemberTimeout &timeout);
    QFuture<ApiStatus> clearMemberTimeout(const QString &serverId, const QString &userId);
    // `reason` may be empty; it is trimmed and then sent as null if nothing remains.
    QFuture<ApiStatus> applyMemberBan(const QString &serverId, const QString &userId,
                                      const QString &reason);
    QFuture<ApiStatus> clearMemberBan(const QString &serverId, const QString &userId);
    QFuture<ApiStatus> moveMemberVoiceChannel(const QString &serverId, const QString &userId,
                                              const QString &channelId);
    QFuture<ApiStatus> kickMember(const QString &serverId, const QString &userId);
    // Bans and log entries are read field by field by the moderation views.
    QFuture<ApiResult<QJsonArray>> getBans(const QString &serverId);
    QFuture<ApiResult<QJsonArray>> getModerationLogs(const QString &serverId);

    QFuture<ApiResult<QList<PermissionOverwrite>>> getChannelPermissions(const QString &serverId,
                                                                         const QString &channelId);
    // Pass the edited result of `getChannelPermissions`, including the entries that stay the same.
    QFuture<ApiStatus> replaceChannelPermissions(const QString &serverId, const QString &channelId,
                                                 const QList<PermissionOverwrite> &overrides);
    QFuture<ApiResult<QList<PermissionOverwrite>>>
    getCategoryPermissions(const QString &serverId, const QString &categoryId);
    QFuture<ApiStatus> replaceCategoryPermissions(const QString &serverId,
                                                  const QString &categoryId,
                                                  const QList<PermissionOverwrite> &overrides);
    QFuture<ApiResult<MentionPreference>> updateOwnMentionPreference(const QString &serverId,
                                                                     bool mentionsEnabled);
    QFuture<ApiResult<QList<VoiceChannelState>>> getVoiceState(const QString &serverId);

    // False asks for an invite that expires after 24 hours, true for one without expiry; no other
    // duration can be chosen.
    QFuture<ApiResult<Invite>> createInvite(const QString &serverId, bool isUnlimited);
    QFuture<ApiResult<QList<Invite>>> getInvites(const QString &serverId);
    QFuture<ApiStatus> deleteInvite(const QString &serverId, const QString &inviteId);
    QFuture<ApiResult<DirectInviteAnswer>> sendDirectInvite(const QString &serverId,
                                                            const QString &targetUserId);

private:
    // A reference member also means that a `ServerApi` cannot be assigned to another, so it stays
    // bound to one client for life.
    ApiClient &m_client;
};

} // namespace corvane::api
