/*
 * Builds the object graph of one interface instance, wires it together and takes it down again.
 * The constructor works from the bottom up: network policy and session, REST client and catalogue,
 * stores, presence and optional voice, then the hub, and last the navigator and view models that
 * refer to them. Small adapters let parts built early reach the hub or the context without knowing
 * them. After construction start() must run to load the stored session. From then on the auth
 * store drives followSignIn(), which switches what may exist only for a signed-in user.
 */
#include "shell/app/AppContext.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "net/PolicyNetworkAccessManager.h"
#include "notifications/DesktopNotifications.h"
#include "presence/PresenceController.h"
#include "realtime/ConnectionBanner.h"
#include "realtime/RealtimeService.h"
#include "realtime/events/EventCollaborators.h"
#include "realtime/events/RealtimeEventHandlers.h"
#include "servers/channels/ChannelDialogModel.h"
#include "session/Clock.h"
#include "session/InterfaceReloader.h"
#include "session/RestClient.h"
#include "session/Session.h"
#include "session/SessionAuthPersistence.h"
#include "session/StoredSession.h"
#include "shell/app/CatalogueSnapshotApi.h"
#include "shell/app/HostAttachmentTransfers.h"
#include "shell/app/HostChannel.h"
#include "shell/app/HostLanguageSync.h"
#include "shell/app/ServerSnapshotLoader.h"
#include "shell/app/SessionVoice.h"
#include "shell/app/SignOut.h"
#include "stores/Stores.h"
#include "voice/relay/RelayRoom.h"
#include "voice/session/VoiceHubActions.h"
#include "voice/session/VoiceSession.h"
#include "voice/shortcut/PushToTalkBinding.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLoggingCategory>

#include <corvane/BuildConfig.h>

namespace corvane::shell {

namespace {

// Breaks a cycle in construction: the event handlers need a way to leave hub groups, while the hub
// service needs the finished handlers to register them. The handlers get this adapter first, and
// the constructor fills in the target once the service exists.
class HubSubscriptions final : public realtime::RealtimeSubscriptions
{
public:
    // Not owned. Null until the hub service is built, and null again from the start of the
    // context's destructor.
    realtime::RealtimeService *target = nullptr;

    void leaveChannel(const QString &channelId) override
    {
        // Without a target the request is dropped, so a handler that runs during construction or
        // teardown does not touch a missing service.
        if (target)
            target->leaveChannel(channelId);
    }
    void leaveServer(const QString &serverId) override
    {
        if (target)
            target->leaveServer(serverId);
    }
};

// The open channel's hub group, through the hub service the context owns.
class ChannelGroups final : public messaging::ChannelSubscriptions
{
public:
    // Takes a reference, so unlike HubSubscriptions this adapter can be made only after the hub
    // service.
    explicit ChannelGroups(realtime::RealtimeService &realtime)
        : m_realtime(realtime)
    {}
    void joinChannel(const QString &channelId) override { m_realtime.joinChannel(channelId); }
    void leaveChannel(const QString &channelId) override { m_realtime.leaveChannel(channelId); }

private:
    realtime::RealtimeService &m_realtime;
};

// Gives the conversation view and its composer their hub group, typing notice and connection
// state. Calls go to the hub service, but the state is read from the realtime store.
class ConversationGroups final : public social::ConversationChannel
{
public:
    ConversationGroups(realtime::RealtimeService &realtime, const RealtimeStore &state)
        : m_realtime(realtime)
        , m_state(state)
    {}
    void joinConversation(const QString &id) override { m_realtime.joinConversation(id); }
    void leaveConversation(const QString &id) override { m_realtime.leaveConversation(id); }
    void sendConversationTyping(const QString &id) override
    {
        m_realtime.sendConversationTyping(id);
    }
    // Only the exact status "connected" counts; whatever else the store holds, such as a state on
    // the way to a connection, answers false.
    bool connected() const override { return m_state.state().status == QLatin1String("connected"); }

private:
    realtime::RealtimeService &m_realtime;
    const RealtimeStore &m_state;
};

// Lets the realtime event handlers end the session through the same AppContext::signOut() that the
// root and the user panel use, so a sign-out started by the hub takes the same steps.
class ContextSignOut final : public realtime::SignOutAction
{
public:
    explicit ContextSignOut(AppContext &context)
        : m_context(context)
    {}
    // The future of signOut() is dropped here: the caller gets no notice of when the sign-out has
    // finished.
    void logout() override { m_context.signOut(); }

private:
    AppContext &m_context;
};

} // namespace

// Helpers whose types stay out of the header. The context declares this struct ahead of the
// session, the stores and the view models, so it is destroyed after them; the view models hold raw
// pointers to the group adapters in here and rely on that.
struct AppContext::Internals
{
    // Dereferences the three storage pointers of the configuration, which is why they are required
    // and must be set before a context is constructed.
    explicit Internals(const AppConfig &config)
        : stored(*config.credentials, *config.localStorage, *config.sessionStorage)
        , authPersistence(stored)
    {}

