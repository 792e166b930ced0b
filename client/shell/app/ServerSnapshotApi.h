#pragma once

#include "api/ApiResult.h"
#include "records/PageRecords.h"
#include "records/ServerRecords.h"
#include "records/VoiceRecords.h"

#include <QFuture>

namespace corvane::shell {

// The REST operations loading a server needs. Each answers its record or the service's error;
// cancelling a future abandons its request.
class ServerSnapshotApi
{
public:
    template<typename T>
    using Answer = QFuture<api::ApiResult<T>>;

    virtual ~ServerSnapshotApi() = default;
    virtual Answer<Server> getServer(const QString &serverId) = 0;
    virtual Answer<QList<ChannelCategory>> getChannelCategories(const QString &serverId) = 0;
    virtual Answer<QList<Channel>> getChannels(const QString &serverId) = 0;
    virtual Answer<QList<ServerMember>> getMembers(const QString &serverId) = 0;
    // The first page of the member directory, 120 members.
    virtual Answer<MemberDirectoryPage> getMemberDirectoryPage(const QString &serverId) = 0;
    virtual Answer<QList<ChannelReadState>> getChannelReadStates(const QString &serverId) = 0;
    virtual Answer<QList<Role>> getRoles(const QString &serverId) = 0;
    virtual Answer<QList<SlashCommand>> getCommands(const QString &serverId) = 0;
    virtual Answer<QList<VoiceChannelState>> getVoiceState(const QString &serverId) = 0;
};

} // namespace corvane::shell
