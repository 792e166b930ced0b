#pragma once

#include "notifications/NotificationTarget.h"
#include "records/ConversationRecords.h"
#include "records/NotificationRecords.h"
#include "records/ServerRecords.h"
#include "records/UserRecords.h"
#include "servers/ServerNavigation.h"
#include "shell/main/VoiceControl.h"
#include "social/SocialNavigation.h"
#include "stores/Store.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <optional>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace realtime {
class RealtimeService;
}
} // namespace corvane

namespace corvane::shell {

class ServerSnapshotLoader;

// The navigation actions every panel calls: which server, channel, conversation or contact
// is shown. Navigation is store state; this only runs the steps that change it and the loads
// that go with them. Futures finish once the loads are in (they never fail).
class Navigator : public QObject, public servers::ServerNavigation, public social::SocialNavigation
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Navigation belongs to the main view")

public:
    Navigator(Stores &stores, api::Catalogue &catalogue, ServerSnapshotLoader &snapshots,
              realtime::RealtimeService &realtime, VoiceControl &voice, QObject *parent = nullptr);
    ~Navigator() override;

    Q_INVOKABLE void selectServer(const QString &serverId) override;
    // Finishes once the server's snapshot is in (or failed, leaving the previous data).
    QFuture<void> showServer(const QString &serverId);
    Q_INVOKABLE void selectChannel(const QString &channelId) override;
    // From a voice view: back to the text channel, then out of the room.
    Q_INVOKABLE void leaveVoiceChannel();
    Q_INVOKABLE void selectHome();
    // `user`: userId, username, displayName, avatarUrl, status and optionally
    // directConversationId.
    Q_INVOKABLE void openDirectMessage(const QVariantMap &user);
    void openDirectMessage(const DirectContact &user) override;
    // A user as the views pass it (the fields above) as a contact.
    static DirectContact contactFrom(const QVariantMap &user);
    Q_INVOKABLE void selectConversation(const QString &conversationId);
    // Reloads a server's structure for the panels that changed it.
    Q_INVOKABLE void refreshServer(const QString &serverId);
    QFuture<void> reloadServer(const QString &serverId) override;

    // A clicked desktop notification.
    QFuture<void> openNotificationTarget(const notifications::NotificationTarget &target);
    // An entry opened in the notification centre (after the centre marked it read).
    QFuture<void> openNotificationItem(const NotificationItem &item);

    // Goes back into the voice room remembered before a reload; true when it did.
    QFuture<bool> resumeVoiceRoom();
    // Straight out of the room, for a server that is going away under it.
    void leaveVoiceRoom() override { m_voice.leaveVoiceRoom(); }

    // The conversations of the friends workspace, newest activity first (`lastMessageAt`,
    // else `updatedAt`).
    static QList<Conversation> conversationsNewestFirst(const QHash<QString, Conversation> &all);

private:
    QFuture<std::optional<QList<Channel>>> loadSnapshot(const QString &serverId);
    void settleChannels(const QList<Channel> &channels);
    void stopWatchingScreenShare();
    void keepConversationSelected();
    void clearJumpTarget();
    QFuture<bool> ensureServerListed(const QString &serverId);
    QFuture<void> openConversation(const QString &conversationId, bool selectOnFailure);
    std::optional<Channel> findChannel(const QString &channelId) const;

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    ServerSnapshotLoader &m_snapshots;
    realtime::RealtimeService &m_realtime;
    VoiceControl &m_voice;
    Subscription m_conversations;
    Subscription m_workspace;
};

} // namespace corvane::shell
