#pragma once

// Stand-ins for the collaborators of the event handlers that other parts of the program
// provide (voice, hub subscriptions, sign-out, desktop notifications, the REST loading of a
// server), recording what the handlers asked of them.

#include "realtime/events/EventCollaborators.h"
#include "records/NotificationRecords.h"
#include "stores/KeyValueStorage.h"
#include "stores/ServerStore.h"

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

// A server reload as the shell's snapshot loader does it, per server id: the channels go into
// the server store, or the reload fails and the store keeps what it had.
class MemoryServerReloader final : public realtime::ServerReloader
{
public:
    explicit MemoryServerReloader(ServerStore &servers)
        : m_servers(servers)
    {}

    QHash<QString, QList<Channel>> channels;
    bool fail = false;
    QStringList loaded;

    QFuture<api::ApiResult<QList<Channel>>> reloadServer(const QString &serverId) override
    {
        loaded.append(serverId);
        if (fail)
            return QtFuture::makeReadyFuture(api::ApiResult<QList<Channel>>(ApiError{}));
        m_servers.setChannels(serverId, channels.value(serverId));
        return QtFuture::makeReadyFuture(api::ApiResult<QList<Channel>>(channels.value(serverId)));
    }

private:
    ServerStore &m_servers;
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
