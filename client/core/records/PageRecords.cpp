/*
 * Parses composite answers, namely the unread state of a channel, a page of members and the user's
 * relations, into records. Each parser fills a local value field by field and lets the reader's
 * finish decide between that value and nullopt. Only the read state is also written back to JSON.
 */
#include "records/PageRecords.h"

#include "records/JsonReader.h"

namespace corvane {

using json::ObjectReader;

std::optional<ChannelReadState> ChannelReadState::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "ChannelReadState");
    ChannelReadState s;
    s.channelId = r.id("channelId");
    s.unreadCount = r.integer("unreadCount");
    s.firstUnreadAt = r.nullableText("firstUnreadAt");
    // The time and the id are read independently, so one may be set without the other.
    s.firstUnreadMessageId = r.nullableId("firstUnreadMessageId");
    s.lastReadAt = r.nullableText("lastReadAt");
    s.lastReadMessageId = r.nullableId("lastReadMessageId");
    return r.finish(std::move(s), error);
}

QJsonObject ChannelReadState::toJson() const
{
    return QJsonObject{
        {QStringLiteral("channelId"), channelId},
        {QStringLiteral("unreadCount"), unreadCount},
        {QStringLiteral("firstUnreadAt"), json::nullable(firstUnreadAt)},
        {QStringLiteral("firstUnreadMessageId"), json::nullable(firstUnreadMessageId)},
        {QStringLiteral("lastReadAt"), json::nullable(lastReadAt)},
        {QStringLiteral("lastReadMessageId"), json::nullable(lastReadMessageId)},
    };
}

std::optional<MemberDirectoryPage> MemberDirectoryPage::fromJson(const QJsonValue &value,
                                                                 QString *error)
{
    ObjectReader r(value, "MemberDirectoryPage");
    MemberDirectoryPage p;
    p.members = r.list<ServerMember>("members");
    // Kept optional so that a missing cursor stays distinct from an empty text.
    p.nextCursor = r.nullableText("nextCursor");
    return r.finish(std::move(p), error);
}

// One malformed entry in a single list, say a blocked user, rejects the whole overview, including
// the lists that parsed well. A caller gets either all five lists or nullopt.
std::optional<FriendsOverview> FriendsOverview::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "FriendsOverview");
    FriendsOverview o;
    o.friends = r.list<Friend>("friends");
    o.incomingRequests = r.list<FriendRequest>("incomingRequests");
    o.outgoingRequests = r.list<FriendRequest>("outgoingRequests");
    o.blockedUsers = r.list<BlockedUser>("blockedUsers");
    o.blockedByUsers = r.list<BlockedUser>("blockedByUsers");
    return r.finish(std::move(o), error);
}

} // namespace corvane
