#pragma once

#include "ApiFetch.h"
#include "EventCollaborators.h"
#include "hub/HubTimers.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace corvane {
struct Stores;
struct NotificationItem;
} // namespace corvane

namespace corvane::realtime {

class HubConnection;

// Turns the events the hub pushes into store updates, small reloads, voice calls, toasts and
// desktop notifications. Lives as long as the interface: each new hub connection gets the
// same handlers, and the typing timers outlast the connection that started them.
class RealtimeEventHandlers : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        Stores *stores = nullptr; // required
        // The signed-in user's id as the stored "user" record has it.
        std::function<std::optional<QString>()> ownUserId;
        ApiFetch fetch;                           // reloads and read marks; none: skipped
        ServerReloader *serverReloader = nullptr; // server reloads; none: skipped
        std::function<QString(const QString &key, const QVariantMap &params)> translate;
        std::shared_ptr<HubTimerFactory> timers; // Qt timers when empty
        DesktopNotifier *desktopNotifier = nullptr;
        VoiceActions *voice = nullptr;
        RealtimeSubscriptions *subscriptions = nullptr;
        SignOutAction *signOut = nullptr;
    };

    static constexpr int kTypingExpiryMs = 3000;

    explicit RealtimeEventHandlers(Options options, QObject *parent = nullptr);
    ~RealtimeEventHandlers() override;

    // Registers every event on a connection before it starts.
    void registerOn(HubConnection &connection);

    // Runs the handler of `event` with the invocation's arguments, as the connection does.
    // False for an event without a handler.
    bool dispatch(const QString &event, const QJsonArray &arguments);

    // The names of all handled events.
    static QStringList eventNames();

private:
    using Method = void (RealtimeEventHandlers::*)(const QJsonArray &);
    struct Entry
    {
        const char *name;
        Method method;
    };
    static const QList<Entry> &entries();

    void onNewMessage(const QJsonArray &arguments);
    void onMessageUpdated(const QJsonArray &arguments);
    void onMessageReactionUpdated(const QJsonArray &arguments);
    void onMessageDeleted(const QJsonArray &arguments);
    void onTypingStarted(const QJsonArray &arguments);
    void onConversationMessageCreated(const QJsonArray &arguments);
    void onConversationMessageUpdated(const QJsonArray &arguments);
    void onConversationMessageReactionUpdated(const QJsonArray &arguments);
    void onConversationMessageDeleted(const QJsonArray &arguments);
    void onConversationTypingStarted(const QJsonArray &arguments);
    void onConversationUpdated(const QJsonArray &arguments);
    void onPresenceChanged(const QJsonArray &arguments);
    void onFriendPresenceChanged(const QJsonArray &arguments);
    void onUserProfileUpdated(const QJsonArray &arguments);
    void onFriendshipUpdated(const QJsonArray &arguments);
    void onFriendshipRemoved(const QJsonArray &arguments);
    void onUserBlockUpdated(const QJsonArray &arguments);
    void onServerChanged(const QJsonArray &arguments);
    void onServerRemoved(const QJsonArray &arguments);
    void onServerBanStateChanged(const QJsonArray &arguments);
    void onServerMuteStateChanged(const QJsonArray &arguments);
    void onServerTextMuteStateChanged(const QJsonArray &arguments);
    void onServerTimeoutStateChanged(const QJsonArray &arguments);
    void onPlatformAccessRevoked(const QJsonArray &arguments);
    void onVoiceStateChanged(const QJsonArray &arguments);
    void onConversationVoiceStateChanged(const QJsonArray &arguments);
    void onVoiceChannelMoveRequested(const QJsonArray &arguments);
    void onConversationVoicePingReceived(const QJsonArray &arguments);
    void onNotificationCreated(const QJsonArray &arguments);
    void onNotificationCountsUpdated(const QJsonArray &arguments);

    void startTyping(const QString &id, const QString &userId, const QString &username,
                     const QString &displayName);
    void reloadFriends();
    void reloadConversation(const QString &conversationId);
    void reloadServerSnapshot(const QString &serverId);
    void removeServer(const QString &serverId);
    void sendReadMark(const QString &notificationId);
    void incomingNotification(const NotificationItem &item);
    std::optional<QString> ownUserId() const;
    QString text(const QString &key, const QVariantMap &params = {}) const;

    Options m_options;
    Stores &m_stores;
    // One timer per key; unordered_map because QHash copies on detach and a timer cannot be copied.
    std::unordered_map<QString, std::unique_ptr<HubTimer>> m_typingTimers;
};

} // namespace corvane::realtime
