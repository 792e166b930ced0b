#pragma once

#include "records/ServerRecords.h"
#include "records/UserRecords.h"

#include <QList>
#include <QString>

#include <optional>

// Composite answers of the service that the stores take whole. Parsing rules as in
// UserRecords.h: a malformed element fails the whole answer.

namespace corvane {

// Unread state of one text channel. Required: `channelId`.
struct ChannelReadState
{
    QString channelId;
    int unreadCount = 0;
    std::optional<QString> firstUnreadAt;
    std::optional<QString> firstUnreadMessageId;
    std::optional<QString> lastReadAt;
    std::optional<QString> lastReadMessageId;

    static std::optional<ChannelReadState> fromJson(const QJsonValue &value,
                                                    QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const ChannelReadState &, const ChannelReadState &) = default;
};

// One page of a server's member directory. Nothing is required.
struct MemberDirectoryPage
{
    QList<ServerMember> members;
    std::optional<QString> nextCursor;

    static std::optional<MemberDirectoryPage> fromJson(const QJsonValue &value,
                                                       QString *error = nullptr);
    friend bool operator==(const MemberDirectoryPage &, const MemberDirectoryPage &) = default;
};

// The signed-in user's relations. Nothing is required.
struct FriendsOverview
{
    QList<Friend> friends;
    QList<FriendRequest> incomingRequests;
    QList<FriendRequest> outgoingRequests;
    QList<BlockedUser> blockedUsers;
    QList<BlockedUser> blockedByUsers;

    static std::optional<FriendsOverview> fromJson(const QJsonValue &value,
                                                   QString *error = nullptr);
    friend bool operator==(const FriendsOverview &, const FriendsOverview &) = default;
};

} // namespace corvane
