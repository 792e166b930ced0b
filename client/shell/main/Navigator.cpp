/*
 * Turns the choice of a server, channel, conversation or notification into store writes, realtime
 * joins and API loads. Opening a server writes the active server first, loads its snapshot, then
 * repairs the channel selection against the channels that came back. The user can choose something
 * else during a load, so showServer and openNotificationItem compare the active server again
 * before they touch a channel. Two store subscriptions repair the conversation selection when the
 * summaries or the selection change. The promises behind the returned futures finish on failure
 * too, so a caller reads the outcome from the stores or from a bool result.
 */
#include "shell/main/Navigator.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "presence/Presence.h"
#include "realtime/RealtimeService.h"
#include "shell/app/ServerSnapshotLoader.h"
#include "stores/Stores.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPromise>

#include <algorithm>
#include <memory>

namespace corvane::shell {

namespace {

// Goes by the order of the list: for a voice channel V followed by text channels A and B it gives
// A. Without a text channel the result is nullopt, which callers write to the store as having no
// channel selected.
std::optional<QString> firstTextChannel(const QList<Channel> &channels)
{
    for (const Channel &channel : channels) {
        if (channel.isText())
            return channel.id;
    }
    return std::nullopt;
}

// An unset id is never found, so a stored selection can be passed in as it is. With `textOnly` a
// channel that has the id but is not a text channel does not count either.
bool hasChannel(const QList<Channel> &channels, const std::optional<QString> &id, bool textOnly)
{
    if (!id)
        return false;
    return std::any_of(channels.cbegin(), channels.cend(), [&](const Channel &channel) {
        return channel.id == *id && (!textOnly || channel.isText());
    });
}

QDateTime activityOf(const Conversation &conversation)
{
    // A conversation without a last message ranks by its update time. A `lastMessageAt` that is
    // set but unreadable is not replaced by `updatedAt`; it gives an invalid time, which the sort
    // puts last.
    const QString at = conversation.lastMessageAt.value_or(conversation.updatedAt);
    return QDateTime::fromString(at, Qt::ISODateWithMs);
}

QFuture<void> finishedFuture()
{
    return QtFuture::makeReadyFuture();
}

} // namespace

Navigator::Navigator(Stores &stores, api::Catalogue &catalogue, ServerSnapshotLoader &snapshots,
                     realtime::RealtimeService &realtime, VoiceControl &voice, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_snapshots(snapshots)
    , m_realtime(realtime)
    , m_voice(voice)
{
    // The handler of both subscriptions writes to the workspace store itself and so can be entered
    // again through the second one. That ends by itself: once the selected id is among the
    // summaries, the next pass changes nothing.
    m_conversations = m_stores.conversation.subscribe(
        [this](const ConversationState &next, const ConversationState &previous) {
            if (next.summaries != previous.summaries)
                keepConversationSelected();
        });
    m_workspace = m_stores.workspace.subscribe(
        [this](const WorkspaceState &next, const WorkspaceState &previous) {
            if (next.selectedConversationId != previous.selectedConversationId ||
                next.selectedDirectContact != previous.selectedDirectContact)
                keepConversationSelected();
        });
}

Navigator::~Navigator() = default;

QList<Conversation> Navigator::conversationsNewestFirst(const QHash<QString, Conversation> &all)
{
    QList<Conversation> sorted = all.values();
    // With a at 10:00, b at 12:00 and c unreadable the order is b, a, c. Valid and invalid times
    // are separated first, so the later comparison never mixes the two. The tie-break on the id
    // matters because the values come out of a hash in no defined order, and equal times could
    // otherwise swap places between calls.
    std::sort(sorted.begin(), sorted.end(), [](const Conversation &a, const Conversation &b) {
        const QDateTime at = activityOf(a);
        const QDateTime bt = activityOf(b);
        if (at.isValid() != bt.isValid())
            return at.isValid(); // unreadable times last
        if (at != bt)
            return at > bt;
        return a.id < b.id; // a stable order for equal times
    });
    return sorted;
}

void Navigator::stopWatchingScreenShare()
{
    m_stores.voice.setActiveScreenShare(std::nullopt);
}

// Folds the two ways to fail, no answer and an error answer, into one nullopt. An empty list is
// still a success: it means a server without channels, and callers must keep the two apart.
QFuture<std::optional<QList<Channel>>> Navigator::loadSnapshot(const QString &serverId)
{
    // The callback shares ownership of the promise, which keeps it alive after this function has
    // returned.
    auto promise = async::startedPromise<std::optional<QList<Channel>>>();
    async::whenFinishedOwned(m_snapshots.load(serverId), this,
                             [promise](std::optional<ServerSnapshotLoader::Answer> answer) {
                                 std::optional<QList<Channel>> channels;
                                 if (answer && answer->ok())
                                     channels = std::move(*answer).value();
                                 promise->addResult(std::move(channels));
                                 promise->finish();
                             });
    return promise->future();
}

// Works on the selection of the active server, so the caller must first make sure that `channels`
// belongs to that server. A selection that still exists is kept. With channels text A and voice V,
// a vanished text selection X and active channel V, the text channel becomes A and V stays active.
void Navigator::settleChannels(const QList<Channel> &channels)
{
    const ServerState &state = m_stores.server.state();
    const std::optional<QString> first = firstTextChannel(channels);
    if (!hasChannel(channels, state.activeTextChannelId, true))
        m_stores.server.setActiveTextChannel(first);
    // The active channel may be a voice channel, hence no text-only check. The state is fetched
    // again so that the check sees whatever the write above changed.
    if (!hasChannel(channels, m_stores.server.state().activeChannelId, false))
        m_stores.server.setActiveChannel(first);
}

void Navigator::selectServer(const QString &serverId)
{
    showServer(serverId);
}

QFuture<void> Navigator::showServer(const QString &serverId)
{
    stopWatchingScreenShare();
    m_stores.workspace.setActiveWorkspace(QStringLiteral("server"));
    // Written before the load starts, because the callback compares against it to tell whether its
    // answer is still wanted.
    m_stores.server.setActiveServer(serverId);
    m_realtime.joinServer(serverId);

    auto promise = async::startedPromise<void>();
    async::whenFinished(
        loadSnapshot(serverId), this,
        [this, serverId, promise](std::optional<std::optional<QList<Channel>>> loaded) {
            // Another server may have been chosen while this one loaded.
            if (loaded && *loaded && m_stores.server.state().activeServerId == serverId)
                settleChannels(**loaded);
            // Also reached when the load failed or its answer was dropped, so a finished future
            // does not prove that this server is the one on screen.
            promise->finish();
        });
    return promise->future();
}

void Navigator::refreshServer(const QString &serverId)
{
    reloadServer(serverId);
}

// Unlike showServer this leaves the active server and the selected channels alone, so it can be
// called for a server that is not on screen.
QFuture<void> Navigator::reloadServer(const QString &serverId)
{
    auto promise = async::startedPromise<void>();
    async::whenFinished(
        loadSnapshot(serverId), this,
        [promise](const std::optional<std::optional<QList<Channel>>> &) { promise->finish(); });
    return promise->future();
}

// Looks in the active server first, then through the channels of all servers in the store. The
// result is a copy, so it stays valid while selectChannel writes to that same store.
std::optional<Channel> Navigator::findChannel(const QString &channelId) const
{
    const ServerState &state = m_stores.server.state();
    if (state.activeServerId) {
        for (const Channel &channel : state.channels.value(*state.activeServerId)) {
            if (channel.id == channelId)
                return channel;
        }
    }
    for (const QList<Channel> &channels : state.channels) {
        for (const Channel &channel : channels) {
            if (channel.id == channelId)
                return channel;
        }
    }
    return std::nullopt;
}

void Navigator::selectChannel(const QString &channelId)
{
    const std::optional<Channel> channel = findChannel(channelId);
    // An unknown id changes nothing at all; even a watched screen share stays open.
    if (!channel)
        return;
    stopWatchingScreenShare();
    // A voice channel becomes the active channel but leaves the active text channel untouched.
    // leaveVoiceChannel depends on that to find its way back.
    if (channel->isVoice()) {
        m_stores.server.setActiveChannel(channel->id);
        m_voice.joinVoiceChannel(channel->id);
        return;
    }
    // The local counts are cleared before the request goes out, so the badge does not wait for the
    // service.
    m_stores.unread.clearCount(channel->id);
    m_stores.notification.markChannelNotificationsAsRead(channel->id);
    // The store is already right; a failed mark is corrected by the next counts from the
    // service.
    m_catalogue.notificationApi.markChannelAsRead(channel->id);
    m_stores.server.setActiveTextChannel(channel->id);
    m_stores.server.setActiveChannel(channel->id);
}

void Navigator::leaveVoiceChannel()
{
    const ServerState &state = m_stores.server.state();
    const QList<Channel> channels =
        state.activeServerId ? state.channels.value(*state.activeServerId) : QList<Channel>{};
    // If the last text channel T is still in the list, the view goes back to T, otherwise to the
    // first text channel. Without an active server the list is empty and the active channel is
    // cleared. The room is left in each of these cases.
    const std::optional<QString> next = hasChannel(channels, state.activeTextChannelId, true)
                                            ? state.activeTextChannelId
                                            : firstTextChannel(channels);
    m_stores.server.setActiveChannel(next);
    m_voice.leaveVoiceRoom();
}

void Navigator::selectHome()
{
    stopWatchingScreenShare();
    m_stores.workspace.setActiveWorkspace(QStringLiteral("friends"));
    const WorkspaceState &workspace = m_stores.workspace.state();
    // An earlier selection is kept, including a contact that has no conversation yet. If there is
    // no selection and no summary either, nothing is chosen here; keepConversationSelected makes
    // the choice when summaries arrive.
    if (workspace.selectedConversationId || workspace.selectedDirectContact)
        return;
    const QList<Conversation> conversations =
        conversationsNewestFirst(m_stores.conversation.state().summaries);
    if (!conversations.isEmpty())
        m_stores.workspace.setSelectedConversationId(conversations.first().id);
}

DirectContact Navigator::contactFrom(const QVariantMap &user)
{
    DirectContact contact;
    contact.userId = user.value(QStringLiteral("userId")).toString();
    contact.username = user.value(QStringLiteral("username")).toString();
    contact.displayName = user.value(QStringLiteral("displayName")).toString();
    const QString avatar = user.value(QStringLiteral("avatarUrl")).toString();
    if (!avatar.isEmpty())
        contact.avatarUrl = avatar;
    contact.status = user.value(QStringLiteral("status")).toString();
    // An empty id must stay unset. openDirectMessage tests for presence, so a present but empty
    // string would be selected as if it were a conversation.
    const QString conversation = user.value(QStringLiteral("directConversationId")).toString();
    if (!conversation.isEmpty())
        contact.directConversationId = conversation;
    return contact;
}

void Navigator::openDirectMessage(const QVariantMap &user)
{
    const DirectContact contact = contactFrom(user);
    // The friend lookup goes by user id, so a map without one is ignored and the view stays as it
    // was.
    if (!contact.userId.isEmpty())
        openDirectMessage(contact);
}

void Navigator::openDirectMessage(const DirectContact &user)
{
    stopWatchingScreenShare();
    m_stores.workspace.setActiveWorkspace(QStringLiteral("friends"));
    std::optional<Friend> entry;
    for (const Friend &person : m_stores.friends.state().friends) {
        if (person.userId == user.userId) {
            entry = person;
            break;
        }
    }
    // The friends list wins over the caller. If the entry names c1 and the caller c2, c1 is
    // opened; if the entry has no conversation, c2 is; if neither has one, the contact itself is
    // selected below.
    const std::optional<QString> conversation = entry && entry->directConversationId
                                                    ? entry->directConversationId
                                                    : user.directConversationId;
    if (conversation) {
        m_stores.workspace.setSelectedConversationId(conversation);
        return;
    }
    DirectContact contact = user;
    // The stored friend is preferred for what is displayed too; the caller's values remain for
    // someone who is not a friend.
    if (entry) {
        contact.username = entry->username;
        contact.displayName = entry->displayName;
        contact.avatarUrl = entry->avatarUrl;
        contact.status = entry->status;
    }
    // The status may come unchecked from a view's map, so it is normalised before it reaches the
    // store.
    contact.status = presence::normalizePresence(contact.status);
    m_stores.workspace.setSelectedDirectContact(contact);
}

void Navigator::selectConversation(const QString &conversationId)
{
    if (!conversationId.isEmpty())
        m_stores.workspace.setSelectedConversationId(conversationId);
}

// Decides what stays selected after a change. A contact comes first, then a picked friend, then
// the selected conversation if it still has a summary, and last the newest conversation.
void Navigator::keepConversationSelected()
{
    const WorkspaceState &workspace = m_stores.workspace.state();
    // A contact that has gained a conversation is moved on to it. One without a conversation is
    // left alone, since falling back to the newest conversation would close the chat the user is
    // about to begin.
    if (workspace.selectedDirectContact) {
        if (const auto id = workspace.selectedDirectContact->directConversationId)
            m_stores.workspace.setSelectedConversationId(*id);
        return;
    }
    // A friend picked in the friends centre is a selection of its own.
    if (workspace.selectedFriendId)
        return;
    const QHash<QString, Conversation> &summaries = m_stores.conversation.state().summaries;
    if (summaries.isEmpty()) {
        if (workspace.selectedConversationId)
            m_stores.workspace.setSelectedConversationId(std::nullopt);
        return;
    }
    // With c3 selected and summaries for c1 and c2, of which c2 is newer, the selection moves to
    // c2. first() has an element here because the empty case returned above.
    if (!workspace.selectedConversationId || !summaries.contains(*workspace.selectedConversationId))
        m_stores.workspace.setSelectedConversationId(
            conversationsNewestFirst(summaries).first().id);
}

// Belongs on the paths of openNotificationTarget that end without a channel. Otherwise the queued
// jump would stay pending for a message that is not going to be shown.
void Navigator::clearJumpTarget()
{
    m_stores.message.clearPendingJumpTarget();
    m_stores.message.setJumpLoading(false);
}

QFuture<void> Navigator::openConversation(const QString &conversationId, bool selectOnFailure)
{
    auto promise = async::startedPromise<void>();
    async::whenFinishedOwned(m_catalogue.conversationApi.getConversation(conversationId), this,
                             [this, conversationId, selectOnFailure,
                              promise](const std::optional<api::ApiResult<Conversation>> &answer) {
                                 const bool ok = answer && answer->ok();
                                 // The summary goes in before the selection. In the other order
                                 // keepConversationSelected could find an id without a summary and
                                 // replace it with the newest conversation.
                                 if (ok)
                                     m_stores.conversation.upsertConversationSummary(
                                         answer->value());
                                 if (ok || selectOnFailure)
                                     m_stores.workspace.setSelectedConversationId(conversationId);
                                 promise->finish();
                             });
    return promise->future();
}

// Asks the service only when the server is missing from the store, and then replaces the whole
// list. In that case the result says that the list arrived, not that `serverId` is in it.
QFuture<bool> Navigator::ensureServerListed(const QString &serverId)
{
    const QList<Server> &servers = m_stores.server.state().servers;
    if (std::any_of(servers.cbegin(), servers.cend(),
                    [&](const Server &server) { return server.id == serverId; }))
        return QtFuture::makeReadyFuture(true);
    auto promise = async::startedPromise<bool>();
    async::whenFinishedOwned(
        m_catalogue.serverApi.getAll(), this,
        [this, promise](const std::optional<api::ApiResult<QList<Server>>> &answer) {
            const bool ok = answer && answer->ok();
            if (ok)
                m_stores.server.setServers(answer->value());
            promise->addResult(ok);
            promise->finish();
        });
    return promise->future();
}

QFuture<void> Navigator::openNotificationTarget(const notifications::NotificationTarget &target)
{
    // A conversation takes precedence: if the target also names a server, that part is ignored.
    if (target.conversationId) {
        m_stores.workspace.setActiveWorkspace(QStringLiteral("friends"));
        return openConversation(*target.conversationId, false);
    }
    if (!target.serverId)
        return finishedFuture();
    const QString serverId = *target.serverId;
    m_stores.workspace.setActiveWorkspace(QStringLiteral("server"));
    // A jump needs both the channel and the message. It is queued before the loads begin, so each
    // failure below has to take it back.
    if (target.channelId && target.messageId)
        m_stores.message.queueJumpTarget(JumpTarget{serverId, *target.channelId, *target.messageId,
                                                    QStringLiteral("notification")});

    auto promise = async::startedPromise<void>();
    async::whenFinished(ensureServerListed(serverId), this,
                        [this, serverId, target, promise](std::optional<bool> listed) {
                            if (!listed || !*listed) {
                                clearJumpTarget();
                                promise->finish();
                                return;
                            }
                            m_stores.server.setActiveServer(serverId);
                            m_realtime.joinServer(serverId);
                            async::whenFinished(
                                loadSnapshot(serverId), this,
                                [this, target, promise](
                                    const std::optional<std::optional<QList<Channel>>> &loaded) {
                                    if (!loaded || !*loaded) {
                                        clearJumpTarget();
                                        promise->finish();
                                        return;
                                    }
                                    const QList<Channel> &channels = **loaded;
                                    // The target channel is used if it is in the loaded list,
                                    // whatever its kind; otherwise the first text channel stands
                                    // in for it. Nothing is picked when the server has neither.
                                    const std::optional<QString> picked =
                                        hasChannel(channels, target.channelId, false)
                                            ? target.channelId
                                            : firstTextChannel(channels);
                                    if (!picked) {
                                        clearJumpTarget();
                                        promise->finish();
                                        return;
                                    }
                                    // A picked voice channel must not become the active text
                                    // channel, so in that case just the active channel changes. No
                                    // voice room is joined from here.
                                    if (hasChannel(channels, picked, true))
                                        m_stores.server.setActiveTextChannel(picked);
                                    m_stores.server.setActiveChannel(picked);
                                    promise->finish();
                                });
                        });
    return promise->future();
}

QFuture<void> Navigator::openNotificationItem(const NotificationItem &item)
{
    if (item.conversationId) {
        stopWatchingScreenShare();
        m_stores.workspace.setActiveWorkspace(QStringLiteral("friends"));
        return openConversation(*item.conversationId, true);
    }
    if (!item.serverId)
        return finishedFuture();
    const QString serverId = *item.serverId;
    const QList<Server> &servers = m_stores.server.state().servers;
    // An entry for a server that is no longer listed does nothing. The list is not fetched again
    // here, in contrast to openNotificationTarget.
    if (std::none_of(servers.cbegin(), servers.cend(),
                     [&](const Server &server) { return server.id == serverId; }))
        return finishedFuture();

    // If the server is already on screen, its snapshot is not loaded again and the channels in the
    // store are used. The callback reads them from the store because both routes meet there.
    const bool shown = m_stores.workspace.state().activeWorkspace == QLatin1String("server") &&
                       m_stores.server.state().activeServerId == serverId;
    const QFuture<void> opened = shown ? finishedFuture() : showServer(serverId);
    auto promise = async::startedPromise<void>();
    async::whenFinished(opened, this, [this, serverId, item, promise](bool) {
        const QList<Channel> channels = m_stores.server.state().channels.value(serverId);
        const std::optional<QString> picked = hasChannel(channels, item.channelId, false)
                                                  ? item.channelId
                                                  : firstTextChannel(channels);
        // The user may have moved to another server during the load; then neither the jump nor the
        // selection is applied.
        if (picked && m_stores.server.state().activeServerId == serverId) {
            // The jump is queued for the channel that was picked, which can differ from the one in
            // the entry, and before selectChannel opens it.
            if (item.messageId)
                m_stores.message.queueJumpTarget(
                    JumpTarget{serverId, *picked, *item.messageId, QStringLiteral("notification")});
            selectChannel(*picked);
        }
        promise->finish();
    });
    return promise->future();
}

// Both branches check the remembered room against the stores, so conversations and servers must be
// loaded before this is called. Otherwise a room that still exists is taken for gone and the
// result is false.
QFuture<bool> Navigator::resumeVoiceRoom()
{
    const std::optional<VoiceResume> record = m_voice.resumeRecord();
    if (!record)
        return QtFuture::makeReadyFuture(false);
    if (record->scope == QLatin1String("conversation")) {
        if (!m_stores.conversation.state().summaries.contains(record->roomId))
            return QtFuture::makeReadyFuture(false);
        stopWatchingScreenShare();
        m_stores.workspace.setActiveWorkspace(QStringLiteral("friends"));
        m_stores.workspace.setSelectedConversationId(record->roomId);
        m_voice.joinConversationVoice(record->roomId);
        // True means that the join was requested; whether it succeeds is not awaited.
        return QtFuture::makeReadyFuture(true);
    }
    // A scope other than the two handled here, or a channel record without its server, cannot be
    // resumed.
    if (record->scope != QLatin1String("channel") || !record->serverId)
        return QtFuture::makeReadyFuture(false);
    const QString serverId = *record->serverId;
    const QList<Server> &servers = m_stores.server.state().servers;
    if (std::none_of(servers.cbegin(), servers.cend(),
                     [&](const Server &server) { return server.id == serverId; }))
        return QtFuture::makeReadyFuture(false);

    auto promise = async::startedPromise<bool>();
    const QString roomId = record->roomId;
    async::whenFinished(showServer(serverId), this, [this, serverId, roomId, promise](bool) {
        const QList<Channel> channels = m_stores.server.state().channels.value(serverId);
        // The room must still exist and still be a voice channel. If it is not, the result is
        // false although the server has been opened by then.
        const bool isVoiceRoom =
            std::any_of(channels.cbegin(), channels.cend(), [&](const Channel &channel) {
                return channel.id == roomId && channel.isVoice();
            });
        if (isVoiceRoom)
            selectChannel(roomId);
        promise->addResult(isVoiceRoom);
        promise->finish();
    });
    return promise->future();
}

} // namespace corvane::shell
