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
#include <QtGlobal>

#include <algorithm>

namespace corvane::test {

// The lines one logging category logs while this lives (still passed on to the usual output),
// so a test waits for the line that says a piece of work ended instead of a fixed pause.
class LoggedLines
{
public:
    explicit LoggedLines(const char *category)
        : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LoggedLines::record);
    }
    ~LoggedLines()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LoggedLines(const LoggedLines &) = delete;
    LoggedLines &operator=(const LoggedLines &) = delete;

    bool contains(const QString &text) const
    {
        return std::any_of(m_lines.cbegin(), m_lines.cend(),
                           [&](const QString &line) { return line.contains(text); });
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && context.category && s_current->m_category == context.category)
            s_current->m_lines.append(message);
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    static inline LoggedLines *s_current = nullptr;
    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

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
