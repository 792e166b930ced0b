/*
 * Follows the active text channel of the server store and turns store changes into timeline rows,
 * view signals and service calls. Server, workspace and visibility changes meet in follow(), which
 * closes the old channel before another opens. Loads write their pages to the message store; the
 * message subscription then passes the list to the timeline. Late answers are told apart by the
 * run number or channel id they started with, because the user may have moved on. The reading
 * position goes the other way: the view reports it through setViewport(), and markRead() sends it
 * to the service.
 */
#include "messaging/channel/ChannelViewModel.h"

#include "api/MessageApi.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "messaging/channel/TypingLine.h"
#include "messaging/content/ServerMentionNames.h"
#include "permissions/PermissionCatalogue.h"
#include "permissions/PermissionChecks.h"
#include "stores/Stores.h"

namespace corvane::messaging {

ChannelViewModel::ChannelViewModel(Options options, QObject *parent)
    : QObject(parent)
    , m_o(std::move(options))
    , m_timeline(new TimelineModel(this))
{
    // These pointers are used from here on without further null checks. The image policy and the
    // direct message callback are not required here.
    Q_ASSERT(m_o.stores && m_o.messages && m_o.servers && m_o.friends && m_o.subscriptions &&
             m_o.locale);
    // The helper models ask for the channel through this callback, so a switch of channel reaches
    // them without rebuilding them.
    auto channelId = [this] {
        return m_channelId;
    };
    // Created before the editor and the reaction details, since both take this pointer.
    m_actions =
        new MessageActions({m_o.stores, m_o.messages, m_o.locale, m_timeline, channelId,
                            [this] { return canReact(); }, [this] { return canManageMessages(); },
                            [this] {
                                return canManageReactions();
                            }},
                           this);
    m_authorMenu = new AuthorMenuModel({m_o.stores, m_o.friends, m_o.locale, channelId,
                                        [this] { return serverId(); }, m_o.openDirectMessage},
                                       this);
    m_editor = new MessageEditorModel({m_o.stores, m_o.locale, m_actions, channelId,
                                       [this] {
                                           return serverId();
                                       }},
                                      this);
    m_details =
        new ReactionDetailsModel({m_o.stores, m_o.messages, m_o.locale, m_actions, channelId,
                                  [this] { return canManageReactions(); }, m_o.imagePolicy},
                                 this);
    m_picker = new EmojiPickerModel(*m_o.servers, m_o.imagePolicy, this);
    m_pins = new PinsPanelModel(*m_o.stores, *m_o.messages, *m_o.locale, channelId, this);
    m_search = new SearchPanelModel(
        *m_o.stores, *m_o.messages, *m_o.locale, channelId, [this] { return serverId(); }, this);
    connect(m_actions, &MessageActions::pinChanged, m_pins, &PinsPanelModel::reload);
    m_timeline->setImagePolicy(m_o.imagePolicy);
    connect(m_timeline, &TimelineModel::prepended, this, &ChannelViewModel::olderRowsInserted);
    m_timeline->setLanguage(m_o.locale->language());
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(kHighlightMs);
    // The timer clears the id in the store alone; the message subscription sees the change, and
    // syncHighlight() takes the mark off the row.
    connect(&m_highlightTimer, &QTimer::timeout, this,
            [this] { m_o.stores->message.setHighlightedMessageId(std::nullopt); });
    // The subtitle's fallback and the typing line are worked out when read, so a signal is enough
    // for them. The timeline holds the mention names, which have to be set again.
    connect(m_o.locale, &l10n::LocaleController::languageChanged, this, [this] {
        m_timeline->setLanguage(m_o.locale->language());
        syncMentionNames();
        emit headerChanged();
        emit typingChanged();
    });

    Stores &s = *m_o.stores;
    // A server change can move the active channel, rename it or alter the user's rights. follow()
    // goes first so that the other steps work on the channel that is open afterwards.
    m_servers = s.server.subscribe([this](const ServerState &, const ServerState &) {
        follow();
        syncMentionNames();
        syncUnreadPoint();
        emit headerChanged();
        emit permissionsChanged();
    });
    m_workspace = s.workspace.subscribe([this](const auto &, const auto &) { follow(); });
    m_messages = s.message.subscribe([this](const MessageState &next, const MessageState &prev) {
        if (m_channelId.isEmpty())
            return;
        // A jump within the open channel changes no channel id, so openChannel() does not run and
        // the load has to start here. A jump to another channel is picked up by load() when that
        // channel opens.
        if (next.pendingJumpTarget != prev.pendingJumpTarget && next.pendingJumpTarget &&
            next.pendingJumpTarget->channelId == m_channelId)
            load();
        const KeyedList<Message> before = prev.messages.value(m_channelId);
        const KeyedList<Message> after = next.messages.value(m_channelId);
        // The store also reports changes to other channels and to flags; the timeline is given a
        // list just when this channel's own has been replaced.
        if (!before.sharesWith(after))
            syncTimeline();
        if (next.highlightedMessageId != prev.highlightedMessageId)
            syncHighlight();
        if (next.loading.value(m_channelId) != prev.loading.value(m_channelId) ||
            next.hasMore.value(m_channelId) != prev.hasMore.value(m_channelId))
            emit loadStateChanged();
    });
    m_unread = s.unread.subscribe([this](const UnreadState &next, const UnreadState &prev) {
        if (m_channelId.isEmpty())
            return;
        // A read mark can reach the store by another way than markRead(). Taking it over here
        // spares a second request for the same message, and an empty id does not wipe out a known
        // mark.
        const QString acknowledged = next.lastReadMessageId.value(m_channelId);
        if (acknowledged != prev.lastReadMessageId.value(m_channelId) && !acknowledged.isEmpty())
            m_acknowledged = acknowledged;
        syncUnreadPoint();
        if (next.counts.value(m_channelId) != prev.counts.value(m_channelId))
            emit viewportChanged();
    });
    m_realtime = s.realtime.subscribe([this](const RealtimeState &next, const RealtimeState &prev) {
        if (next.typing.value(m_channelId) != prev.typing.value(m_channelId))
            emit typingChanged();
    });
}

ChannelViewModel::~ChannelViewModel()
{
    // Runs while the members and child models still exist, since closing uses both. The stores and
    // the subscriptions object must outlive this model, because closing also writes to them.
    closeChannel();
}

void ChannelViewModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    // Hiding closes the channel and leaves its hub group; showing opens it again with a new load.
    follow();
}

