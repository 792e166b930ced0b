#pragma once

// Stand-ins for the collaborators of the event handlers that other parts of the program
// provide (voice, hub subscriptions, sign-out, desktop notifications, the REST loading of a
// server), recording what the handlers asked of them.

#include "EventCollaborators.h"
#include "KeyValueStorage.h"
#include "NotificationRecords.h"
#include "ServerSnapshot.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QStringList>

namespace corvane::test {

class MemoryStorage final : public KeyValueStorage
{
public:
    QHash<QString, QString> items;
    bool isAvailable() const override { return true; }
    std::optional<QString> item(const QString &key) const override
    {
        return items.contains(key) ? std::optional<QString>(items.value(key)) : std::nullopt;
    }
    bool setItem(const QString &key, const QString &value) override
    {
        items.insert(key, value);
        return true;
    }
    bool removeItem(const QString &key) override
    {
        items.remove(key);
        return true;
    }
};

template<class T>
QFuture<T> answer(bool fail, T value)
{
    if (!fail)
        return QtFuture::makeReadyFuture(std::move(value));
    QPromise<T> promise;
    promise.start();
    promise.future().cancel();
    promise.finish();
    return promise.future();
}

// A server's data as the service would answer it, per server id.
class MemorySnapshotApi final : public ServerSnapshotApi
{
public:
    QHash<QString, QList<Channel>> channels;
    bool fail = false;
    QStringList loaded;

    QFuture<Server> getServer(const QString &serverId) override
    {
        loaded.append(serverId);
        Server server;
        server.id = serverId;
        server.name = serverId;
        return answer(fail, server);
    }
    QFuture<QList<ChannelCategory>> getChannelCategories(const QString &) override
    {
        return answer(fail, QList<ChannelCategory>{});
    }
    QFuture<QList<Channel>> getChannels(const QString &serverId) override
    {
        return answer(fail, channels.value(serverId));
    }
    QFuture<QList<ServerMember>> getMembers(const QString &) override
    {
        return answer(fail, QList<ServerMember>{});
    }
    QFuture<MemberDirectoryPage> getMemberDirectoryPage(const QString &) override
    {
        return answer(fail, MemberDirectoryPage{});
    }
    QFuture<QList<ChannelReadState>> getChannelReadStates(const QString &) override
    {
        return answer(fail, QList<ChannelReadState>{});
    }
    QFuture<QList<Role>> getRoles(const QString &) override { return answer(fail, QList<Role>{}); }
    QFuture<QList<SlashCommand>> getCommands(const QString &) override
    {
        return answer(fail, QList<SlashCommand>{});
    }
    QFuture<QList<VoiceChannelState>> getVoiceState(const QString &) override
    {
        return answer(fail, QList<VoiceChannelState>{});
    }
};

class RecordingCollaborators final : public realtime::DesktopNotifier,
                                     public realtime::VoiceActions,
                                     public realtime::RealtimeSubscriptions,
                                     public realtime::SignOutAction
{
public:
    QStringList calls;
    QList<NotificationItem> raised;
    bool joinSucceeds = true;

    void raiseNotification(const NotificationItem &item) override { raised.append(item); }
    void syncServerVoiceMuteState(const QString &serverId, bool isMuted) override
    {
        calls.append(QStringLiteral("syncMute:%1:%2").arg(serverId).arg(isMuted));
    }
    QFuture<bool> joinVoiceChannel(const QString &channelId) override
    {
        calls.append(QStringLiteral("join:") + channelId);
        return QtFuture::makeReadyFuture(joinSucceeds);
    }
    void leaveVoiceChannel() override { calls.append(QStringLiteral("leaveVoice")); }
    void refreshConversationVoiceParticipants(const QString &conversationId) override
    {
        calls.append(QStringLiteral("refreshVoice:") + conversationId);
    }
    void leaveChannel(const QString &channelId) override
    {
        calls.append(QStringLiteral("leaveChannel:") + channelId);
    }
    void leaveServer(const QString &serverId) override
    {
        calls.append(QStringLiteral("leaveServer:") + serverId);
    }
    void logout() override { calls.append(QStringLiteral("logout")); }
};

} // namespace corvane::test
