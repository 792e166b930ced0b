/*
 * Changes the server state through callbacks handed to update(), each of which edits the state and
 * answers whether anything changed. Loaded data replaces what a server's map entry held, while the
 * member updates find one user and edit only that entry. Members live in two places, the plain
 * member list and the paged directory, so a member update is applied to both. The file-local
 * helpers do the finding and editing; the public methods choose the field and whether one server
 * or all of them are searched.
 */
#include "stores/ServerStore.h"

#include <functional>

namespace corvane {

namespace {

using MemberEdit = std::function<bool(ServerMember &)>;

// Applies `edit` to the user's entry in one member list; answers whether it changed.
bool editMember(KeyedList<ServerMember> &list, const QString &userId, const MemberEdit &edit)
{
    // The edit runs on a copy of the member, and the list is replaced only if the edit reports a
    // change. An unknown user or an edit to the same value leaves the list untouched.
    const qsizetype i = list.indexOf(userId);
    if (i < 0)
        return false;
    ServerMember member = list.at(i);
    if (!edit(member))
        return false;
    list = list.replacedAt(i, std::move(member));
    return true;
}

bool editMemberIn(QHash<QString, KeyedList<ServerMember>> &lists, const QString &serverId,
                  const QString &userId, const MemberEdit &edit)
{
    // The const lookup comes first because operator[] on the map would insert an empty list for an
    // unknown server and detach shared data even when there is nothing to edit.
    const auto found = lists.constFind(serverId);
    if (found == lists.cend() || !found->contains(userId))
        return false;
    return editMember(lists[serverId], userId, edit);
}

bool editMemberEverywhere(QHash<QString, KeyedList<ServerMember>> &lists, const QString &userId,
                          const MemberEdit &edit)
{
    // Look before writing: a non-const walk would detach the map on every call.
    QStringList servers;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        if (it->contains(userId))
            servers.append(it.key());
    }
    bool changed = false;
    // The servers were collected first, so the map is written only where the user is present.
    // editMember() stands left of the || so that it still runs after an earlier server has
    // changed.
    for (const QString &serverId : servers)
        changed = editMember(lists[serverId], userId, edit) || changed;
    return changed;
}

// Takes the first text channel in list order, with no sorting by position; a list without text
// channels gives no value.
std::optional<QString> firstTextChannel(const QList<Channel> &channels)
{
    for (const Channel &channel : channels) {
        if (channel.isText())
            return channel.id;
    }
    return std::nullopt;
}

} // namespace

void ServerStore::setServers(const QList<Server> &servers)
{
    update([&](ServerState &s) { return assign(s.servers, servers); });
}

void ServerStore::addServer(const Server &server)
{
    update([&](ServerState &s) {
        s.servers.append(server);
        return true;
    });
}

void ServerStore::updateServer(const Server &server)
{
    // Replaces the listed server with the same id. An id that is not listed is ignored rather than
    // added, and no change is reported.
    update([&](ServerState &s) {
        for (Server &existing : s.servers) {
            if (existing.id == server.id)
                return assign(existing, server);
        }
        return false;
    });
}

void ServerStore::removeServer(const QString &serverId)
{
    update([&](ServerState &s) {
        // Each removal stands left of the || so that it runs even when an earlier one already
        // reported a change; written the other way round, the first success would leave the
        // remaining maps filled.
        bool changed = s.servers.removeIf([&](const Server &x) { return x.id == serverId; }) > 0;
        changed = s.categories.remove(serverId) || changed;
        changed = s.channels.remove(serverId) || changed;
        changed = s.members.remove(serverId) || changed;
        changed = s.memberDirectory.remove(serverId) || changed;
        changed = s.memberDirectoryState.remove(serverId) || changed;
        changed = s.roles.remove(serverId) || changed;
        changed = s.commands.remove(serverId) || changed;
        // The channel selections go together with the active server, so neither keeps pointing
        // into the removed one.
        if (s.activeServerId == serverId) {
            s.activeServerId.reset();
            s.activeChannelId.reset();
            s.activeTextChannelId.reset();
            changed = true;
        }
        return changed;
    });
}

void ServerStore::setActiveServer(const std::optional<QString> &serverId)
{
    update([&](ServerState &s) {
        // The channel comes from the lists loaded so far. If the server's channels are not there
        // yet, value() gives an empty list and both selections are cleared; setChannels() does not
        // choose one later, so the caller has to.
        const std::optional<QString> channel =
            serverId ? firstTextChannel(s.channels.value(*serverId)) : std::nullopt;
        // Stored in separate variables because a || chain of the calls themselves would stop at
        // the first change and skip the other assignments.
        const bool a = assign(s.activeServerId, serverId);
        const bool b = assign(s.activeChannelId, channel);
        const bool c = assign(s.activeTextChannelId, channel);
        return a || b || c;
    });
}