// Gives a copy of the active channel, or nothing when another workspace is in front, no server or
// channel is chosen, the channel is not in the store's list, or it is not a text channel.
std::optional<Channel> ChannelViewModel::activeTextChannel() const
{
    const Stores &s = *m_o.stores;
    if (s.workspace.state().activeWorkspace != QLatin1String("server"))
        return std::nullopt;
    const ServerState &servers = s.server.state();
    if (!servers.activeServerId || !servers.activeChannelId)
        return std::nullopt;
    for (const Channel &channel : servers.channels.value(*servers.activeServerId)) {
        if (channel.id == *servers.activeChannelId)
            return channel.isText() ? std::optional<Channel>(channel) : std::nullopt;
    }
    return std::nullopt;
}

void ChannelViewModel::follow()
{
    const std::optional<Channel> wanted = m_shown ? activeTextChannel() : std::nullopt;
    const QString wantedId = wanted ? wanted->id : QString();
    if (wantedId == m_channelId) {
        // Same channel with other details, such as a new name or topic: the copy is replaced and
        // the header refreshed, without a reload that would lose the reading position.
        if (wanted && wanted != m_channel) {
            m_channel = wanted;
            emit headerChanged();
        }
        return;
    }
    openChannel(wanted);
}

// Undoes what opening set up. The helper models and the hub group are dealt with while m_channelId
// still names the channel; clearing it earlier would leave the group with an empty id. Calling
// this with no channel open does nothing.
void ChannelViewModel::closeChannel()
{
    if (m_channelId.isEmpty())
        return;
    m_details->close();
    m_editor->cancel();
    m_pins->setOpen(false);
    m_search->close();
    m_o.subscriptions->leaveChannel(m_channelId);
    m_o.stores->unread.setViewportState(std::nullopt, false);
    // Makes newest-page and jump loads still on their way stale, so their answers cannot write
    // messages for a channel that was left.
    ++m_loadRun;
    m_highlightTimer.stop();
    m_channelId.clear();
    m_channel.reset();
    m_marking.clear();
    m_acknowledged.clear();
    m_contextWindow = false;
    // Until the view reports its position in the next channel, nothing there is marked read.
    m_atBottom = false;
    m_unreadPoint = {};
}

