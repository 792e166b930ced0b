/*
 * Declares one comparable state for relationships and user search, and the store whose methods
 * edit it. Callers bring the data in: the store keeps what it is handed and starts no request
 * itself.
 */
#pragma once

#include "records/PageRecords.h"
#include "records/UserRecords.h"
#include "stores/Store.h"

namespace corvane {

struct FriendsState
{
    QList<Friend> friends;
    QList<FriendRequest> incomingRequests;
    QList<FriendRequest> outgoingRequests;
    QList<BlockedUser> blockedUsers;
    QList<BlockedUser> blockedByUsers;
    // Set by applyOverview() and dropped by reset(); it tells an empty friends list that was
    // loaded from one not loaded yet.
    bool overviewLoaded = false;
    bool overviewLoading = false;
    QString searchQuery;
    QList<UserSearchResult> searchResults;
    bool searchLoading = false;

    // The defaulted comparison takes in new members by itself, provided their types can be
    // compared.
    friend bool operator==(const FriendsState &, const FriendsState &) = default;
};

// The signed-in user's friends, requests and blocks, and the user search.
class FriendsStore : public Store<FriendsState>
{
public:
    FriendsStore() = default;

    void applyOverview(const FriendsOverview &overview);
    void setOverviewLoading(bool loading);
    void updateFriendStatus(const QString &userId, const QString &status);
    void updateUserProfile(const QString &userId, const ProfilePatch &patch);
    void removeFriend(const QString &userId);
    void setSearchQuery(const QString &query);
    void setSearchResults(const QList<UserSearchResult> &results);
    void setSearchLoading(bool loading);
    void clearSearch();

    void reset();
};

} // namespace corvane