    // Must stay declared before authPersistence, which is constructed from it.
    StoredSession stored;
    SessionAuthPersistence authPersistence;
    HubSubscriptions subscriptions;
    std::unique_ptr<ContextSignOut> signOut;
    std::unique_ptr<RestClient> rest;
    // The two subscriptions call back into the context or its locale, so the destructor resets
    // them by hand while the stores they watch still exist.
    Subscription authWatch;
    Subscription settingsWatch;
    // Undoes the click connection made by followSignIn(). Empty while there is none, so it is
    // tested before each call.
    std::function<void()> removeClickHandler;
    std::unique_ptr<HostLanguageSync> hostLanguage;
    std::unique_ptr<ChannelGroups> channelGroups;
    std::unique_ptr<ConversationGroups> conversationGroups;
};

// Members are initialised in the order of their declaration, so m_config is filled before
// Internals reads it. Internals is given m_config and not the parameter, which has been moved from
// by then.
AppContext::AppContext(AppConfig config, InterfaceReloader &reloader, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_internals(std::make_unique<Internals>(m_config))
    , m_locale(std::make_unique<l10n::LocaleController>())
{
    Q_ASSERT(m_config.credentials && m_config.localStorage && m_config.sessionStorage);
    // The default policy is written back into m_config, so the network manager and the URL checks
    // further down share one policy object. Those checks capture the shared pointer by value and
    // thereby keep the policy alive themselves.
    if (!m_config.networkPolicy) {
        m_config.networkPolicy =
            std::make_shared<const net::NetworkPolicy>(net::NetworkPolicyConfig::fromBuild());
    }
    m_network = std::make_unique<net::PolicyNetworkAccessManager>(m_config.networkPolicy);

    // The session comes before the stores because the REST client, and the catalogue on top of it,
    // need it. Its auth store is therefore handed over later, through setAuthStore().
    m_session = std::make_unique<Session>(m_config.endpoints, m_internals->stored, *m_network,
                                          Clock::system(), reloader);
    m_internals->rest = std::make_unique<RestClient>(*m_session);
    // Captures the controller's pointer and not the context. Lookup happens at the time of the
    // call, so a text follows the language in force then, not the one at construction.
    const auto translate = [locale = m_locale.get()](const QString &key,
                                                     const QVariantMap &params) {
        return locale->t(key, params);
    };
    m_catalogue = std::make_unique<api::Catalogue>(*m_internals->rest);
    m_snapshotApi = std::make_unique<CatalogueSnapshotApi>(m_catalogue->serverApi);
    // The auth store gets its persistence from Internals, so what it saves goes through the same
    // StoredSession that the session uses.
    m_stores = std::make_unique<Stores>(&m_internals->authPersistence, m_config.localStorage);
    m_session->setAuthStore(&m_stores->auth);
    m_snapshots = std::make_unique<ServerSnapshotLoader>(*m_snapshotApi, *m_stores);

    // Reads the id at each call instead of keeping a copy, so presence and the event handlers
    // follow a change of user without being rebuilt.
    const auto ownUserId = [stored = &m_internals->stored] {
        return stored->readStoredUserId();
    };

    presence::PresenceController::Options presence;
    presence.stores = m_stores.get();
    presence.localStorage = m_config.localStorage;
    presence.userApi = &m_catalogue->userApi;
    presence.ownUserId = ownUserId;
    presence.translate = translate;
    m_presence = std::make_unique<presence::PresenceController>(std::move(presence));

    if (m_config.voiceSession && !m_config.voice) {
        auto makeRoom = m_config.mediaRooms;
        // A configured factory wins. Otherwise each call makes a new relay room that checks its
        // URLs against the shared network policy.
        if (!makeRoom)
            makeRoom = [policy = m_config.networkPolicy] {
                return std::make_unique<voice::RelayRoom>(
                    [policy](const QUrl &url) { return policy->allows(url); });
            };
        // The collaborators are given by position, so their order here has to match the order of
        // the struct's fields.
        m_voice = std::make_unique<voice::VoiceSession>(voice::VoiceSession::Collaborators{
            *m_stores, *m_catalogue, *m_config.sessionStorage,
            [locale = m_locale.get()](const QString &key) { return locale->t(key); },
            std::move(makeRoom), m_config.audio});
        m_voiceHub = std::make_unique<voice::VoiceHubActions>(*m_voice);
        m_sessionVoice = std::make_unique<SessionVoice>(*m_voice);
        m_voicePanel = std::make_unique<voice::VoicePanelModel>(m_stores->voice, *m_voice);
        // Only built here; followSignIn() starts and stops it. It has to exist before the device
        // settings model below, which takes a pointer to it.
        m_pushToTalk =
            std::make_unique<voice::PushToTalkBinding>(voice::PushToTalkBinding::Collaborators{
                m_stores->settings, m_config.shortcuts,
                [session = m_voice.get()](bool pressed) { session->applyPushToTalkState(pressed); },
                [locale = m_locale.get()](const QString &key) {
                    return locale->t(key);
                }});
        m_voiceDevices = std::make_unique<voice::VoiceDeviceSettingsModel>(
            voice::VoiceDeviceSettingsModel::Collaborators{
                m_stores->settings, m_config.audio, m_pushToTalk.get(),
                [locale = m_locale.get()](const QString &key, const QVariantMap &values) {
                    return locale->t(key, values);
                },
                QGuiApplication::platformName()});
    }

    // Created before the handlers' options are filled, since they take its raw pointer.
    m_internals->signOut = std::make_unique<ContextSignOut>(*this);
    realtime::RealtimeEventHandlers::Options events;
    events.stores = m_stores.get();
    events.ownUserId = ownUserId;
    events.catalogue = m_catalogue.get();
    events.serverReloader = m_snapshots.get();
    events.translate = translate;
    events.timers = m_config.hubTimers;
    events.desktopNotifier = m_config.desktopNotifications;
    // The adapter has no target yet at this point; it is set right after the hub service has been
    // created.
    events.subscriptions = &m_internals->subscriptions;
    events.signOut = m_internals->signOut.get();
    // Null when the voice session was not built.
    events.voice = m_voiceHub.get();
    m_eventHandlers = std::make_unique<realtime::RealtimeEventHandlers>(std::move(events));

    realtime::RealtimeService::Options hub;
    hub.connection.hubUrl = m_config.endpoints.hubUrl();
    hub.connection.network = m_network.get();
    hub.connection.timers = m_config.hubTimers;
    hub.resumeSignals = m_config.resumeSignals;
    hub.connection.isUrlAllowed = [policy = m_config.networkPolicy](const QUrl &url) {
        return policy->allows(url);
    };
    // The service receives its handlers as a callback that it can run on a connection, so the
    // handlers must be built before the service and are captured by pointer.
    hub.registerEventHandlers = [handlers = m_eventHandlers.get()](realtime::HubConnection &c) {
        handlers->registerOn(c);
    };
    hub.publishPresence = [controller = m_presence.get()] {
        controller->publishPresence();
    };
    m_realtime = std::make_unique<realtime::RealtimeService>(*m_session, *m_stores, std::move(hub));
    // The hub asks the session for tokens; the session tells the hub by signal when they change
    // or go. Both die with this context, the hub first.
    connect(m_session.get(), &Session::accessTokenRefreshed, m_realtime.get(),
            [hub = m_realtime.get()](bool reconnectRealtime) {
                // The signal carries whether the hub has to reconnect. With false the token has
                // changed but the running connection is left alone.
                if (reconnectRealtime)
                    hub->restartSignalR();
            });
    connect(m_session.get(), &Session::signingOut, m_realtime.get(),
            &realtime::RealtimeService::stopSignalR);
    // From here on, leave requests from the event handlers reach the hub.
    m_internals->subscriptions.target = m_realtime.get();

    m_banner = std::make_unique<realtime::ConnectionBanner>(
        m_stores->realtime, *m_locale, [hub = m_realtime.get()] { return hub->restartSignalR(); });

    // The root can ask for a sign-out through the callback, which drops the future that signOut()
    // returns.
    m_root = std::make_unique<RootController>(RootController::Collaborators{
        m_catalogue->authApi, m_catalogue->inviteApi, *m_snapshots, *m_stores, *m_realtime,
        *m_presence, *m_locale, m_config.host, [this] {
            signOut();
        }});
    m_signIn = std::make_unique<SignInViewModel>(m_catalogue->authApi, m_catalogue->legalApi,
                                                 *m_session, *m_locale);
    // The silent fallback is made exactly when both other choices are missing, so the selection
    // below never dereferences a null pointer.
    if (!m_config.voice && !m_sessionVoice)
        m_noVoice = std::make_unique<NoVoice>();
    VoiceControl &voice = m_config.voice   ? *m_config.voice
                          : m_sessionVoice ? static_cast<VoiceControl &>(*m_sessionVoice)
                                           : *m_noVoice;
    // Most models below take the navigator by reference or pointer, so it has to be built ahead of
    // them.
    m_navigator =
        std::make_unique<Navigator>(*m_stores, *m_catalogue, *m_snapshots, *m_realtime, voice);
    m_main = std::make_unique<MainViewModel>(*m_stores, *m_catalogue, *m_navigator, *m_realtime,
                                             *m_locale);
    m_dock = std::make_unique<ServerDockModel>(*m_stores, *m_navigator, *m_locale);
    // Built before PeopleActions, which takes a reference to it.
    m_friendsPanel = std::make_unique<social::FriendsPanelModel>(*m_stores, *m_catalogue, *m_locale,
                                                                 m_navigator.get());
    m_people = std::make_unique<PeopleActions>(*m_stores, *m_catalogue, *m_navigator,
                                               *m_friendsPanel, *m_locale);
    m_createOrJoin =
        std::make_unique<servers::CreateOrJoinModel>(m_stores->server, *m_catalogue, *m_locale);
    m_serverRemoval =
        std::make_unique<servers::ServerRemovalModel>(servers::ServerRemovalModel::Collaborators{
            *m_stores, *m_catalogue, *m_realtime, *m_navigator, *m_locale});
    // The dock only emits requests and the dialogs open themselves in answer, so neither needs to
    // know the other. The channel tree is connected to the settings and removal dialogs in the
    // same way below.
    connect(m_dock.get(), &ServerDockModel::addServerRequested, m_createOrJoin.get(),
            &servers::CreateOrJoinModel::show);
    connect(m_dock.get(), &ServerDockModel::removalRequested, m_serverRemoval.get(),
            &servers::ServerRemovalModel::show);
    m_serverSettings = std::make_unique<servers::ServerSettingsModel>(*m_stores, *m_catalogue,
                                                                      *m_navigator, *m_locale);
    connect(m_dock.get(), &ServerDockModel::serverSettingsRequested, m_serverSettings.get(),
            &servers::ServerSettingsModel::show);
    servers::ServerInvitesModel::Options invites;
    invites.stores = m_stores.get();
    invites.catalogue = m_catalogue.get();
    invites.locale = m_locale.get();
    invites.endpoints = m_config.endpoints;
    invites.copy = [](const QString &text) {
        QGuiApplication::clipboard()->setText(text);
    };
    m_serverInvites = std::make_unique<servers::ServerInvitesModel>(std::move(invites));
    m_channelTree = std::make_unique<servers::ChannelTreePanel>(
        servers::ChannelTreePanel::Collaborators{*m_stores, *m_catalogue, *m_navigator, *m_locale});
    connect(m_channelTree.get(), &servers::ChannelTreePanel::serverSettingsRequested,
            m_serverSettings.get(), &servers::ServerSettingsModel::show);
    connect(m_channelTree.get(), &servers::ChannelTreePanel::removalRequested,
            m_serverRemoval.get(), &servers::ServerRemovalModel::show);
    m_inbox = std::make_unique<social::InboxModel>(*m_stores, *m_locale);
    // One adapter serves both the conversation view and its composer, so they share the same hub
    // access and the same idea of being connected.
    m_internals->conversationGroups =
        std::make_unique<ConversationGroups>(*m_realtime, m_stores->realtime);
    social::ConversationViewModel::Options conversation;
    conversation.stores = m_stores.get();
    conversation.catalogue = m_catalogue.get();
    conversation.channel = m_internals->conversationGroups.get();
    conversation.locale = m_locale.get();
    conversation.imagePolicy = [policy = m_config.networkPolicy](const QUrl &url) {
        return policy->allows(url);
    };
    m_conversationView = std::make_unique<social::ConversationViewModel>(std::move(conversation));
    social::ConversationComposerModel::Options conversationComposer;
    conversationComposer.stores = m_stores.get();
    conversationComposer.catalogue = m_catalogue.get();
    conversationComposer.locale = m_locale.get();
    // The composer, the call model and the group dialogs work on the view's conversation, so the
    // view must be built first.
    conversationComposer.view = m_conversationView.get();
    conversationComposer.channel = m_internals->conversationGroups.get();
    conversationComposer.reloadFriends = [panel = m_friendsPanel.get()] {
        return panel->refreshOverview();
    };
    conversationComposer.imagePolicy = [policy = m_config.networkPolicy](const QUrl &url) {
        return policy->allows(url);
    };
    m_conversationComposer =
        std::make_unique<social::ConversationComposerModel>(std::move(conversationComposer));
    social::ConversationCallModel::Options call;
    call.stores = m_stores.get();
    call.locale = m_locale.get();
    call.view = m_conversationView.get();
    call.control = m_sessionVoice.get();
    // Selects home first and the conversation second; keep the order, since the second step names
    // a place within what the first one shows.
    call.openConversation = [navigator = m_navigator.get()](const QString &conversationId) {
        navigator->selectHome();
        navigator->selectConversation(conversationId);
    };
    m_conversationCall = std::make_unique<social::ConversationCallModel>(std::move(call));
    social::InviteCards::Options cards;
    cards.stores = m_stores.get();
    cards.invites = &m_catalogue->inviteApi;
    cards.locale = m_locale.get();
    // Joining from a card goes through the root, so it takes the root's own path for invite codes
    // instead of a second one.
    cards.join = [root = m_root.get()](const QString &code) {
        return root->joinInvite(code);
    };
    m_inviteCards = std::make_unique<social::InviteCards>(std::move(cards));
    social::GroupPickerModel::Options picker;
    picker.stores = m_stores.get();
    picker.catalogue = m_catalogue.get();
    picker.locale = m_locale.get();
    picker.view = m_conversationView.get();
    picker.createGroup = [people = m_people.get()](const QStringList &ids, const QString &name) {
        return people->createGroup(ids, name);
    };
    m_groupPicker = std::make_unique<social::GroupPickerModel>(std::move(picker));
    m_renameGroup = std::make_unique<social::RenameGroupModel>(*m_stores, *m_catalogue, *m_locale,
                                                               *m_conversationView);
    m_profileDialog = std::make_unique<social::ProfileDialogModel>(*m_stores, *m_catalogue,
                                                                   *m_locale, *m_navigator);
    m_memberPopout = std::make_unique<social::MemberPopoutModel>(*m_stores, *m_catalogue, *m_locale,
                                                                 m_navigator.get());
    m_settings = std::make_unique<SettingsDialogModel>(m_stores->server);
    m_profileSettings = std::make_unique<ProfileSettingsModel>(
        *m_stores, *m_catalogue, *m_locale, m_config.host, QString::fromLatin1(build::version));
    m_serverPreferences =
        std::make_unique<ServerPreferencesModel>(*m_stores, *m_catalogue, *m_locale);
    m_voiceSettings = std::make_unique<VoiceSettingsModel>(m_stores->settings);
    m_userPanel =
        std::make_unique<UserPanelModel>(*m_stores, *m_presence, *m_locale, [this] { signOut(); });
    connect(m_userPanel.get(), &UserPanelModel::settingsRequested, m_settings.get(),
            [settings = m_settings.get()](const QString &tab) { settings->open(tab); });
    connect(m_userPanel.get(), &UserPanelModel::profileRequested, m_profileDialog.get(),
            [profile = m_profileDialog.get()] { profile->open(QString()); });
    m_internals->channelGroups = std::make_unique<ChannelGroups>(*m_realtime);
    messaging::ChannelViewModel::Options channel;
    channel.stores = m_stores.get();
    channel.messages = &m_catalogue->messageApi;
    channel.servers = &m_catalogue->serverApi;
    channel.friends = &m_catalogue->friendsApi;
    channel.openDirectMessage = [this](const DirectContact &person) {
        if (m_navigator)
            m_navigator->openDirectMessage(person);
    };
    channel.subscriptions = m_internals->channelGroups.get();
    channel.locale = m_locale.get();
    channel.imagePolicy = [policy = m_config.networkPolicy](const QUrl &url) {
        return policy->allows(url);
    };
    m_channelView = std::make_unique<messaging::ChannelViewModel>(std::move(channel));
    // Shared by the composer for sending and the saver for downloads, so it is created before
    // both. It is given the host pointer even when that is null, as it is outside the desktop
    // shell.
    m_attachmentTransfers = std::make_unique<HostAttachmentTransfers>(m_config.host);
    messaging::ComposerModel::Options composer;
    composer.transfers = m_attachmentTransfers.get();
    composer.stores = m_stores.get();
    composer.messages = &m_catalogue->messageApi;
    composer.previews = &m_catalogue->linkPreviewApi;
    composer.locale = m_locale.get();
    // Ties the composer to the channel view, which therefore has to exist already.
    composer.channel = m_channelView.get();
    composer.sendTyping = [realtime = m_realtime.get()](const QString &channelId) {
        realtime->sendTyping(channelId);
    };
    composer.imagePolicy = [policy = m_config.networkPolicy](const QUrl &url) {
        return policy->allows(url);
    };
    m_composer = std::make_unique<messaging::ComposerModel>(std::move(composer));
    m_attachmentSaver = std::make_unique<messaging::AttachmentSaver>(
        *m_stores, m_catalogue->messageApi, *m_locale, m_attachmentTransfers.get(),
        [policy = m_config.networkPolicy](const QUrl &url) { return policy->allows(url); });
    // The opener returns a future with an error text, so the model can tell a link that opened
    // (empty text) from one that did not.
    m_links = std::make_unique<messaging::LinkOpenModel>(
        *m_stores, m_config.localStorage, *m_locale,
        [this](const QString &url) { return openExternalUrl(url); });
    m_notificationCentre = std::make_unique<NotificationCentreModel>(
        m_stores->notification, m_stores->server, m_catalogue->notificationApi, *m_locale,
        [this](const NotificationItem &item) { openNotificationItem(item); });

    // Without a credential store the tokens live in memory for this run only; the user hears
    // about it once, when there is a session to lose.
    connect(&m_internals->stored, &StoredSession::persistenceUnavailable, this, [this] {
        // The connection is made in the constructor, before start() initialises the stored
        // session, so a signal sent during that initialisation is not missed.
        m_stores->toast.info(m_locale->t(QStringLiteral("app.session.notPersistent")));
    });

    // The language follows the saved preference, here and whenever the settings change it.
    m_locale->setLocalePreference(m_stores->settings.state().localePreference);
    // The callback is not limited to language changes: it passes the preference on after a change
    // to other settings too, with the value it already had. The line above covers the value
    // present at construction, before this subscription exists.
    m_internals->settingsWatch = m_stores->settings.subscribe(
        [locale = m_locale.get()](const SettingsState &next, const SettingsState &) {
            locale->setLocalePreference(next.localePreference);
        });
    m_internals->hostLanguage = std::make_unique<HostLanguageSync>(m_config.host, *m_locale);

    m_internals->authWatch =
        m_stores->auth.subscribe([this](const AuthState &next, const AuthState &previous) {
            // Auth state also changes without a sign-in or sign-out. A step from true to true
            // stops here, while false to true goes on and sets up the signed-in state.
            if (next.isAuthenticated == previous.isAuthenticated)
                return;
            // Runs before the signal, so that whoever reacts to signedInChanged finds the dialogs
            // already closed and push-to-talk already switched.
            followSignIn(next.isAuthenticated);
            emit signedInChanged();
        });
}

// The result is an error text, and an empty one means success. Both branches keep to this, so
// callers need not know which one ran.
QFuture<QString> AppContext::openExternalUrl(const QString &url)
{
    // In the desktop shell the host process opens the address and its error text is passed on
    // unchanged.
    if (m_config.host) {
        return async::continueWith(m_config.host->invoke(QStringLiteral("open_external_url"),
                                                         QJsonObject{{QStringLiteral("url"), url}}),
                                   this, [](const HostAnswer &answer) { return answer.error; });
    }
    // Outside the desktop shell the platform opens it.
    return QtFuture::makeReadyFuture(QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode))
                                         ? QString()
                                         : QStringLiteral("not opened"));
}

