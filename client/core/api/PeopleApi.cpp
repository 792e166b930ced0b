/*
 * Maps invite, user and friend operations onto HTTP requests. A call describes its request by
 * method, path pattern, parameters and body, then hands it to fetch with a parser when the answer
 * carries data, or to perform when the outcome alone matters. Values for the {} places travel
 * separately in params instead of being joined into the path here. Nothing is cached between
 * calls, so callers take the new state from the returned record where there is one.
 */
#include "api/PeopleApi.h"

#include "api/ApiCall.h"
#include "api/RecordParsers.h"
#include "records/JsonReader.h"

namespace corvane::api {

using namespace Qt::StringLiterals;

namespace {

// The two optionals mean different things: the outer one says whether the answer could be parsed,
// the inner one whether there is a note. Flattening them would make a null note look like a
// malformed answer.
std::optional<std::optional<QString>> parseNote(const QJsonValue &value, QString &problem)
{
    json::ObjectReader json(value, "note");
    std::optional<QString> content = json.nullableText("content");
    return json.finish(std::move(content), &problem);
}

} // namespace

QFuture<ApiResult<InvitePreview>> InviteApi::get(const QString &code)
{
    return fetch<InvitePreview>(m_client, {.pattern = u"/invites/{}"_s, .params = {code}},
                                parseInvitePreview);
}

QFuture<ApiResult<Server>> InviteApi::join(const QString &code)
{
    // Joining sends no body; the code in the path is the whole request, and the answer is the
    // server record.
    return fetch(m_client, {.method = "POST", .pattern = u"/invites/{}/join"_s, .params = {code}},
                 record<Server>());
}

QFuture<ApiResult<User>> UserApi::getMe()
{
    return fetch(m_client, {.pattern = u"/users/me"_s}, record<User>());
}

// Sends the members given and no others, so the setters below can change one field without knowing
// the rest of the profile.
QFuture<ApiResult<User>> UserApi::updateMe(const QJsonObject &body)
{
    return fetch(m_client, {.method = "PATCH", .pattern = u"/users/me"_s, .body = body},
                 record<User>());
}

QFuture<ApiResult<User>> UserApi::updateStatus(const QString &status)
{
    return updateMe({{u"status"_s, status}});
}

QFuture<ApiResult<User>> UserApi::updateDisplayName(const QString &displayName)
{
    // " Ana " is sent as "Ana". A blank name is not stopped here; it goes out as empty text.
    return updateMe({{u"displayName"_s, displayName.trimmed()}});
}

QFuture<ApiResult<User>> UserApi::updateAllowDirectMessagesFromNonFriends(bool allow)
{
    return updateMe({{u"allowDirectMessagesFromNonFriends"_s, allow}});
}

// First step of an avatar change. This call sends the description of the file, not its content;
// after the upload, finalizeAvatarUpload completes the change.
QFuture<ApiResult<UploadSession>> UserApi::createAvatarUploadSession(const UploadFile &file)
{
    return fetch<UploadSession>(
        m_client,
        {.method = "POST", .pattern = u"/users/me/avatar/upload-session"_s, .body = toJson(file)},
        parseUploadSession);
}

// Last step: `objectKey` tells the service which uploaded object becomes the avatar, so the call
// belongs after the upload.
QFuture<ApiResult<User>> UserApi::finalizeAvatarUpload(const QString &objectKey)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/users/me/avatar/complete"_s,
                  .body = QJsonObject{{u"objectKey"_s, objectKey}}},
                 record<User>());
}

QFuture<ApiResult<User>> UserApi::deleteAvatar()
{
    // Answers with the user record although it is a DELETE, so the caller can refresh its copy
    // without calling getMe.
    return fetch(m_client, {.method = "DELETE", .pattern = u"/users/me/avatar"_s}, record<User>());
}

