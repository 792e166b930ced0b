/*
 * Declares the adapter that lets code written against ServerSnapshotApi draw on a ServerApi.
 * Callers hold the abstract interface, and each override hands its request to the one wrapped
 * object.
 */
#pragma once

#include "shell/app/ServerSnapshotApi.h"

namespace corvane::api {
// A forward declaration is enough because only a reference is held here; the .cpp includes the
// full type.
class ServerApi;
}

namespace corvane::shell {

// Feeds the server snapshot loader from the REST catalogue.
class CatalogueSnapshotApi final : public ServerSnapshotApi
{
public:
    explicit CatalogueSnapshotApi(api::ServerApi &servers);

    Answer<Server> getServer(const QString &serverId) override;
    Answer<QList<ChannelCategory>> getChannelCategories(const QString &serverId) override;
    Answer<QList<Channel>> getChannels(const QString &serverId) override;
    Answer<QList<ServerMember>> getMembers(const QString &serverId) override;
    Answer<MemberDirectoryPage> getMemberDirectoryPage(const QString &serverId) override;
    Answer<QList<ChannelReadState>> getChannelReadStates(const QString &serverId) override;
    Answer<QList<Role>> getRoles(const QString &serverId) override;
    Answer<QList<SlashCommand>> getCommands(const QString &serverId) override;
    Answer<QList<VoiceChannelState>> getVoiceState(const QString &serverId) override;

private:
    // Not owned: the ServerApi must outlive this object.
    api::ServerApi &m_servers;
};

} // namespace corvane::shell
