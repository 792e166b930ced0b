/*
 * Derives the main page's view from the stores and runs the loads that follow a sign-in. Store and
 * language changes lead to refresh(), which rebuilds the whole view and signals only if it
 * differs. start() asks for servers, notifications, friends and conversations side by side, then
 * starts the realtime connection, tries to resume a voice room and may open the first server. The
 * run number m_run ties those later steps to their start(), and stop() moves it on so that they no
 * longer act.
 */
#include "shell/main/MainViewModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "realtime/RealtimeService.h"
#include "shell/main/MainRules.h"
#include "shell/main/Navigator.h"
#include "stores/Stores.h"

#include <QPromise>

#include <algorithm>
#include <memory>

namespace corvane::shell {

namespace {

// No active server, or one whose channels are not in the store yet, gives an empty list.
QList<Channel> activeServerChannels(const ServerState &state)
{
    return state.activeServerId ? state.channels.value(*state.activeServerId) : QList<Channel>{};
}

std::optional<Channel> channelIn(const QList<Channel> &channels, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const Channel &channel : channels) {
        if (channel.id == *id)
            return channel;
    }
    return std::nullopt;
}

} // namespace

// MainViewModel -------------------------------------------------------------------------------

MainViewModel::MainViewModel(Stores &stores, api::Catalogue &catalogue, Navigator &navigator,
                             realtime::RealtimeService &realtime, l10n::LocaleController &locale,
                             QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_navigator(navigator)
    , m_realtime(realtime)
    , m_locale(locale)
{
    // Computed before the subscriptions so that the first change is compared with a real view and
    // not with an empty one.
    m_view = currentView();
    m_servers = m_stores.server.subscribe([this](const ServerState &next,
                                                 const ServerState &previous) {
        // The view carries only the number of members, so a change inside a member that leaves the
        // count alone needs no rebuild.
        const auto memberCount = [](const ServerState &state) {
            return state.activeServerId ? state.members.value(*state.activeServerId).size() : 0;
        };
        if (next.servers != previous.servers || next.activeServerId != previous.activeServerId ||
            next.activeChannelId != previous.activeChannelId ||
            next.activeTextChannelId != previous.activeTextChannelId ||
            activeServerChannels(next) != activeServerChannels(previous) ||
            memberCount(next) != memberCount(previous))
            refresh();
    });
    m_workspace = m_stores.workspace.subscribe(
        [this](const WorkspaceState &, const WorkspaceState &) { refresh(); });
    // Only the voice fields that currentView() reads are compared. A field added to the view has
    // to be added here too, or its changes will not show.
    m_voice = m_stores.voice.subscribe([this](const VoiceState &next, const VoiceState &previous) {
        if (next.activeScreenShareUserId != previous.activeScreenShareUserId ||
            next.screenShares != previous.screenShares ||
            next.activeScope != previous.activeScope ||
            next.activeChannelId != previous.activeChannelId)
            refresh();
    });
    // The default focus text is stored already translated, so a new language means building the
    // view again.
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, &MainViewModel::refresh);
}

MainViewModel::~MainViewModel() = default;

bool MainViewModel::showEmptyCard() const
{
    return m_view.workspace == QLatin1String("server") && !m_view.hasActiveServer;
}

MainViewModel::View MainViewModel::currentView() const
{
    const ServerState &servers = m_stores.server.state();
    const VoiceState &voice = m_stores.voice.state();
    View view;
    view.workspace = m_stores.workspace.state().activeWorkspace;

    // The active id alone is not enough: if it names a server that is not in the list, the view
    // counts as having no active server.
    std::optional<Server> active;
    if (servers.activeServerId) {
        for (const Server &server : servers.servers) {
            if (server.id == *servers.activeServerId)
                active = server;
        }
    }
    view.hasActiveServer = active.has_value();
    // The fields below keep their defaults; only the workspace is filled in.
    if (!active)
        return view;
    view.activeServerName = active->name;

    const QList<Channel> channels = servers.channels.value(active->id);
    view.focusText = m_locale.t(QStringLiteral("app.page.serverFocusDefault"));
    // The first text channel with a topic that is not blank supplies the text. Trimming serves the
    // test only, and the topic is shown as written.
    for (const Channel &channel : channels) {
        if (channel.isText() && channel.topic && !channel.topic->trimmed().isEmpty()) {
            view.focusText = *channel.topic;
            break;
        }
    }
    view.memberCount = int(servers.members.value(active->id).size());
    view.activeTextChannelId = servers.activeTextChannelId.value_or(QString());

    // The chosen user must still be among the running shares; an id left over from an ended share
    // does not count as watching.
    const bool watching = voice.activeScreenShareUserId &&
                          std::any_of(voice.screenShares.cbegin(), voice.screenShares.cend(),
                                      [&](const ScreenShare &share) {
                                          return share.userId == *voice.activeScreenShareUserId;
                                      });
    // The room is looked up among the active server's channels, so a voice room on another server
    // gives nullopt and does not take over the channel area.
    const std::optional<Channel> voiceRoom = voice.activeScope == QLatin1String("channel")
                                                 ? channelIn(channels, voice.activeChannelId)
                                                 : std::nullopt;
    const std::optional<Channel> activeChannel = channelIn(channels, servers.activeChannelId);
    const std::optional<Channel> textChannel = channelIn(channels, servers.activeTextChannelId);
    std::optional<Channel> shown;
    // The order sets the priority. Someone who watches a share in voice room v while text channel
    // t is selected sees the share, with v as the active channel; when the share ends, the same
    // state falls through to t.
    if (watching && voiceRoom && voiceRoom->isVoice()) {
        view.channelArea = QStringLiteral("screenShare");
        shown = voiceRoom;
    } else if (activeChannel && activeChannel->isVoice()) {
        view.channelArea = QStringLiteral("voice");
        shown = activeChannel;
    } else if (activeChannel && activeChannel->isText()) {
        view.channelArea = QStringLiteral("text");
        shown = activeChannel;
    } else if (textChannel && textChannel->isText()) {
        // Used when the active channel is unset, not in the list or neither voice nor text: the
        // remembered text channel is shown instead.
        view.channelArea = QStringLiteral("text");
        shown = textChannel;
    } else {
        view.channelArea = QStringLiteral("waiting");
    }
    if (shown) {
        view.activeChannelId = shown->id;
        view.activeChannelName = shown->name;
    }
    return view;
}

