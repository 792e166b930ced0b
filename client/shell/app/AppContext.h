#pragma once

#include "l10n/LocaleController.h"
#include "messaging/attachments/AttachmentSaver.h"
#include "messaging/channel/ChannelViewModel.h"
#include "messaging/composer/ComposerModel.h"
#include "messaging/links/LinkOpenModel.h"
#include "realtime/ConnectionBanner.h"
#include "servers/channels/ChannelTreePanel.h"
#include "servers/dialogs/CreateOrJoinModel.h"
#include "servers/dialogs/ServerRemovalModel.h"
#include "servers/invites/ServerInvitesModel.h"
#include "servers/settings/ServerSettingsModel.h"
#include "session/ServiceEndpoints.h"
#include "shell/main/MainViewModel.h"
#include "shell/main/PeopleActions.h"
#include "shell/main/ServerDockModel.h"
#include "shell/main/UserPanelModel.h"
#include "shell/notifications/NotificationCentreModel.h"
#include "shell/root/RootController.h"
#include "shell/settings/ProfileSettingsModel.h"
#include "shell/settings/ServerPreferencesModel.h"
#include "shell/settings/SettingsDialogModel.h"
#include "shell/settings/VoiceSettingsModel.h"
#include "shell/signin/SignInViewModel.h"
#include "social/call/ConversationCallModel.h"
#include "social/conversation/ConversationComposerModel.h"
#include "social/conversation/ConversationViewModel.h"
#include "social/friends/FriendsPanelModel.h"
#include "social/groups/GroupPickerModel.h"
#include "social/groups/RenameGroupModel.h"
#include "social/inbox/InboxModel.h"
#include "social/invites/InviteCards.h"
#include "social/profile/MemberPopoutModel.h"
#include "social/profile/ProfileDialogModel.h"
#include "voice/panel/VoicePanelModel.h"
#include "voice/settings/VoiceDeviceSettingsModel.h"

#include <QFuture>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace corvane {
class ApiClient;
class CredentialStore;
class InterfaceReloader;
class KeyValueStorage;
class Session;
class SessionStorage;
struct Stores;
namespace api {
struct Catalogue;
}
namespace notifications {
class DesktopNotifications;
}
namespace net {
class NetworkPolicy;
}
namespace presence {
class PresenceController;
}
namespace realtime {
class HubTimerFactory;
class RealtimeEventHandlers;
class RealtimeService;
class ResumeSignals;
} // namespace realtime
} // namespace corvane

namespace corvane::voice {
class AudioEngine;
class GlobalShortcuts;
class MediaRoom;
class PushToTalkBinding;
class VoiceHubActions;
class VoiceSession;
} // namespace corvane::voice