// Switches to the given channel, or to none. The fields are set before the signals go out, so a
// view reading a property in response sees the new channel throughout.
void ChannelViewModel::openChannel(const std::optional<Channel> &channel)
{
    closeChannel();
    if (channel) {
        m_channelId = channel->id;
        m_channel = channel;
        Stores &s = *m_o.stores;
        m_acknowledged = s.unread.state().lastReadMessageId.value(m_channelId);
        m_o.subscriptions->joinChannel(m_channelId);
        syncMentionNames();
        syncUnreadPoint();
        // The divider keeps the point the channel was opened with; the badge goes at once and
        // the service hears of it once the user reaches the newest message.
        s.unread.clearCount(m_channelId);
    }
    // Messages kept from an earlier visit show at once while the load runs; with no channel, an
    // empty list clears the rows.
    m_timeline->setMessages(channel ? m_o.stores->message.state().messages.value(m_channelId)
                                    : KeyedList<Message>());
    emit channelChanged();
    emit headerChanged();
    emit loadStateChanged();
    emit viewportChanged();
    emit typingChanged();
    emit permissionsChanged();
    m_picker->setServer(channel ? channel->serverId : QString());
    if (channel) {
        load();
        // Has to follow load(), which sets m_jumpMode. Rows already there are scrolled to the end
        // now; an empty timeline gets its scroll when the first rows arrive, and a jump centres
        // its own row instead.
        if (!m_jumpMode && m_timeline->count() > 0)
            emit scrollToEnd(false);
    }
}

void ChannelViewModel::load()
{
    Stores &s = *m_o.stores;
    const QString channelId = m_channelId;
    const std::optional<JumpTarget> target = s.message.state().pendingJumpTarget;
    const bool jump = target && target->channelId == channelId;
    // If load 4 starts while load 3 is on its way, m_loadRun is 4 when the answer to 3 arrives; 3
    // does not match, and that answer goes to dropStaleLoad().
    const quint64 run = ++m_loadRun;
    m_jumpMode = jump;
    s.message.setLoading(channelId, true);
    s.message.setJumpLoading(jump);
    if (!jump) {
        loadNewest(run, channelId, false);
        return;
    }
    async::whenFinishedOwned(
        m_o.messages->getMessageContext(channelId, target->messageId), this,
        [this, run, channelId](std::optional<api::ApiResult<api::MessageContext>> answer) {
            Stores &s = *m_o.stores;
            if (run != m_loadRun) {
                dropStaleLoad(channelId);
                return;
            }
            if (answer && answer->ok()) {
                const api::MessageContext &context = answer->value();
                s.message.setMessages(channelId, context.messages, context.hasOlder,
                                      context.messages.isEmpty() ? QString()
                                                                 : context.messages.first().id);
                // The message subscription ignores an empty target, so clearing it does not start
                // another load.
                s.message.clearPendingJumpTarget();
                // While this is set, markRead() holds back and jumpToPresent() loads the newest
                // page, because the last row need not be the channel's newest message.
                m_contextWindow = true;
                // Set after the messages are stored, since syncHighlight() can scroll just to a
                // row the timeline already has.
                s.message.setHighlightedMessageId(context.messageId);
                finishLoad(channelId, true);
                return;
            }
            // The jump failed, for instance because the message is gone. The newest page is loaded
            // in its place under the same run number, so its answer still counts as current.
            s.message.clearPendingJumpTarget();
            s.message.setHighlightedMessageId(std::nullopt);
            loadNewest(run, channelId, true);
        });
}