void MainViewModel::refresh()
{
    // Comparing whole views lets the subscriptions call this freely; a change that leaves the
    // result alone sends no signal.
    View next = currentView();
    if (next == m_view)
        return;
    m_view = std::move(next);
    emit viewChanged();
}

void MainViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QVariantMap MainViewModel::columnsFor(int windowWidth) const
{
    const GridColumns grid = gridColumnsForWidth(windowWidth);
    return {{QStringLiteral("columns"), grid.columns},
            {QStringLiteral("leftWidth"), grid.leftWidth},
            {QStringLiteral("rightWidth"), grid.rightWidth},
            {QStringLiteral("rightRowHeight"), grid.rightRowHeight}};
}

// A failed answer is stored as an empty overview, and the promise finishes either way, so start()
// can count this load as done. The overview is applied before the loading mark is removed, so the
// mark never goes while the old overview is still in place.
QFuture<void> MainViewModel::loadFriends()
{
    auto promise = async::startedPromise<void>();
    m_stores.friends.setOverviewLoading(true);
    async::whenFinishedOwned(
        m_catalogue.friendsApi.getOverview(), this,
        [this, promise](const std::optional<api::ApiResult<FriendsOverview>> &answer) {
            m_stores.friends.applyOverview(answer && answer->ok() ? answer->value()
                                                                  : FriendsOverview{});
            m_stores.friends.setOverviewLoading(false);
            promise->finish();
        });
    return promise->future();
}

// Works in two rounds: first the conversations, then one request for voice participants per
// conversation. The summaries are stored after the first round, while the future finishes only
// after the second.
QFuture<void> MainViewModel::loadConversations()
{
    auto promise = async::startedPromise<void>();
    async::whenFinishedOwned(
        m_catalogue.conversationApi.getAll(), this,
        [this, promise](const std::optional<api::ApiResult<QList<Conversation>>> &answer) {
            if (!answer || !answer->ok()) {
                // A failure clears the summaries and still finishes normally; the caller is not
                // told of it.
                m_stores.conversation.setConversationSummaries({});
                promise->finish();
                return;
            }
            const QList<Conversation> conversations = answer->value();
            m_stores.conversation.setConversationSummaries(conversations);
            // With no conversations there would be no second-round callback to count down, and the
            // promise would never finish.
            if (conversations.isEmpty()) {
                promise->finish();
                return;
            }
            struct Gathering
            {
                QStringList ids;
                QHash<QString, QList<VoiceParticipant>> participants;
                qsizetype pending = 0;
            };
            auto gathering = std::make_shared<Gathering>();
            // Set to the full number before the first request goes out, so that an early answer
            // cannot bring the count to zero while others are still to be sent.
            gathering->pending = conversations.size();
            for (const Conversation &conversation : conversations)
                gathering->ids.append(conversation.id);
            for (const Conversation &conversation : conversations) {
                const QString id = conversation.id;
                async::whenFinishedOwned(
                    m_catalogue.conversationApi.getVoiceParticipants(id), this,
                    [this, id, gathering,
                     promise](const std::optional<api::ApiResult<QList<VoiceParticipant>>> &got) {
                        // A failed request counts as an empty room, so one bad answer does not
                        // hold back the rest.
                        gathering->participants.insert(
                            id, got && got->ok() ? got->value() : QList<VoiceParticipant>{});
                        // With three conversations the count goes 2, 1, 0, and only the last
                        // answer stores the participants, all in one snapshot.
                        if (--gathering->pending > 0)
                            return;
                        m_stores.voice.setConversationParticipantsSnapshot(gathering->ids,
                                                                           gathering->participants);
                        promise->finish();
                    });
            }
        });
    return promise->future();
}