// The body runs before any member is destroyed, so stores, locale and hub still exist while the
// ties between them are cut. The members then go in the reverse order of their declaration.
AppContext::~AppContext()
{
    // The hub goes first so that no event reaches handlers or stores being torn down.
    m_internals->subscriptions.target = nullptr;
    // Internals is destroyed after the stores, so leaving the subscriptions to its own destructor
    // would release them when the stores are already gone.
    m_internals->authWatch.reset();
    m_internals->settingsWatch.reset();
    // Holds a reference to the locale controller, which is also destroyed before Internals, so it
    // has to go now.
    m_internals->hostLanguage.reset();
    // The notifications object belongs to the run and outlives this context, so its click
    // connection is removed explicitly.
    if (m_internals->removeClickHandler)
        m_internals->removeClickHandler();
}

QFuture<void> AppContext::start()
{
    // The steps depend on each other: the auth store can read the session only after the
    // credential store has answered, and the root starts last, when it is settled whether somebody
    // is signed in.
    return async::continueWith(m_internals->stored.initialise(), this, [this] {
        m_stores->auth.initFromStorage();
        // Loading the auth store may already have triggered the subscription and with it
        // followSignIn(true). A second call is tolerated because that method removes the old click
        // connection before it makes a new one.
        if (isSignedIn())
            followSignIn(true);
        m_root->start();
    });
}