void ChannelViewModel::loadNewest(quint64 run, const QString &channelId, bool jump)
{
    // Messages the hub delivers while the page is on its way are newer than the page.
    const KeyedList<Message> before = m_o.stores->message.state().messages.value(channelId);
    async::whenFinishedOwned(m_o.messages->getMessages(channelId, std::nullopt, kPageSize), this,
                             [this, run, channelId, jump,
                              before](std::optional<api::ApiResult<api::MessagePage>> answer) {
                                 if (run != m_loadRun) {
                                     dropStaleLoad(channelId);
                                     return;
                                 }
                                 // On failure the rows and m_contextWindow stay as they were, and
                                 // just the closing steps below run.
                                 if (answer && answer->ok()) {
                                     const api::MessagePage &page = answer->value();
                                     // Read before the store is written, because that write can
                                     // fill the timeline through the message subscription.
                                     const bool wasEmpty = m_timeline->count() == 0;
                                     // The last argument is where loadOlder() continues. Without
                                     // an id from the service it is the page's first message; for
                                     // an empty page it is empty, which stops further paging.
                                     m_o.stores->message.setMessages(
                                         channelId,
                                         messageLists::pageWithArrivals(
                                             page.messages, before,
                                             m_o.stores->message.state().messages.value(channelId)),
                                         page.hasMore,
                                         page.oldestId.value_or(page.messages.isEmpty()
                                                                    ? QString()
                                                                    : page.messages.first().id));
                                     m_contextWindow = false;
                                     m_jumpMode = false;
                                     if (wasEmpty || m_atBottom)
                                         emit scrollToEnd(false);
                                 }
                                 finishLoad(channelId, jump);
                             });
}

void ChannelViewModel::dropStaleLoad(const QString &channelId)
{
    // A newer load of the open channel owns its loading flag; a channel left meanwhile has no
    // load any more.
    if (channelId != m_channelId)
        m_o.stores->message.setLoading(channelId, false);
}

void ChannelViewModel::finishLoad(const QString &channelId, bool jump)
{
    m_o.stores->message.setLoading(channelId, false);
    // After a jump this flag is left to syncHighlight(), which clears it once the target's row is
    // found.
    if (!jump)
        m_o.stores->message.setJumpLoading(false);
    // showJumpToPresent depends on m_contextWindow, which has no signal of its own and may have
    // changed in this load.
    emit viewportChanged();
}

void ChannelViewModel::loadOlder()
{
    if (m_channelId.isEmpty())
        return;
    const MessageState &state = m_o.stores->message.state();
    const QString oldest = state.oldestId.value(m_channelId);
    // The view can ask repeatedly while it sits near the top. The loading flag set below keeps
    // those calls from requesting the same page twice.
    if (state.loading.value(m_channelId) || !state.hasMore.value(m_channelId) || oldest.isEmpty())
        return;
    // The answer is filed under this captured id, so it goes to the channel it was asked for even
    // if another is open by then.
    const QString channelId = m_channelId;
    m_o.stores->message.setLoading(channelId, true);
    async::whenFinishedOwned(
        m_o.messages->getMessages(channelId, oldest, kPageSize), this,
        [this, channelId](std::optional<api::ApiResult<api::MessagePage>> answer) {
            MessageStore &store = m_o.stores->message;
            // After a failure the oldest id and hasMore are unchanged, so the next call asks for
            // the same page again.
            if (answer && answer->ok()) {
                const api::MessagePage &page = answer->value();
                store.prependMessages(channelId, page.messages, page.hasMore,
                                      page.oldestId.value_or(page.messages.isEmpty()
                                                                 ? QString()
                                                                 : page.messages.first().id));
            }
            store.setLoading(channelId, false);
        });
}

void ChannelViewModel::syncTimeline()
{
    const int before = m_timeline->count();
    // Count and last id are taken before the list is replaced, to tell afterwards at which end it
    // grew.
    const QString lastBefore = m_timeline->messageIdAt(before - 1);
    m_timeline->setMessages(m_o.stores->message.state().messages.value(m_channelId));
    const int after = m_timeline->count();
    emit loadStateChanged();
    // The row of a jump's target may exist just since this update, so the highlight is tried
    // again.
    syncHighlight();
    // With 50 rows ending in message A, an older page gives 100 rows still ending in A, which is
    // not growth below. A new message B gives 51 rows ending in B, which is.
    const bool grewBelow = after > before && m_timeline->messageIdAt(after - 1) != lastBefore;
    const bool highlighted = m_o.stores->message.state().highlightedMessageId.has_value();
    // First rows are shown from the end without animation, except in a jump. Later arrivals pull
    // the view down just when it was at the bottom and no highlighted message would be scrolled
    // away.
    if (before == 0 && after > 0 && !m_jumpMode)
        emit scrollToEnd(false);
    else if (grewBelow && m_atBottom && !highlighted)
        emit scrollToEnd(true);
    // A message that arrives while the user sits at the bottom is marked read without waiting for
    // a new report from the view.
    markRead();
}

