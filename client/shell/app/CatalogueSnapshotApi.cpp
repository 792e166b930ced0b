/*
 * Forwards every snapshot request to the ServerApi given at construction. Each method passes the
 * server id on unchanged and returns the resulting answer as it came, so there is no caching,
 * retrying or error handling at this layer. The calls share nothing but that one reference, so
 * this class itself requires no order among them.
 */
#include "shell/app/CatalogueSnapshotApi.h"

#include "api/ServerApi.h"

namespace corvane::shell {

// Only binds the reference; no request goes out until a getter is called.
CatalogueSnapshotApi::CatalogueSnapshotApi(api::ServerApi &servers)
    : m_servers(servers)
{}

ServerSnapshotApi::Answer<Server> CatalogueSnapshotApi::getServer(const QString &serverId)
{
    // The id is not checked here, so an empty one is forwarded like any other.
    return m_servers.getServer(serverId);
}

ServerSnapshotApi::Answer<QList<ChannelCategory>>
CatalogueSnapshotApi::getChannelCategories(const QString &serverId)
{
    return m_servers.getChannelCategories(serverId);
}

ServerSnapshotApi::Answer<QList<Channel>> CatalogueSnapshotApi::getChannels(const QString &serverId)
{
    return m_servers.getChannels(serverId);
}

ServerSnapshotApi::Answer<QList<ServerMember>>
CatalogueSnapshotApi::getMembers(const QString &serverId)
{
    return m_servers.getMembers(serverId);
}

ServerSnapshotApi::Answer<MemberDirectoryPage>
CatalogueSnapshotApi::getMemberDirectoryPage(const QString &serverId)
{
    return m_servers.getMemberDirectoryPage(serverId);
}

ServerSnapshotApi::Answer<QList<ChannelReadState>>
CatalogueSnapshotApi::getChannelReadStates(const QString &serverId)
{
    return m_servers.getChannelReadStates(serverId);
}

ServerSnapshotApi::Answer<QList<Role>> CatalogueSnapshotApi::getRoles(const QString &serverId)
{
    return m_servers.getRoles(serverId);
}

ServerSnapshotApi::Answer<QList<SlashCommand>>
CatalogueSnapshotApi::getCommands(const QString &serverId)
{
    return m_servers.getCommands(serverId);
}

ServerSnapshotApi::Answer<QList<VoiceChannelState>>
CatalogueSnapshotApi::getVoiceState(const QString &serverId)
{
    return m_servers.getVoiceState(serverId);
}

} // namespace corvane::shell
