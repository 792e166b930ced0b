#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Records of people: the signed-in user and the people of the friends list.
// Parsers answer nothing (and the reason in `error`) when a required field is missing or any
// field has the wrong type; absent or null optional fields take the defaults written here.

namespace corvane {

// The presence texts a record carries; anything unknown is read as given and normalised by
// the presence rules, not here.
inline QString defaultStatus()
{
    return QStringLiteral("offline");
}

// Required: `id`.
struct User
{
    QString id;
    QString username;
    QString displayName;
    QString email;
    std::optional<QString> avatarUrl;
    QString status = defaultStatus();
    bool isPlatformAdmin = false;
    bool allowDirectMessagesFromNonFriends = true;

    static std::optional<User> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    // The user with the keys of `partial` laid over it; nothing when the result is malformed.
    std::optional<User> merged(const QJsonObject &partial) const;
    friend bool operator==(const User &, const User &) = default;
};

// Required: `userId`.
struct Friend
{
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    QString status = defaultStatus();
    std::optional<QString> directConversationId;
    QString friendsSince;

    static std::optional<Friend> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const Friend &, const Friend &) = default;
};

// The other side of a friend request. Required: `userId`.
struct FriendRequestUser
{
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    QString status = defaultStatus();

    static std::optional<FriendRequestUser> fromJson(const QJsonValue &value,
                                                     QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const FriendRequestUser &, const FriendRequestUser &) = default;
};

// Required: `friendshipId`, `user`.
struct FriendRequest
{
    QString friendshipId;
    FriendRequestUser user;
    QString createdAt;

    static std::optional<FriendRequest> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const FriendRequest &, const FriendRequest &) = default;
};

// Required: `userId`.
struct BlockedUser
{
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    QString blockedAt;

    static std::optional<BlockedUser> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const BlockedUser &, const BlockedUser &) = default;
};

// One answer of the user search. Required: `userId`.
struct UserSearchResult
{
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    QString status = defaultStatus();
    QString relationshipState = QStringLiteral("none");
    std::optional<QString> friendshipId;

    static std::optional<UserSearchResult> fromJson(const QJsonValue &value,
                                                    QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const UserSearchResult &, const UserSearchResult &) = default;
};

// A person a direct conversation can be opened with. Required: `userId`.
struct DirectContact
{
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    QString status = defaultStatus();
    std::optional<QString> directConversationId;

    static std::optional<DirectContact> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const DirectContact &, const DirectContact &) = default;
};

// A change of someone's public profile; absent members keep the old value.
struct ProfilePatch
{
    std::optional<QString> displayName;
    std::optional<QString> username;
    // Outer optional: given or not; inner: the new avatar or none.
    std::optional<std::optional<QString>> avatarUrl;

    bool isEmpty() const { return !displayName && !username && !avatarUrl; }
    friend bool operator==(const ProfilePatch &, const ProfilePatch &) = default;
};

} // namespace corvane
