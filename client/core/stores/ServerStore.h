/*
 * Declares the state kept for the user's servers and the store that changes it. The list of
 * servers is separate from the maps, which hold per server what has been loaded, so a listed
 * server may have no entry in them. Loads fill the maps, either piece by piece or as one
 * ServerSnapshot, and the update methods then edit single members. The active ids select what is
 * current and are plain ids, not references into the lists.
 */
#pragma once

#include "records/PageRecords.h"
#include "records/ServerRecords.h"
#include "stores/ListKeys.h"
#include "stores/Store.h"

#include <QHash>
#include <QList>

#include <optional>

namespace corvane {

// Paging progress of one server's member directory, stored beside the members fetched so far.
struct MemberDirectoryState
{
    // Taken from the page stored last, to be used when asking for the next one.
    std::optional<QString> nextCursor;
    bool loading = false;

    friend bool operator==(const MemberDirectoryState &, const MemberDirectoryState &) = default;
};

// Everything the client shows of one server, as one load answers it.
struct ServerSnapshot
{
    Server server;
    QList<ChannelCategory> categories;
    QList<Channel> channels;
    QList<ServerMember> members;
    MemberDirectoryPage directory; // its first page
    QList<Role> roles;
    QList<SlashCommand> commands;
};

// Maps are keyed by server id.
struct ServerState
{
    QList<Server> servers;
    // Empty when no server is selected. removeServer() clears it, and the two channel ids with it,
    // when the active server goes.
    std::optional<QString> activeServerId;
    QHash<QString, QList<ChannelCategory>> categories;
    QHash<QString, QList<Channel>> channels;
    QHash<QString, KeyedList<ServerMember>> members;
    // Grows page by page, apart from members. The same user can be in both maps, so a change to a
    // member has to reach both.
    QHash<QString, KeyedList<ServerMember>> memberDirectory;
    QHash<QString, MemberDirectoryState> memberDirectoryState;
    QHash<QString, QList<Role>> roles;
    QHash<QString, QList<SlashCommand>> commands;
    std::optional<QString> activeChannelId;
    // setActiveServer() gives both channel ids the same start value; afterwards each has its own
    // setter and they may differ.
    std::optional<QString> activeTextChannelId;

    friend bool operator==(const ServerState &, const ServerState &) = default;
};

// The user's servers and what the client has loaded of each.
class ServerStore : public Store<ServerState>
{
public:
    ServerStore() = default;

    void setServers(const QList<Server> &servers);
    void addServer(const Server &server);
    void updateServer(const Server &server);
    void removeServer(const QString &serverId);
    // Call it after the server's channels are stored, since it selects the first text channel
    // among them.
    void setActiveServer(const std::optional<QString> &serverId);
    void setCategories(const QString &serverId, const QList<ChannelCategory> &categories);
    void setChannels(const QString &serverId, const QList<Channel> &channels);
    void setMembers(const QString &serverId, const QList<ServerMember> &members);
    void setRoles(const QString &serverId, const QList<Role> &roles);
    void setCommands(const QString &serverId, const QList<SlashCommand> &commands);
    // A loaded server in one action, so listeners hear of a server switch once.
    void applySnapshot(const ServerSnapshot &snapshot);
    void addCategory(const ChannelCategory &category);
    void addChannel(const Channel &channel);
    void setMemberDirectoryPage(const QString &serverId, const MemberDirectoryPage &page);
    // Merges by user id: known members are replaced in place, new ones go to the end.
    void appendMemberDirectoryPage(const QString &serverId, const MemberDirectoryPage &page);
    void setMemberDirectoryLoading(const QString &serverId, bool loading);
    void updateMemberRoles(const QString &serverId, const QString &userId,
                           const QStringList &roleIds);
    void updateMemberMute(const QString &serverId, const QString &userId, bool isMuted);
    void updateMemberTextMute(const QString &serverId, const QString &userId, bool isTextMuted);
    void updateMemberTimeout(const QString &serverId, const QString &userId,
                             const std::optional<QString> &timedOutUntil);
    void updateMemberMentionsEnabled(const QString &serverId, const QString &userId,
                                     bool mentionsEnabled);
    // Takes no server id: the change applies to the user in each loaded server.
    void updateMemberStatus(const QString &userId, const QString &status);
    void updateMemberProfile(const QString &userId, const ProfilePatch &patch);
    void setActiveChannel(const std::optional<QString> &channelId);
    void setActiveTextChannel(const std::optional<QString> &channelId);

    void reset();
};

} // namespace corvane
