#pragma once

#include "PageRecords.h"
#include "ServerRecords.h"
#include "VoiceRecords.h"

#include <QFuture>
#include <QObject>

namespace corvane {

class ServerStore;
class UnreadStore;
class VoiceStore;

// The REST operations loading a server needs. Each answer arrives through a future; a failed
// operation fails its future (its exception is the error the caller shows).
class ServerSnapshotApi
{
public:
    virtual ~ServerSnapshotApi() = default;
    virtual QFuture<Server> getServer(const QString &serverId) = 0;
    virtual QFuture<QList<ChannelCategory>> getChannelCategories(const QString &serverId) = 0;
    virtual QFuture<QList<Channel>> getChannels(const QString &serverId) = 0;
    virtual QFuture<QList<ServerMember>> getMembers(const QString &serverId) = 0;
    // The first page of the member directory, 120 members.
    virtual QFuture<MemberDirectoryPage> getMemberDirectoryPage(const QString &serverId) = 0;
    virtual QFuture<QList<ChannelReadState>> getChannelReadStates(const QString &serverId) = 0;
    virtual QFuture<QList<Role>> getRoles(const QString &serverId) = 0;
    virtual QFuture<QList<SlashCommand>> getCommands(const QString &serverId) = 0;
    virtual QFuture<QList<VoiceChannelState>> getVoiceState(const QString &serverId) = 0;
};

// Loads everything the client shows of a server: all nine requests at once; when every one
// succeeded, stores the answers and answers the channel list; when any failed, stores nothing
// and fails with the first failure. Continuations run in `context`'s thread and end with it.
QFuture<QList<Channel>> loadServerSnapshot(const QString &serverId, ServerSnapshotApi &api,
                                           ServerStore &servers, UnreadStore &unread,
                                           VoiceStore &voice, QObject *context);

} // namespace corvane
