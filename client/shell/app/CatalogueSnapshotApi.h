#pragma once

#include "ServerSnapshot.h"

namespace corvane::api {
class ServerApi;
}

namespace corvane::shell {

// Feeds loadServerSnapshot from the REST catalogue: a failed call becomes a failed future
// (an ApiFailure), which is how the snapshot loader learns that a part is missing.
class CatalogueSnapshotApi final : public ServerSnapshotApi
{
public:
    explicit CatalogueSnapshotApi(api::ServerApi &servers);

    QFuture<Server> getServer(const QString &serverId) override;
    QFuture<QList<ChannelCategory>> getChannelCategories(const QString &serverId) override;
    QFuture<QList<Channel>> getChannels(const QString &serverId) override;
    QFuture<QList<ServerMember>> getMembers(const QString &serverId) override;
    QFuture<MemberDirectoryPage> getMemberDirectoryPage(const QString &serverId) override;
    QFuture<QList<ChannelReadState>> getChannelReadStates(const QString &serverId) override;
    QFuture<QList<Role>> getRoles(const QString &serverId) override;
    QFuture<QList<SlashCommand>> getCommands(const QString &serverId) override;
    QFuture<QList<VoiceChannelState>> getVoiceState(const QString &serverId) override;

private:
    api::ServerApi &m_servers;
};

} // namespace corvane::shell