namespace corvane::shell {

class HostChannel;
class SessionVoice;
class ServerSnapshotApi;
class ServerSnapshotLoader;

// What one interface instance is built from. Everything here outlives the instance: a reload of
// the interface builds a new AppContext from the same configuration.
struct AppConfig
{
    ServiceEndpoints endpoints;
    std::shared_ptr<const net::NetworkPolicy> networkPolicy;
    CredentialStore *credentials = nullptr;   // required
    KeyValueStorage *localStorage = nullptr;  // required: "user", preferences, settings
    SessionStorage *sessionStorage = nullptr; // required: per-run entries that survive a reload
    HostChannel *host = nullptr;              // none outside the desktop shell
    // Set up once per run, before the first instance; none: no desktop notifications.
    notifications::DesktopNotifications *desktopNotifications = nullptr;
    std::shared_ptr<realtime::HubTimerFactory> hubTimers; // Qt timers when empty
    // Network back, machine awake: a hub that is down tries at once. None: timed tries only.
    realtime::ResumeSignals *resumeSignals = nullptr;
    VoiceControl *voice = nullptr; // a stand-in for navigation's voice calls (tests)
    // The voice session, built only when asked for (the application does; most tests of the
    // shell do not) and unless `voice` stands in. Rooms are the service's relay unless
    // `mediaRooms` makes others; the audio engine is the run's (none: rooms are joined without
    // sound).
    bool voiceSession = false;
    voice::AudioEngine *audio = nullptr;
    std::function<std::unique_ptr<voice::MediaRoom>()> mediaRooms;
    // The desktop's global shortcuts for push-to-talk; none: "unsupported".
    voice::GlobalShortcuts *shortcuts = nullptr;
};

// The composition root of one interface instance: the session, the REST client and catalogue,
// the stores, the hub connection with its event handlers, presence and localisation, and the
// view models built on them. "Reload the interface" destroys the whole context and builds a new
// one; nothing of an old instance survives but what AppConfig names.
class AppContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface's context is built by the application.")
    Q_PROPERTY(corvane::l10n::LocaleController *locale READ localePointer CONSTANT)
    Q_PROPERTY(corvane::realtime::ConnectionBanner *connectionBanner READ connectionBanner CONSTANT)
    Q_PROPERTY(corvane::shell::RootController *root READ root CONSTANT)
    Q_PROPERTY(
        corvane::shell::NotificationCentreModel *notifications READ notificationCentre CONSTANT)
    Q_PROPERTY(corvane::shell::SignInViewModel *signIn READ signInView CONSTANT)
    Q_PROPERTY(corvane::shell::MainViewModel *main READ mainView CONSTANT)
    Q_PROPERTY(corvane::shell::ServerDockModel *dock READ dock CONSTANT)
    Q_PROPERTY(corvane::shell::PeopleActions *people READ people CONSTANT)
    Q_PROPERTY(corvane::servers::CreateOrJoinModel *createOrJoin READ createOrJoin CONSTANT)
    Q_PROPERTY(corvane::servers::ServerRemovalModel *serverRemoval READ serverRemoval CONSTANT)
    Q_PROPERTY(corvane::servers::ServerSettingsModel *serverSettings READ serverSettings CONSTANT)
    Q_PROPERTY(corvane::servers::ServerInvitesModel *serverInvites READ serverInvites CONSTANT)
    Q_PROPERTY(corvane::servers::ChannelTreePanel *channelTree READ channelTree CONSTANT)
    Q_PROPERTY(corvane::social::FriendsPanelModel *friendsPanel READ friendsPanel CONSTANT)
    Q_PROPERTY(corvane::social::InboxModel *inbox READ inbox CONSTANT)
    Q_PROPERTY(
        corvane::social::ConversationViewModel *conversationView READ conversationView CONSTANT)
    Q_PROPERTY(corvane::social::ConversationComposerModel *conversationComposer READ
                   conversationComposer CONSTANT)
    Q_PROPERTY(
        corvane::social::ConversationCallModel *conversationCall READ conversationCall CONSTANT)
    Q_PROPERTY(corvane::social::InviteCards *inviteCards READ inviteCards CONSTANT)
    Q_PROPERTY(corvane::social::GroupPickerModel *groupPicker READ groupPicker CONSTANT)
    Q_PROPERTY(corvane::social::RenameGroupModel *renameGroup READ renameGroup CONSTANT)
    Q_PROPERTY(corvane::social::ProfileDialogModel *profileDialog READ profileDialog CONSTANT)
    Q_PROPERTY(corvane::social::MemberPopoutModel *memberPopout READ memberPopout CONSTANT)
    Q_PROPERTY(corvane::shell::SettingsDialogModel *settings READ settings CONSTANT)
    Q_PROPERTY(corvane::shell::ProfileSettingsModel *profileSettings READ profileSettings CONSTANT)
    Q_PROPERTY(
        corvane::shell::ServerPreferencesModel *serverPreferences READ serverPreferences CONSTANT)
    Q_PROPERTY(corvane::shell::VoiceSettingsModel *voiceSettings READ voiceSettings CONSTANT)
    // None without a voice service.
    Q_PROPERTY(corvane::voice::VoicePanelModel *voicePanel READ voicePanel CONSTANT)
    Q_PROPERTY(corvane::voice::VoiceDeviceSettingsModel *voiceDevices READ voiceDevices CONSTANT)
    Q_PROPERTY(corvane::shell::UserPanelModel *userPanel READ userPanel CONSTANT)
    Q_PROPERTY(corvane::messaging::ChannelViewModel *channelView READ channelView CONSTANT)
    Q_PROPERTY(corvane::messaging::LinkOpenModel *links READ links CONSTANT)
    Q_PROPERTY(corvane::messaging::ComposerModel *composer READ composer CONSTANT)
    Q_PROPERTY(corvane::messaging::AttachmentSaver *attachmentSaver READ attachmentSaver CONSTANT)
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY signedInChanged)