void ChannelViewModel::syncHighlight()
{
    const std::optional<QString> id = m_o.stores->message.state().highlightedMessageId;
    m_timeline->setHighlighted(id.value_or(QString()));
    if (!id) {
        m_highlightTimer.stop();
        // With no highlight to wait for, the jump's loading state ends here, unless the channel is
        // still loading.
        if (m_o.stores->message.state().jumpLoading &&
            !m_o.stores->message.state().loading.value(m_channelId))
            m_o.stores->message.setJumpLoading(false);
        return;
    }
    const int row = m_timeline->rowOf(*id);
    // The target is not in the list yet; syncTimeline() comes back here when the list changes.
    if (row < 0)
        return;
    emit scrollToRow(row);
    m_o.stores->message.setJumpLoading(false);
    // Started once the row is found, so loading time does not use up the 2600 ms. Starting a
    // running timer begins the interval again.
    m_highlightTimer.start();
}

void ChannelViewModel::syncUnreadPoint()
{
    if (m_channelId.isEmpty())
        return;
    const Stores &s = *m_o.stores;
    UnreadPoint point;
    if (const auto &user = s.auth.state().user)
        point.ownUserId = user->id;
    const UnreadState &unread = s.unread.state();
    point.firstUnreadMessageId = unread.firstUnreadMessageId.value(m_channelId);
    point.firstUnreadAtMs = messageTimeMs(unread.firstUnreadAt.value(m_channelId));
    if (m_channel) {
        const KeyedList<ServerMember> members = s.server.state().members.value(m_channel->serverId);
        if (const ServerMember *own = members.find(point.ownUserId))
            point.joinedAtMs = messageTimeMs(own->joinedAt);
    }
    // Reading the channel clears the point on the service; the divider stays where it was for
    // this visit, until a newer point appears.
    if (point.firstUnreadMessageId.isEmpty() && !point.firstUnreadAtMs) {
        // Taken over just when both values are missing; a point with one of them counts as new and
        // replaces the old one whole. closeChannel() empties m_unreadPoint, so a divider cannot
        // carry over from another channel.
        point.firstUnreadMessageId = m_unreadPoint.firstUnreadMessageId;
        point.firstUnreadAtMs = m_unreadPoint.firstUnreadAtMs;
    }
    m_unreadPoint = point;
    m_timeline->setUnreadPoint(point);
}

void ChannelViewModel::syncMentionNames()
{
    if (m_channel)
        m_timeline->setMentionNames(
            serverMentionNames(*m_o.stores, m_channel->serverId, *m_o.locale));
}

// In a jump's context this is the last row loaded, not the channel's newest message, which is why
// markRead() checks m_contextWindow first.
QString ChannelViewModel::newestLoadedId() const
{
    return m_timeline->messageIdAt(m_timeline->count() - 1);
}

void ChannelViewModel::setViewport(bool atBottom)
{
    if (m_channelId.isEmpty())
        return;
    // An empty channel that is not loading counts as read to the end.
    if (m_timeline->count() == 0 && !loading())
        atBottom = true;
    m_o.stores->unread.setViewportState(m_channelId, atBottom);
    if (atBottom != m_atBottom) {
        m_atBottom = atBottom;
        emit viewportChanged();
    }
    // Outside the check above, because the last row can have changed while the view stayed at the
    // bottom.
    markRead();
}

void ChannelViewModel::markRead()
{
    if (!m_atBottom || m_channelId.isEmpty() || m_contextWindow)
        return;
    const QString newest = newestLoadedId();
    if (newest.isEmpty() || newest == m_acknowledged || newest == m_marking)
        return;
    // Set before the request, so further reports from the view do not send the same id while it is
    // on its way.
    m_marking = newest;
    const QString channelId = m_channelId;
    async::whenFinished(
        m_o.messages->updateReadState(channelId, newest), this,
        [this, channelId, newest](std::optional<api::ApiResult<ChannelReadState>> answer) {
            if (answer && answer->ok()) {
                m_o.stores->unread.applySnapshot(answer->value());
                // The snapshot is stored even when the channel has been left, but m_acknowledged
                // belongs to the open channel alone.
                if (channelId == m_channelId)
                    m_acknowledged = answer->value().lastReadMessageId.value_or(newest);
            }
            if (channelId != m_channelId)
                return;
            // A later mark may be on its way by now. If 41 was sent and then 42, the answer for 41
            // must leave 42 in place, or 42 would be sent twice.
            if (m_marking == newest)
                m_marking.clear();
            markRead();
        });
}

