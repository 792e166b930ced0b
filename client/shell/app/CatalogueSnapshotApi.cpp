#include "CatalogueSnapshotApi.h"

#include "ApiFailure.h"
#include "ServerApi.h"

namespace corvane::shell {

namespace {

template<typename T>
QFuture<T> valueOrFailure(QFuture<api::ApiResult<T>> call)
{
    return call.then([](const api::ApiResult<T> &result) -> T {
        if (!result.ok())
            throw ApiFailure(result.error());
        return result.value();
    });
}

} // namespace

CatalogueSnapshotApi::CatalogueSnapshotApi(api::ServerApi &servers)
    : m_servers(servers)
{}

QFuture<Server> CatalogueSnapshotApi::getServer(const QString &serverId)
{
    return valueOrFailure(m_servers.getServer(serverId));
}

QFuture<QList<ChannelCategory>> CatalogueSnapshotApi::getChannelCategories(const QString &serverId)
{
    return valueOrFailure(m_servers.getChannelCategories(serverId));
}

QFuture<QList<Channel>> CatalogueSnapshotApi::getChannels(const QString &serverId)
{
    return valueOrFailure(m_servers.getChannels(serverId));
}

QFuture<QList<ServerMember>> CatalogueSnapshotApi::getMembers(const QString &serverId)
{
    return valueOrFailure(m_servers.getMembers(serverId));
}

QFuture<MemberDirectoryPage> CatalogueSnapshotApi::getMemberDirectoryPage(const QString &serverId)
{
    return valueOrFailure(m_servers.getMemberDirectoryPage(serverId));
}

QFuture<QList<ChannelReadState>> CatalogueSnapshotApi::getChannelReadStates(const QString &serverId)
{
    return valueOrFailure(m_servers.getChannelReadStates(serverId));
}

QFuture<QList<Role>> CatalogueSnapshotApi::getRoles(const QString &serverId)
{
    return valueOrFailure(m_servers.getRoles(serverId));
}

QFuture<QList<SlashCommand>> CatalogueSnapshotApi::getCommands(const QString &serverId)
{
    return valueOrFailure(m_servers.getCommands(serverId));
}

QFuture<QList<VoiceChannelState>> CatalogueSnapshotApi::getVoiceState(const QString &serverId)
{
    return valueOrFailure(m_servers.getVoiceState(serverId));
}

} // namespace corvane::shell