QFuture<void> AppContext::signOut()
{
    // Closing dialogs and releasing the shortcut is not done here; it follows from the auth
    // subscription once the store no longer reports a signed-in user. The voice argument is null
    // when no voice session was built.
    return shell::signOut(*m_session, *m_realtime, *m_stores, m_sessionVoice.get());
}

void AppContext::openNotificationItem(const NotificationItem &item)
{
    m_navigator->openNotificationItem(item);
}

// A click on a desktop notification opens its place only while somebody is signed in.
void AppContext::followSignIn(bool signedIn)
{
    // Runs for both directions. On sign-out it ends the reaction to clicks; on a repeated sign-in
    // it prevents a second connection, which would open the target twice for one click.
    if (m_internals->removeClickHandler) {
        m_internals->removeClickHandler();
        m_internals->removeClickHandler = nullptr;
    }
    // Push-to-talk's shortcut is held only while somebody is signed in.
    if (m_pushToTalk) {
        // The binding exists only with a real voice session, hence the test around this.
        if (signedIn)
            m_pushToTalk->start();
        else
            m_pushToTalk->stop();
    }
    if (!signedIn) {
        // The next user starts with no dialog of the previous one open and an empty form.
        m_signIn->clear();
        // The dialogs belong to the context and not to a user, so they live on across a sign-out
        // and would otherwise stay open for whoever signs in next.
        m_createOrJoin->close();
        m_serverRemoval->close();
        m_settings->close();
        m_serverSettings->close();
        m_channelTree->dialog()->cancel();
    }
    if (signedIn && m_config.desktopNotifications) {
        Navigator *navigator = m_navigator.get();
        // The navigator is the context object of the connection, so Qt also drops it when the
        // navigator is destroyed.
        const QMetaObject::Connection clicks =
            connect(m_config.desktopNotifications, &notifications::DesktopNotifications::clicked,
                    navigator, [navigator](const notifications::NotificationTarget &target) {
                        navigator->openNotificationTarget(target);
                    });
        // Keeps a copy of the connection handle, so exactly this connection is cut and others to
        // the same signal stay.
        m_internals->removeClickHandler = [clicks] {
            QObject::disconnect(clicks);
        };
    }
}

// Defined here because the header only declares Internals and cannot look inside it.
ApiClient &AppContext::api()
{
    return *m_internals->rest;
}

bool AppContext::isSignedIn() const
{
    // The auth store is the single source of this answer; the context keeps no flag of its own
    // that could differ from it.
    return m_stores->auth.state().isAuthenticated;
}

} // namespace corvane::shell