// The list was made by the service when it was asked for; a server joined while it was on its
// way (an invite opened at sign-in) is in the store but not in the list, and must not go.
QList<Server> MainViewModel::withServersJoinedMeanwhile(QList<Server> listed,
                                                        const QSet<QString> &listedBefore) const
{
    for (const Server &server : m_stores.server.state().servers) {
        const bool inList = std::any_of(listed.cbegin(), listed.cend(),
                                        [&](const Server &s) { return s.id == server.id; });
        // If the store held A at the time of asking, the service lists B, and the store now holds
        // A and C, the result is B and C: A was known before and is gone from the list, while C is
        // new.
        if (!inList && !listedBefore.contains(server.id))
            listed.append(server);
    }
    return listed;
}

QFuture<void> MainViewModel::start()
{
    auto promise = async::startedPromise<void>();
    // A second call gets a future that is already finished; it does not wait for the run in
    // progress.
    if (m_started) {
        promise->finish();
        return promise->future();
    }
    m_started = true;
    // A run ends with stop(); answers of an ended run are dropped, so a sign-out and the next
    // sign-in never mix their loads.
    const quint64 run = ++m_run;
    setLoading(true);

    struct Gathering
    {
        // One for each load below: servers, notifications, friends and conversations. Adding a
        // load means raising this number, or the start goes on too early.
        int pending = 4;
        bool ended = false;
        QList<Server> servers;
        NotificationCenterSnapshot centre;
        QSet<QString> listedBefore; // the servers the store knew when the list was asked for
    };
    auto gathering = std::make_shared<Gathering>();
    // Taken before the request goes out, as withServersJoinedMeanwhile() needs to know which
    // servers were there at that moment.
    for (const Server &server : m_stores.server.state().servers)
        gathering->listedBefore.insert(server.id);

    const auto end = [this, promise] {
        setLoading(false);
        promise->finish();
    };
    const auto afterLoads = [this, run, gathering, end] {
        // Each load calls this once, and only the fourth call goes on. The check for an ended
        // start comes first, so after a failed server list the other loads no longer count.
        if (gathering->ended || --gathering->pending > 0 || run != m_run)
            return;
        gathering->ended = true;
        m_stores.notification.applyCenterSnapshot(gathering->centre);
        m_stores.server.setServers(
            withServersJoinedMeanwhile(gathering->servers, gathering->listedBefore));
        // The callback ignores its bool, so the voice room and the first server are tried whatever
        // came of the connection.
        async::whenFinished(m_realtime.startSignalR(), this, [this, run, gathering, end](bool) {
            if (run != m_run)
                return end();
            async::whenFinished(
                m_navigator.resumeVoiceRoom(), this,
                [this, run, gathering, end](std::optional<bool> resumed) {
                    // A server opened meanwhile (an invite taken at sign-in) stays on screen.
                    const bool chosen = m_stores.server.state().activeServerId.has_value();
                    // The first server is opened only if no voice room was resumed, nothing is
                    // active yet, the service listed at least one and the run is still current.
                    // The active server is read here and not earlier, because it can change during
                    // the waits.
                    if ((resumed && *resumed) || chosen || gathering->servers.isEmpty() ||
                        run != m_run)
                        return end();
                    async::whenFinished(m_navigator.showServer(gathering->servers.first().id), this,
                                        [end](bool) { end(); });
                });
        });
    };

    async::whenFinishedOwned(
        m_catalogue.serverApi.getAll(), this,
        [gathering, end, afterLoads](const std::optional<api::ApiResult<QList<Server>>> &answer) {
            if (!answer || !answer->ok()) {
                // Without the server list nothing else of the start runs; the friends
                // and conversations still land as they arrive.
                if (!gathering->ended) {
                    gathering->ended = true;
                    end();
                }
                return;
            }
            gathering->servers = answer->value();
            afterLoads();
        });
    async::whenFinishedOwned(
        m_catalogue.notificationApi.getCenter(), this,
        [gathering,
         afterLoads](const std::optional<api::ApiResult<NotificationCenterSnapshot>> &answer) {
            // A failed answer leaves the default snapshot in place and still counts, so missing
            // notifications do not stop the start.
            if (answer && answer->ok())
                gathering->centre = answer->value();
            afterLoads();
        });
    // These two write to their stores themselves; only their completion matters here.
    async::whenFinished(loadFriends(), this, [afterLoads](bool) { afterLoads(); });
    async::whenFinished(loadConversations(), this, [afterLoads](bool) { afterLoads(); });
    return promise->future();
}

void MainViewModel::stop()
{
    // The next sign-in starts the view afresh.
    m_started = false;
    // Makes the number held by waiting callbacks out of date, so the next step of the old run sees
    // the difference and opens nothing.
    ++m_run;
    m_stores.notification.reset();
    // The returned future is not awaited, so the hub may still be stopping when this method
    // returns.
    m_realtime.stopSignalR();
    setLoading(false);
}

} // namespace corvane::shell
