#pragma once

#include "api/ApiResult.h"
#include "api/WireRecords.h"
#include "records/PageRecords.h"
#include "records/ServerRecords.h"
#include "records/UserRecords.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::api {

// inviteApi: an invite code as found in a link; it goes into the path as one segment only.
class InviteApi
{
public:
    explicit InviteApi(ApiClient &client)
        : m_client(client)
    {}

    QFuture<ApiResult<InvitePreview>> get(const QString &code);
    // Fails with ApiError code "invites.already_member" when the user is a member already.
    QFuture<ApiResult<Server>> join(const QString &code);

private:
    ApiClient &m_client;
};

// userApi: the signed-in user's own account, plus other users' profiles and notes.
class UserApi
{
public:
    explicit UserApi(ApiClient &client)
        : m_client(client)
    {}

    QFuture<ApiResult<User>> getMe();
    // `updateMe` sends exactly one of these fields at a time.
    QFuture<ApiResult<User>> updateStatus(const QString &status);
    QFuture<ApiResult<User>> updateDisplayName(const QString &displayName);
    QFuture<ApiResult<User>> updateAllowDirectMessagesFromNonFriends(bool allow);
    QFuture<ApiResult<UploadSession>> createAvatarUploadSession(const UploadFile &file);
    QFuture<ApiResult<User>> finalizeAvatarUpload(const QString &objectKey);
    QFuture<ApiResult<User>> deleteAvatar();
    QFuture<ApiResult<QList<CustomEmoji>>> getEmojis();
    // The summary is read field by field by the profile views.
    QFuture<ApiResult<QJsonObject>> getProfileSummary(const QString &userId);
    QFuture<ApiResult<std::optional<QString>>> getNote(const QString &userId);
    QFuture<ApiResult<std::optional<QString>>> saveNote(const QString &userId,
                                                        const QString &content);

private:
    QFuture<ApiResult<User>> updateMe(const QJsonObject &body);

    ApiClient &m_client;
};

// friendsApi
class FriendsApi
{
public:
    explicit FriendsApi(ApiClient &client)
        : m_client(client)
    {}

    QFuture<ApiResult<FriendsOverview>> getOverview();
    QFuture<ApiResult<QList<UserSearchResult>>> search(const QString &query);
    QFuture<ApiStatus> sendRequest(const QString &targetUserId);
    QFuture<ApiStatus> acceptRequest(const QString &friendshipId);
    QFuture<ApiStatus> rejectRequest(const QString &friendshipId);
    QFuture<ApiStatus> cancelRequest(const QString &friendshipId);
    QFuture<ApiStatus> removeFriend(const QString &userId);
    QFuture<ApiStatus> blockUser(const QString &targetUserId);
    QFuture<ApiStatus> unblockUser(const QString &userId);

private:
    ApiClient &m_client;
};

} // namespace corvane::api