void ServerStore::setCategories(const QString &serverId, const QList<ChannelCategory> &categories)
{
    update([&](ServerState &s) {
        // Replaces the whole list and reports a change without comparing, even if the new list
        // equals the old one. The other per-server list setters below do the same.
        s.categories.insert(serverId, categories);
        return true;
    });
}

void ServerStore::setChannels(const QString &serverId, const QList<Channel> &channels)
{
    update([&](ServerState &s) {
        s.channels.insert(serverId, channels);
        return true;
    });
}

void ServerStore::setMembers(const QString &serverId, const QList<ServerMember> &members)
{
    update([&](ServerState &s) {
        s.members.insert(serverId, KeyedList<ServerMember>::fromList(members));
        return true;
    });
}

void ServerStore::setRoles(const QString &serverId, const QList<Role> &roles)
{
    update([&](ServerState &s) {
        s.roles.insert(serverId, roles);
        return true;
    });
}

void ServerStore::setCommands(const QString &serverId, const QList<SlashCommand> &commands)
{
    update([&](ServerState &s) {
        s.commands.insert(serverId, commands);
        return true;
    });
}

void ServerStore::applySnapshot(const ServerSnapshot &snapshot)
{
    update([&](ServerState &s) {
        const QString &serverId = snapshot.server.id;
        // Only a server already in the list is overwritten. For an unlisted one the maps below are
        // still filled, but the list itself does not grow.
        for (Server &existing : s.servers) {
            if (existing.id == serverId)
                existing = snapshot.server;
        }
        s.categories.insert(serverId, snapshot.categories);
        s.channels.insert(serverId, snapshot.channels);
        s.members.insert(serverId, KeyedList<ServerMember>::fromList(snapshot.members));
        // The directory starts again from the first page: pages appended earlier are dropped, and
        // the cursor and loading flag are replaced along with them, so that list and cursor belong
        // together.
        s.memberDirectory.insert(serverId,
                                 KeyedList<ServerMember>::fromList(snapshot.directory.members));
        s.memberDirectoryState.insert(serverId,
                                      MemberDirectoryState{snapshot.directory.nextCursor, false});
        s.roles.insert(serverId, snapshot.roles);
        s.commands.insert(serverId, snapshot.commands);
        return true;
    });
}

void ServerStore::addCategory(const ChannelCategory &category)
{
    update([&](ServerState &s) {
        // operator[] creates the list when the server has none yet, so a category can arrive
        // before setCategories(); a later setCategories() replaces it.
        s.categories[category.serverId].append(category);
        return true;
    });
}

void ServerStore::addChannel(const Channel &channel)
{
    update([&](ServerState &s) {
        s.channels[channel.serverId].append(channel);
        return true;
    });
}

void ServerStore::setMemberDirectoryPage(const QString &serverId, const MemberDirectoryPage &page)
{
    update([&](ServerState &s) {
        // Starts the directory over with this page and ends the loading state. Use
        // appendMemberDirectoryPage() for the pages that follow.
        s.memberDirectory.insert(serverId, KeyedList<ServerMember>::fromList(page.members));
        s.memberDirectoryState.insert(serverId, MemberDirectoryState{page.nextCursor, false});
        return true;
    });
}

void ServerStore::appendMemberDirectoryPage(const QString &serverId,
                                            const MemberDirectoryPage &page)
{
    update([&](ServerState &s) {
        KeyedList<ServerMember> directory = s.memberDirectory.value(serverId);
        for (const ServerMember &member : page.members) {
            // Looked up again for each member because the list grows during the loop. Pages may
            // overlap: a directory [a, b] followed by a page [b, c] becomes [a, b, c], with b in
            // its old place but holding the newer data.
            const qsizetype i = directory.indexOf(member.userId);
            directory = i >= 0 ? directory.replacedAt(i, member) : directory.appended(member);
        }
        s.memberDirectory.insert(serverId, directory);
        // Takes the cursor of the page just added and clears loading, so the caller need not call
        // setMemberDirectoryLoading(false) after a success.
        s.memberDirectoryState.insert(serverId, MemberDirectoryState{page.nextCursor, false});
        return true;
    });
}

void ServerStore::setMemberDirectoryLoading(const QString &serverId, bool loading)
{
    update([&](ServerState &s) {
        MemberDirectoryState directoryState = s.memberDirectoryState.value(serverId);
        // Tells a missing entry from a stored one, since value() gives loading = false for both.
        // Setting false on a server without an entry therefore creates one and counts as a change.
        // An existing nextCursor is kept.
        const bool existed = s.memberDirectoryState.contains(serverId);
        if (existed && directoryState.loading == loading)
            return false;
        directoryState.loading = loading;
        s.memberDirectoryState.insert(serverId, directoryState);
        return true;
    });
}

