/*
 * Turns records of people into JSON and back, with one fromJson and toJson pair per record. Each
 * parser opens an ObjectReader under the record's name, fills a struct key by key and hands it to
 * finish, which answers the record or nothing, so a bad field shows up there and not at the line
 * that read it. Both directions must keep the same keys, because User::merged writes a user out,
 * lays changes over the object and parses it again.
 */
#include "records/UserRecords.h"

#include "records/JsonReader.h"

namespace corvane {

using json::ObjectReader;

std::optional<User> User::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "User");
    User u;
    u.id = r.id("id");
    u.username = r.text("username");
    u.displayName = r.text("displayName");
    u.email = r.text("email");
    u.avatarUrl = r.nullableText("avatarUrl");
    // The fallbacks here repeat the member defaults in the header and must change together with
    // them. An object holding only an id gives status "offline", no admin rights and direct
    // messages from non-friends allowed.
    u.status = r.text("status", defaultStatus());
    u.isPlatformAdmin = r.boolean("isPlatformAdmin", false);
    u.allowDirectMessagesFromNonFriends = r.boolean("allowDirectMessagesFromNonFriends", true);
    return r.finish(std::move(u), error);
}

// Every member has to be written, since merged() starts from this object. A field left out would
// fall back to its parse default on each merge, so a user who had turned off direct messages from
// non-friends would have them on again.
QJsonObject User::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("email"), email},
        {QStringLiteral("avatarUrl"), json::nullable(avatarUrl)},
        {QStringLiteral("status"), status},
        {QStringLiteral("isPlatformAdmin"), isPlatformAdmin},
        {QStringLiteral("allowDirectMessagesFromNonFriends"), allowDirectMessagesFromNonFriends},
    };
}

// Goes through JSON so that the changes meet the same checks as a fresh record. This user stays as
// it is, even when the merge fails.
std::optional<User> User::merged(const QJsonObject &partial) const
{
    QJsonObject object = toJson();
    // A key in `partial` wins even when its value is null: a null avatarUrl clears the avatar,
    // while leaving the key out keeps it. A null status becomes "offline" instead of keeping the
    // old one.
    for (auto it = partial.begin(); it != partial.end(); ++it)
        object.insert(it.key(), it.value());
    // Keys that fromJson does not read drop out here. No error pointer is passed, so the caller
    // learns that the merge failed but not why.
    return fromJson(object);
}

std::optional<Friend> Friend::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "Friend");
    Friend f;
    f.userId = r.id("userId");
    f.username = r.text("username");
    f.displayName = r.text("displayName");
    f.avatarUrl = r.nullableText("avatarUrl");
    f.status = r.text("status", defaultStatus());
    // A friend without a conversation id still parses, with the member left empty, whereas a
    // missing userId fails the record.
    f.directConversationId = r.nullableId("directConversationId");
    f.friendsSince = r.text("friendsSince");
    return r.finish(std::move(f), error);
}

QJsonObject Friend::toJson() const
{
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("avatarUrl"), json::nullable(avatarUrl)},
        {QStringLiteral("status"), status},
        {QStringLiteral("directConversationId"), json::nullable(directConversationId)},
        {QStringLiteral("friendsSince"), friendsSince},
    };
}

std::optional<FriendRequestUser> FriendRequestUser::fromJson(const QJsonValue &value,
                                                             QString *error)
{
    ObjectReader r(value, "FriendRequestUser");
    FriendRequestUser u;
    u.userId = r.id("userId");
    u.username = r.text("username");
    u.displayName = r.text("displayName");
    u.avatarUrl = r.nullableText("avatarUrl");
    u.status = r.text("status", defaultStatus());
    return r.finish(std::move(u), error);
}

QJsonObject FriendRequestUser::toJson() const
{
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("avatarUrl"), json::nullable(avatarUrl)},
        {QStringLiteral("status"), status},
    };
}

std::optional<FriendRequest> FriendRequest::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "FriendRequest");
    FriendRequest f;
    f.friendshipId = r.id("friendshipId");
    // The nested person has a required userId of its own, and a request without a user is refused
    // as a whole.
    f.user = r.requiredObject<FriendRequestUser>("user");
    f.createdAt = r.text("createdAt");
    return r.finish(std::move(f), error);
}

QJsonObject FriendRequest::toJson() const
{
    return QJsonObject{
        {QStringLiteral("friendshipId"), friendshipId},
        {QStringLiteral("user"), user.toJson()},
        {QStringLiteral("createdAt"), createdAt},
    };
}

// Reads no status, unlike the friend and search records, so one present in the JSON is ignored.
std::optional<BlockedUser> BlockedUser::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "BlockedUser");
    BlockedUser b;
    b.userId = r.id("userId");
    b.username = r.text("username");
    b.displayName = r.text("displayName");
    b.avatarUrl = r.nullableText("avatarUrl");
    b.blockedAt = r.text("blockedAt");
    return r.finish(std::move(b), error);
}

QJsonObject BlockedUser::toJson() const
{
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("avatarUrl"), json::nullable(avatarUrl)},
        {QStringLiteral("blockedAt"), blockedAt},
    };
}

std::optional<UserSearchResult> UserSearchResult::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "UserSearchResult");
    UserSearchResult u;
    u.userId = r.id("userId");
    u.username = r.text("username");
    u.displayName = r.text("displayName");
    u.avatarUrl = r.nullableText("avatarUrl");
    u.status = r.text("status", defaultStatus());
    // The text is not compared with a list of known states here, and it is not checked against
    // friendshipId either, so code using both must cope with combinations that do not match.
    u.relationshipState = r.text("relationshipState", QStringLiteral("none"));
    u.friendshipId = r.nullableId("friendshipId");
    return r.finish(std::move(u), error);
}

QJsonObject UserSearchResult::toJson() const
{
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("avatarUrl"), json::nullable(avatarUrl)},
        {QStringLiteral("status"), status},
        {QStringLiteral("relationshipState"), relationshipState},
        {QStringLiteral("friendshipId"), json::nullable(friendshipId)},
    };
}

// Takes the same fields as Friend except friendsSince.
std::optional<DirectContact> DirectContact::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "DirectContact");
    DirectContact c;
    c.userId = r.id("userId");
    c.username = r.text("username");
    c.displayName = r.text("displayName");
    c.avatarUrl = r.nullableText("avatarUrl");
    c.status = r.text("status", defaultStatus());
    c.directConversationId = r.nullableId("directConversationId");
    return r.finish(std::move(c), error);
}

QJsonObject DirectContact::toJson() const
{
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("avatarUrl"), json::nullable(avatarUrl)},
        {QStringLiteral("status"), status},
        {QStringLiteral("directConversationId"), json::nullable(directConversationId)},
    };
}

} // namespace corvane