public:
    AppContext(AppConfig config, InterfaceReloader &reloader, QObject *parent = nullptr);
    ~AppContext() override;

    // Reads the stored session (the credential store answers asynchronously), signs in from it
    // when a user and an access token were stored, and starts the root (tray, links). Finishes
    // when the root may decide between the sign-in view and the main view.
    QFuture<void> start();

    // The whole sign-out: leave voice, stop the hub, clear the stored session, reset the stores.
    QFuture<void> signOut();

    const AppConfig &config() const { return m_config; }
    ServiceEndpoints endpoints() const { return m_config.endpoints; }
    QNetworkAccessManager &network() { return *m_network; }
    Session &session() { return *m_session; }
    ApiClient &api();
    api::Catalogue &catalogue() { return *m_catalogue; }
    ServerSnapshotLoader &snapshots() { return *m_snapshots; }
    Stores &stores() { return *m_stores; }
    realtime::RealtimeService &realtime() { return *m_realtime; }
    realtime::RealtimeEventHandlers &eventHandlers() { return *m_eventHandlers; }
    presence::PresenceController &presence() { return *m_presence; }
    l10n::LocaleController &locale() { return *m_locale; }
    HostChannel *host() const { return m_config.host; }
    RootController *root() const { return m_root.get(); }
    SignInViewModel *signInView() const { return m_signIn.get(); }
    Navigator *navigator() const { return m_navigator.get(); }
    MainViewModel *mainView() const { return m_main.get(); }
    ServerDockModel *dock() const { return m_dock.get(); }
    PeopleActions *people() const { return m_people.get(); }
    servers::CreateOrJoinModel *createOrJoin() const { return m_createOrJoin.get(); }
    servers::ServerRemovalModel *serverRemoval() const { return m_serverRemoval.get(); }
    servers::ServerSettingsModel *serverSettings() const { return m_serverSettings.get(); }
    servers::ServerInvitesModel *serverInvites() const { return m_serverInvites.get(); }
    servers::ChannelTreePanel *channelTree() const { return m_channelTree.get(); }
    social::FriendsPanelModel *friendsPanel() const { return m_friendsPanel.get(); }
    social::InboxModel *inbox() const { return m_inbox.get(); }
    social::ConversationViewModel *conversationView() const { return m_conversationView.get(); }
    social::ConversationCallModel *conversationCall() const { return m_conversationCall.get(); }
    social::ConversationComposerModel *conversationComposer() const
    {
        return m_conversationComposer.get();
    }
    social::InviteCards *inviteCards() const { return m_inviteCards.get(); }
    social::GroupPickerModel *groupPicker() const { return m_groupPicker.get(); }
    social::RenameGroupModel *renameGroup() const { return m_renameGroup.get(); }
    social::ProfileDialogModel *profileDialog() const { return m_profileDialog.get(); }
    social::MemberPopoutModel *memberPopout() const { return m_memberPopout.get(); }
    SettingsDialogModel *settings() const { return m_settings.get(); }
    ProfileSettingsModel *profileSettings() const { return m_profileSettings.get(); }
    ServerPreferencesModel *serverPreferences() const { return m_serverPreferences.get(); }
    VoiceSettingsModel *voiceSettings() const { return m_voiceSettings.get(); }
    voice::VoicePanelModel *voicePanel() const { return m_voicePanel.get(); }
    voice::VoiceDeviceSettingsModel *voiceDevices() const { return m_voiceDevices.get(); }
    UserPanelModel *userPanel() const { return m_userPanel.get(); }
    NotificationCentreModel *notificationCentre() const { return m_notificationCentre.get(); }
    messaging::ChannelViewModel *channelView() const { return m_channelView.get(); }
    messaging::LinkOpenModel *links() const { return m_links.get(); }
    messaging::ComposerModel *composer() const { return m_composer.get(); }
    messaging::AttachmentSaver *attachmentSaver() const { return m_attachmentSaver.get(); }

    bool isSignedIn() const;

