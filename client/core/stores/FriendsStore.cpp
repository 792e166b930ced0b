/*
 * Keeps friends, requests, blocks and the user search in one state. An overview replaces the five
 * relationship lists together; later edits patch or remove single entries by user id. A profile
 * patch runs over those lists and the search results, since the same person may stand in more than
 * one. The search fields are independent of the overview and survive its arrival.
 */
#include "stores/FriendsStore.h"

namespace corvane {

namespace {

// Field-by-field merge into any record with these three members.
template<class Person>
bool patchPerson(Person &person, const ProfilePatch &patch)
{
    // A field absent from the patch keeps the person's value. assign() stands left of || so that
    // it runs after an earlier change: with a new displayName and a new username, swapped operands
    // would store the first and skip the second.
    bool changed = false;
    if (patch.displayName)
        changed = assign(person.displayName, *patch.displayName) || changed;
    if (patch.avatarUrl)
        changed = assign(person.avatarUrl, *patch.avatarUrl) || changed;
    if (patch.username)
        changed = assign(person.username, *patch.username) || changed;
    return changed;
}

template<class Person>
bool patchPeople(QList<Person> &people, const QString &userId, const ProfilePatch &patch)
{
    bool changed = false;
    for (Person &person : people) {
        if (person.userId == userId)
            changed = patchPerson(person, patch) || changed;
    }
    return changed;
}

// A request wraps its person in `user`, so patchPeople(), which expects userId on the element
// itself, cannot serve here.
bool patchRequests(QList<FriendRequest> &requests, const QString &userId, const ProfilePatch &patch)
{
    bool changed = false;
    for (FriendRequest &request : requests) {
        if (request.user.userId == userId)
            changed = patchPerson(request.user, patch) || changed;
    }
    return changed;
}

} // namespace

void FriendsStore::applyOverview(const FriendsOverview &overview)
{
    // Reports a change without comparing the lists. The loading flag is dropped in the same
    // update, so no state shows the new lists as still loading.
    update([&](FriendsState &s) {
        s.friends = overview.friends;
        s.incomingRequests = overview.incomingRequests;
        s.outgoingRequests = overview.outgoingRequests;
        s.blockedUsers = overview.blockedUsers;
        s.blockedByUsers = overview.blockedByUsers;
        s.overviewLoaded = true;
        s.overviewLoading = false;
        return true;
    });
}

void FriendsStore::setOverviewLoading(bool loading)
{
    update([&](FriendsState &s) { return assign(s.overviewLoading, loading); });
}

void FriendsStore::updateFriendStatus(const QString &userId, const QString &status)
{
    // An unknown user id or an unchanged status reports no change.
    update([&](FriendsState &s) {
        bool changed = false;
        for (Friend &f : s.friends) {
            if (f.userId == userId)
                changed = assign(f.status, status) || changed;
        }
        return changed;
    });
}

void FriendsStore::updateUserProfile(const QString &userId, const ProfilePatch &patch)
{
    if (patch.isEmpty())
        return;
    update([&](FriendsState &s) {
        // Each helper call comes before `|| changed`, so a match in one list does not stop the
        // later lists from being patched.
        bool changed = patchPeople(s.friends, userId, patch);
        changed = patchRequests(s.incomingRequests, userId, patch) || changed;
        changed = patchRequests(s.outgoingRequests, userId, patch) || changed;
        changed = patchPeople(s.blockedUsers, userId, patch) || changed;
        changed = patchPeople(s.blockedByUsers, userId, patch) || changed;
        changed = patchPeople(s.searchResults, userId, patch) || changed;
        return changed;
    });
}

void FriendsStore::removeFriend(const QString &userId)
{
    update([&](FriendsState &s) {
        // removeIf() returns how many entries went, so a user who is no friend gives 0 and no
        // change. Requests, blocks and search results keep their entries for that user.
        return s.friends.removeIf([&](const Friend &f) { return f.userId == userId; }) > 0;
    });
}

void FriendsStore::setSearchQuery(const QString &query)
{
    update([&](FriendsState &s) { return assign(s.searchQuery, query); });
}

void FriendsStore::setSearchResults(const QList<UserSearchResult> &results)
{
    update([&](FriendsState &s) { return assign(s.searchResults, results); });
}

void FriendsStore::setSearchLoading(bool loading)
{
    update([&](FriendsState &s) { return assign(s.searchLoading, loading); });
}

void FriendsStore::clearSearch()
{
    update([](FriendsState &s) {
        // Named results make all three assignments run; a direct || would stop at the first one
        // that changed something.
        const bool a = assign(s.searchQuery, QString());
        const bool b = assign(s.searchResults, QList<UserSearchResult>());
        const bool c = assign(s.searchLoading, false);
        return a || b || c;
    });
}

void FriendsStore::reset()
{
    // This also sets overviewLoaded back to false, so the empty lists read as not loaded.
    update([](FriendsState &s) { return assign(s, FriendsState{}); });
}

} // namespace corvane