QFuture<ApiResult<QList<CustomEmoji>>> UserApi::getEmojis()
{
    return fetch(m_client, {.pattern = u"/users/me/emojis"_s}, records<CustomEmoji>());
}

// The summary stays a plain JSON object, which leaves checking its members to the caller.
QFuture<ApiResult<QJsonObject>> UserApi::getProfileSummary(const QString &userId)
{
    return fetch<QJsonObject>(m_client, {.pattern = u"/users/{}/profile"_s, .params = {userId}},
                              anyObject);
}

QFuture<ApiResult<std::optional<QString>>> UserApi::getNote(const QString &userId)
{
    return fetch<std::optional<QString>>(
        m_client, {.pattern = u"/users/{}/note"_s, .params = {userId}}, parseNote);
}

// Blank content is sent as empty text, where reportBody would send null. The answer goes through
// the same parser as getNote, so callers get the note as the service returned it rather than an
// echo of the argument.
QFuture<ApiResult<std::optional<QString>>> UserApi::saveNote(const QString &userId,
                                                             const QString &content)
{
    return fetch<std::optional<QString>>(m_client,
                                         {.method = "PUT",
                                          .pattern = u"/users/{}/note"_s,
                                          .params = {userId},
                                          .body = QJsonObject{{u"content"_s, content.trimmed()}}},
                                         parseNote);
}

QFuture<ApiResult<FriendsOverview>> FriendsApi::getOverview()
{
    return fetch(m_client, {.pattern = u"/friends"_s}, record<FriendsOverview>());
}

// The text is sent as typed, without trimming; callers that want to skip blank searches do so
// before the call.
QFuture<ApiResult<QList<UserSearchResult>>> FriendsApi::search(const QString &query)
{
    QUrlQuery urlQuery;
    addQueryItem(urlQuery, u"q"_s, query);
    return fetch(m_client, {.pattern = u"/friends/search"_s, .query = urlQuery},
                 records<UserSearchResult>());
}

// Takes a user id, while accepting, rejecting and cancelling take the id of the friendship.
QFuture<ApiStatus> FriendsApi::sendRequest(const QString &targetUserId)
{
    return perform(m_client, {.method = "POST",
                              .pattern = u"/friends/requests"_s,
                              .body = QJsonObject{{u"targetUserId"_s, targetUserId}}});
}

QFuture<ApiStatus> FriendsApi::acceptRequest(const QString &friendshipId)
{
    return perform(
        m_client,
        {.method = "POST", .pattern = u"/friends/requests/{}/accept"_s, .params = {friendshipId}});
}

QFuture<ApiStatus> FriendsApi::rejectRequest(const QString &friendshipId)
{
    return perform(
        m_client,
        {.method = "POST", .pattern = u"/friends/requests/{}/reject"_s, .params = {friendshipId}});
}

// Cancelling deletes the request itself, where rejecting posts to a sub-path of it.
QFuture<ApiStatus> FriendsApi::cancelRequest(const QString &friendshipId)
{
    return perform(
        m_client,
        {.method = "DELETE", .pattern = u"/friends/requests/{}"_s, .params = {friendshipId}});
}

// Identified by the user, not by the friendship id that the request calls take.
QFuture<ApiStatus> FriendsApi::removeFriend(const QString &userId)
{
    return perform(m_client, {.method = "DELETE", .pattern = u"/friends/{}"_s, .params = {userId}});
}

QFuture<ApiStatus> FriendsApi::blockUser(const QString &targetUserId)
{
    // Blocking names the user in the body, unblocking names them in the path; both take a user id.
    return perform(m_client, {.method = "POST",
                              .pattern = u"/friends/blocks"_s,
                              .body = QJsonObject{{u"targetUserId"_s, targetUserId}}});
}

QFuture<ApiStatus> FriendsApi::unblockUser(const QString &userId)
{
    return perform(m_client,
                   {.method = "DELETE", .pattern = u"/friends/blocks/{}"_s, .params = {userId}});
}

} // namespace corvane::api