namespace {

// Builds an edit that assigns one member field, chosen by a pointer to member. The value is
// captured by copy, so the edit does not depend on the caller's argument staying alive.
template<class Field, class Value>
MemberEdit setField(Field ServerMember::*field, const Value &value)
{
    return [field, value](ServerMember &m) {
        return assign(m.*field, value);
    };
}

} // namespace

void ServerStore::updateMemberRoles(const QString &serverId, const QString &userId,
                                    const QStringList &roleIds)
{
    const MemberEdit edit = setField(&ServerMember::roleIds, roleIds);
    update([&](ServerState &s) {
        // Both lists are edited before the results are joined; with a direct || a change in
        // members would leave the directory entry outdated. A user found in only one of them is
        // updated there.
        const bool a = editMemberIn(s.members, serverId, userId, edit);
        const bool b = editMemberIn(s.memberDirectory, serverId, userId, edit);
        return a || b;
    });
}

void ServerStore::updateMemberMute(const QString &serverId, const QString &userId, bool isMuted)
{
    const MemberEdit edit = setField(&ServerMember::isMuted, isMuted);
    update([&](ServerState &s) {
        const bool a = editMemberIn(s.members, serverId, userId, edit);
        const bool b = editMemberIn(s.memberDirectory, serverId, userId, edit);
        return a || b;
    });
}

void ServerStore::updateMemberTextMute(const QString &serverId, const QString &userId,
                                       bool isTextMuted)
{
    const MemberEdit edit = setField(&ServerMember::isTextMuted, isTextMuted);
    update([&](ServerState &s) {
        const bool a = editMemberIn(s.members, serverId, userId, edit);
        const bool b = editMemberIn(s.memberDirectory, serverId, userId, edit);
        return a || b;
    });
}

void ServerStore::updateMemberTimeout(const QString &serverId, const QString &userId,
                                      const std::optional<QString> &timedOutUntil)
{
    // An empty optional removes the stored timeout. Nothing here watches the time, so a value that
    // has passed stays until the next call.
    const MemberEdit edit = setField(&ServerMember::timedOutUntil, timedOutUntil);
    update([&](ServerState &s) {
        const bool a = editMemberIn(s.members, serverId, userId, edit);
        const bool b = editMemberIn(s.memberDirectory, serverId, userId, edit);
        return a || b;
    });
}

void ServerStore::updateMemberMentionsEnabled(const QString &serverId, const QString &userId,
                                              bool mentionsEnabled)
{
    const MemberEdit edit = setField(&ServerMember::mentionsEnabled, mentionsEnabled);
    update([&](ServerState &s) {
        const bool a = editMemberIn(s.members, serverId, userId, edit);
        const bool b = editMemberIn(s.memberDirectory, serverId, userId, edit);
        return a || b;
    });
}

void ServerStore::updateMemberStatus(const QString &userId, const QString &status)
{
    // Status belongs to the user and not to one membership, hence no server id: each server that
    // holds the user is edited, in both maps.
    const MemberEdit edit = setField(&ServerMember::status, status);
    update([&](ServerState &s) {
        const bool a = editMemberEverywhere(s.members, userId, edit);
        const bool b = editMemberEverywhere(s.memberDirectory, userId, edit);
        return a || b;
    });
}

void ServerStore::updateMemberProfile(const QString &userId, const ProfilePatch &patch)
{
    if (patch.isEmpty())
        return;
    // Only the fields present in the patch are assigned; the others keep their value. The patch is
    // captured by copy and reused for each entry found.
    const MemberEdit edit = [patch](ServerMember &m) {
        bool changed = false;
        if (patch.displayName)
            changed = assign(m.displayName, *patch.displayName) || changed;
        if (patch.avatarUrl)
            changed = assign(m.avatarUrl, *patch.avatarUrl) || changed;
        if (patch.username)
            changed = assign(m.username, *patch.username) || changed;
        return changed;
    };
    update([&](ServerState &s) {
        const bool a = editMemberEverywhere(s.members, userId, edit);
        const bool b = editMemberEverywhere(s.memberDirectory, userId, edit);
        return a || b;
    });
}

void ServerStore::setActiveChannel(const std::optional<QString> &channelId)
{
    // Sets this selection alone: activeTextChannelId stays as it is, and the id is not looked up
    // in the loaded channels.
    update([&](ServerState &s) { return assign(s.activeChannelId, channelId); });
}

void ServerStore::setActiveTextChannel(const std::optional<QString> &channelId)
{
    update([&](ServerState &s) { return assign(s.activeTextChannelId, channelId); });
}

void ServerStore::reset()
{
    // Drops the servers, the loaded data and the selections in one step; a state that already
    // equals the default reports no change.
    update([](ServerState &s) { return assign(s, ServerState{}); });
}

} // namespace corvane