void ChannelViewModel::jumpToPresent()
{
    if (m_channelId.isEmpty())
        return;
    if (m_contextWindow) {
        m_o.stores->message.setHighlightedMessageId(std::nullopt);
        // Set ahead of the view's own report, so that loadNewest() scrolls to the end when the
        // page arrives.
        m_atBottom = true;
        load();
        return;
    }
    emit scrollToEnd(true);
}

QString ChannelViewModel::subtitle() const
{
    // A topic of nothing but spaces counts as missing and gives the default text.
    if (m_channel && m_channel->topic && !m_channel->topic->trimmed().isEmpty())
        return m_channel->topic->trimmed();
    return m_o.locale->t(QStringLiteral("app.page.serverFocusDefault"));
}

int ChannelViewModel::memberCount() const
{
    return m_channel ? int(m_o.stores->server.state().members.value(m_channel->serverId).size())
                     : 0;
}

bool ChannelViewModel::loading() const
{
    return m_o.stores->message.state().loading.value(m_channelId);
}

bool ChannelViewModel::hasMore() const
{
    return m_o.stores->message.state().hasMore.value(m_channelId);
}

bool ChannelViewModel::empty() const
{
    // During a load it is not yet known whether the channel has messages, so a timeline without
    // rows does not count as empty then.
    return !m_channelId.isEmpty() && m_timeline->count() == 0 && !loading();
}

int ChannelViewModel::unreadCount() const
{
    return m_o.stores->unread.state().counts.value(m_channelId);
}

bool ChannelViewModel::showJumpToPresent() const
{
    // In a jump's context the button shows even with nothing unread, as the newest messages may
    // not be in the list. Otherwise the user must be away from the bottom and have unread
    // messages.
    return !m_channelId.isEmpty() && (m_contextWindow || (!m_atBottom && unreadCount() > 0));
}

QString ChannelViewModel::typingText() const
{
    return typingLine(*m_o.stores, m_channelId, *m_o.locale);
}

} // namespace corvane::messaging

namespace corvane::messaging {

// The pointer leads into the server store's list: use it within the call and do not keep it across
// a store change. It is null without an open channel or when the server is not in the list.
const Server *ChannelViewModel::server() const
{
    if (!m_channel)
        return nullptr;
    for (const Server &server : m_o.stores->server.state().servers) {
        if (server.id == m_channel->serverId)
            return &server;
    }
    return nullptr;
}

bool ChannelViewModel::channelPermission(QStringView permission) const
{
    const auto user = m_o.stores->auth.state().user;
    // The check on m_channel comes first, because taking the address of an empty optional's value
    // is undefined. With nobody signed in, the user id is passed as absent.
    return m_channel && permissions::hasChannelPermission(server(), &*m_channel, permission,
                                                          user ? std::optional<QString>(user->id)
                                                               : std::nullopt);
}

bool ChannelViewModel::canReact() const
{
    return channelPermission(permissions::kAddReactions);
}

bool ChannelViewModel::canManageReactions() const
{
    return channelPermission(permissions::kManageReactions);
}

bool ChannelViewModel::canManageMessages() const
{
    return m_channel && permissions::canManageMessages(server(), &*m_channel);
}

void ChannelViewModel::openAuthorPopout(const QString &messageId, double top, double left,
                                        double right)
{
    if (!m_channel)
        return;
    const Message *message =
        m_o.stores->message.state().messages.value(m_channelId).find(messageId);
    // The message can have been removed between the press and this call; then no pop-out opens.
    if (!message)
        return;
    m_o.stores->popout.openPopout(PopoutRequest{m_channel->serverId, message->authorId,
                                                AnchorRect{top, left, right},
                                                QStringLiteral("message-author")});
}

} // namespace corvane::messaging