signals:
    void signedInChanged();

private:
    void openNotificationItem(const NotificationItem &item);
    // Through the host's command, or the platform without the desktop shell; an empty answer
    // when it opened.
    QFuture<QString> openExternalUrl(const QString &url);
    void followSignIn(bool signedIn);
    l10n::LocaleController *localePointer() const { return m_locale.get(); }
    realtime::ConnectionBanner *connectionBanner() const { return m_banner.get(); }

    struct Internals;

    AppConfig m_config;
    std::unique_ptr<Internals> m_internals;
    std::unique_ptr<l10n::LocaleController> m_locale;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<api::Catalogue> m_catalogue;
    std::unique_ptr<ServerSnapshotApi> m_snapshotApi;
    std::unique_ptr<Stores> m_stores;
    std::unique_ptr<ServerSnapshotLoader> m_snapshots;
    std::unique_ptr<presence::PresenceController> m_presence;
    std::unique_ptr<realtime::RealtimeEventHandlers> m_eventHandlers;
    std::unique_ptr<realtime::RealtimeService> m_realtime;
    std::unique_ptr<realtime::ConnectionBanner> m_banner;
    std::unique_ptr<RootController> m_root;
    std::unique_ptr<SignInViewModel> m_signIn;
    std::unique_ptr<voice::VoiceSession> m_voice;
    std::unique_ptr<voice::VoiceHubActions> m_voiceHub;
    std::unique_ptr<SessionVoice> m_sessionVoice;
    std::unique_ptr<voice::VoicePanelModel> m_voicePanel;
    std::unique_ptr<voice::PushToTalkBinding> m_pushToTalk;
    std::unique_ptr<voice::VoiceDeviceSettingsModel> m_voiceDevices;
    std::unique_ptr<VoiceControl> m_noVoice;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<MainViewModel> m_main;
    std::unique_ptr<ServerDockModel> m_dock;
    std::unique_ptr<PeopleActions> m_people;
    std::unique_ptr<servers::CreateOrJoinModel> m_createOrJoin;
    std::unique_ptr<servers::ServerRemovalModel> m_serverRemoval;
    std::unique_ptr<servers::ServerSettingsModel> m_serverSettings;
    std::unique_ptr<servers::ServerInvitesModel> m_serverInvites;
    std::unique_ptr<servers::ChannelTreePanel> m_channelTree;
    std::unique_ptr<social::FriendsPanelModel> m_friendsPanel;
    std::unique_ptr<social::InboxModel> m_inbox;
    std::unique_ptr<social::ConversationViewModel> m_conversationView;
    std::unique_ptr<social::ConversationComposerModel> m_conversationComposer;
    std::unique_ptr<social::ConversationCallModel> m_conversationCall;
    std::unique_ptr<social::InviteCards> m_inviteCards;
    std::unique_ptr<social::GroupPickerModel> m_groupPicker;
    std::unique_ptr<social::RenameGroupModel> m_renameGroup;
    std::unique_ptr<social::ProfileDialogModel> m_profileDialog;
    std::unique_ptr<social::MemberPopoutModel> m_memberPopout;
    std::unique_ptr<SettingsDialogModel> m_settings;
    std::unique_ptr<ProfileSettingsModel> m_profileSettings;
    std::unique_ptr<ServerPreferencesModel> m_serverPreferences;
    std::unique_ptr<VoiceSettingsModel> m_voiceSettings;
    std::unique_ptr<UserPanelModel> m_userPanel;
    std::unique_ptr<messaging::ChannelViewModel> m_channelView;
    std::unique_ptr<messaging::LinkOpenModel> m_links;
    std::unique_ptr<messaging::AttachmentTransfers> m_attachmentTransfers;
    std::unique_ptr<messaging::ComposerModel> m_composer;
    std::unique_ptr<messaging::AttachmentSaver> m_attachmentSaver;
    std::unique_ptr<NotificationCentreModel> m_notificationCentre;
};

} // namespace corvane::shell
