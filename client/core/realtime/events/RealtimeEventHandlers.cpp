#include "RealtimeEventHandlers.h"

#include "Async.h"
#include "EventPayload.h"
#include "EventsLog.h"
#include "Normalizers.h"
#include "Stores.h"
#include "Translate.h"
#include "hub/HubConnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <limits>

namespace corvane::realtime {

namespace {

// The member a voice join event announces; without a display name the id stands in.
VoiceParticipant participantJoining(const EventPayload &p, const QString &userId)
{
    VoiceParticipant participant;
    participant.userId = userId;
    const QString name = p.optionalText(QStringLiteral("displayName"));
    participant.displayName = name.isEmpty() ? userId : name;
    const auto avatar = p.nullableText(QStringLiteral("avatarUrl"));
    participant.avatarUrl = avatar ? *avatar : std::nullopt;
    return participant;
}

std::optional<Message> messageFrom(const QString &event, const QJsonArray &arguments)
{
    QString error;
    std::optional<Message> message =
        Message::fromJson(arguments.isEmpty() ? QJsonValue() : arguments.first(), &error);
    if (!message)
        qCWarning(lcEvents).noquote() << "skipped" << event << "event:" << error;
    return message;
}

std::optional<QList<MessageReaction>> reactionsFrom(const QString &event,
                                                    const QJsonObject &payload)
{
    const QJsonValue value = payload.value(QStringLiteral("reactions"));
    if (!value.isArray()) {
        qCWarning(lcEvents).noquote() << "skipped" << event << "event: payload lacks reactions";
        return std::nullopt;
    }
    QList<MessageReaction> reactions;
    for (const QJsonValue &element : value.toArray()) {
        QString error;
        std::optional<MessageReaction> reaction = MessageReaction::fromJson(element, &error);
        if (!reaction) {
            qCWarning(lcEvents).noquote() << "skipped" << event << "event:" << error;
            return std::nullopt;
        }
        reactions.append(std::move(*reaction));
    }
    return reactions;
}

std::optional<QJsonValue> jsonBody(const std::optional<HttpResponse> &response)
{
    if (!response || !response->isSuccess())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(response->body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isObject())
        return QJsonValue(document.object());
    if (document.isArray())
        return QJsonValue(document.array());
    return std::nullopt;
}

bool containsChannel(const QList<Channel> &channels, const std::optional<QString> &id,
                     bool textOnly)
{
    if (!id)
        return false;
    return std::any_of(channels.cbegin(), channels.cend(), [&](const Channel &channel) {
        return channel.id == *id && (!textOnly || channel.isText());
    });
}

int clampedCount(qint64 count)
{
    return static_cast<int>(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
}

} // namespace

RealtimeEventHandlers::RealtimeEventHandlers(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_stores(*m_options.stores)
{
    if (!m_options.timers)
        m_options.timers = std::make_shared<QtHubTimerFactory>();
}

RealtimeEventHandlers::~RealtimeEventHandlers() = default;

const QList<RealtimeEventHandlers::Entry> &RealtimeEventHandlers::entries()
{
    using H = RealtimeEventHandlers;
    static const QList<Entry> table{
        {"NewMessage", &H::onNewMessage},
        {"MessageUpdated", &H::onMessageUpdated},
        {"MessageReactionUpdated", &H::onMessageReactionUpdated},
        {"MessageDeleted", &H::onMessageDeleted},
        {"TypingStarted", &H::onTypingStarted},
        {"ConversationMessageCreated", &H::onConversationMessageCreated},
        {"ConversationMessageUpdated", &H::onConversationMessageUpdated},
        {"ConversationMessageReactionUpdated", &H::onConversationMessageReactionUpdated},
        {"ConversationMessageDeleted", &H::onConversationMessageDeleted},
        {"ConversationTypingStarted", &H::onConversationTypingStarted},
        {"ConversationUpdated", &H::onConversationUpdated},
        {"PresenceChanged", &H::onPresenceChanged},
        {"FriendPresenceChanged", &H::onFriendPresenceChanged},
        {"UserProfileUpdated", &H::onUserProfileUpdated},
        {"FriendshipUpdated", &H::onFriendshipUpdated},
        {"FriendshipRemoved", &H::onFriendshipRemoved},
        {"UserBlockUpdated", &H::onUserBlockUpdated},
        {"ChannelLayoutChanged", &H::onServerChanged},
        {"ServerRolesChanged", &H::onServerChanged},
        {"ServerMembersChanged", &H::onServerChanged},
        {"ServerUpdated", &H::onServerChanged},
        {"ServerRemoved", &H::onServerRemoved},
        {"ServerBanStateChanged", &H::onServerBanStateChanged},
        {"ServerMuteStateChanged", &H::onServerMuteStateChanged},
        {"ServerTextMuteStateChanged", &H::onServerTextMuteStateChanged},
        {"ServerTimeoutStateChanged", &H::onServerTimeoutStateChanged},
        {"PlatformAccessRevoked", &H::onPlatformAccessRevoked},
        {"VoiceStateChanged", &H::onVoiceStateChanged},
        {"ConversationVoiceStateChanged", &H::onConversationVoiceStateChanged},
        {"VoiceChannelMoveRequested", &H::onVoiceChannelMoveRequested},
        {"ConversationVoicePingReceived", &H::onConversationVoicePingReceived},
        {"NotificationCreated", &H::onNotificationCreated},
        {"NotificationCountsUpdated", &H::onNotificationCountsUpdated},
    };
    return table;
}

QStringList RealtimeEventHandlers::eventNames()
{
    QStringList names;
    for (const Entry &entry : entries())
        names.append(QString::fromLatin1(entry.name));
    return names;
}

void RealtimeEventHandlers::registerOn(HubConnection &connection)
{
    for (const Entry &entry : entries()) {
        const Method method = entry.method;
        connection.on(QString::fromLatin1(entry.name),
                      [this, method](const QJsonArray &arguments) { (this->*method)(arguments); });
    }
}

bool RealtimeEventHandlers::dispatch(const QString &event, const QJsonArray &arguments)
{
    for (const Entry &entry : entries()) {
        if (event == QLatin1String(entry.name)) {
            (this->*entry.method)(arguments);
            return true;
        }
    }
    return false;
}

std::optional<QString> RealtimeEventHandlers::ownUserId() const
{
    if (!m_options.ownUserId)
        return std::nullopt;
    std::optional<QString> id = m_options.ownUserId();
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

QString RealtimeEventHandlers::text(const QString &key, const QVariantMap &params) const
{
    if (m_options.translate)
        return m_options.translate(key, params);
    return l10n::translate(
        l10n::resolveLocale(m_stores.settings.state().localePreference, l10n::systemLanguage()),
        key, params);
}

// --- Channel messages -------------------------------------------------------------------

void RealtimeEventHandlers::onNewMessage(const QJsonArray &arguments)
{
    const std::optional<Message> message = messageFrom(QStringLiteral("NewMessage"), arguments);
    if (!message)
        return;
    m_stores.message.appendMessage(*message);

    const auto &user = m_stores.auth.state().user;
    if (user && message->authorId == user->id)
        return;
    const UnreadState &unread = m_stores.unread.state();
    if (unread.viewportChannelId != message->channelId || !unread.viewportAtBottom)
        m_stores.unread.incrementFromMessage(message->channelId, message->id, message->createdAt);
}

void RealtimeEventHandlers::onMessageUpdated(const QJsonArray &arguments)
{
    if (const auto message = messageFrom(QStringLiteral("MessageUpdated"), arguments))
        m_stores.message.updateMessage(*message);
}

void RealtimeEventHandlers::onMessageReactionUpdated(const QJsonArray &arguments)
{
    const QString event = QStringLiteral("MessageReactionUpdated");
    EventPayload p(event, arguments);
    const QString channelId = p.text(QStringLiteral("channelId"));
    const QString messageId = p.text(QStringLiteral("messageId"));
    if (!p.complete())
        return;
    if (const auto reactions = reactionsFrom(event, p.object()))
        m_stores.message.setMessageReactions(channelId, messageId, *reactions);
}

void RealtimeEventHandlers::onMessageDeleted(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("MessageDeleted"), arguments);
    const QString channelId = p.text(QStringLiteral("channelId"));
    const QString messageId = p.text(QStringLiteral("messageId"));
    if (p.complete())
        m_stores.message.deleteMessage(channelId, messageId);
}

void RealtimeEventHandlers::onTypingStarted(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("TypingStarted"), arguments);
    const QString channelId = p.text(QStringLiteral("channelId"));
    const QString userId = p.text(QStringLiteral("userId"));
    if (p.complete())
        startTyping(channelId, userId, p.optionalText(QStringLiteral("username")),
                    p.optionalText(QStringLiteral("displayName")));
}

void RealtimeEventHandlers::startTyping(const QString &id, const QString &userId,
                                        const QString &username, const QString &displayName)
{
    m_stores.realtime.setTyping(id, TypingEntry{id, userId, username, displayName});

    // One timer per key, restarted by every event: start() replaces what was scheduled.
    // Kept after firing rather than deleted from inside its own callback.
    const QString key = id + QLatin1Char(':') + userId;
    std::unique_ptr<HubTimer> &timer = m_typingTimers[key];
    if (!timer)
        timer = m_options.timers->createTimer();
    timer->start(kTypingExpiryMs,
                 [this, id, userId] { m_stores.realtime.clearTyping(id, userId); });
}

// --- Conversations ----------------------------------------------------------------------

void RealtimeEventHandlers::onConversationMessageCreated(const QJsonArray &arguments)
{
    if (const auto message = messageFrom(QStringLiteral("ConversationMessageCreated"), arguments))
        m_stores.conversation.appendMessage(*message);
}

void RealtimeEventHandlers::onConversationMessageUpdated(const QJsonArray &arguments)
{
    if (const auto message = messageFrom(QStringLiteral("ConversationMessageUpdated"), arguments))
        m_stores.conversation.updateMessage(*message);
}

void RealtimeEventHandlers::onConversationMessageReactionUpdated(const QJsonArray &arguments)
{
    const QString event = QStringLiteral("ConversationMessageReactionUpdated");
    EventPayload p(event, arguments);
    const QString conversationId = p.text(QStringLiteral("conversationId"));
    const QString messageId = p.text(QStringLiteral("messageId"));
    if (!p.complete())
        return;
    if (const auto reactions = reactionsFrom(event, p.object()))
        m_stores.conversation.setConversationMessageReactions(conversationId, messageId,
                                                              *reactions);
}

void RealtimeEventHandlers::onConversationMessageDeleted(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ConversationMessageDeleted"), arguments);
    const QString conversationId = p.text(QStringLiteral("conversationId"));
    const QString messageId = p.text(QStringLiteral("messageId"));
    if (p.complete())
        m_stores.conversation.deleteMessage(conversationId, messageId);
}

void RealtimeEventHandlers::onConversationTypingStarted(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ConversationTypingStarted"), arguments);
    const QString conversationId = p.text(QStringLiteral("conversationId"));
    const QString userId = p.text(QStringLiteral("userId"));
    if (p.complete())
        startTyping(conversationId, userId, p.optionalText(QStringLiteral("username")),
                    p.optionalText(QStringLiteral("displayName")));
}

void RealtimeEventHandlers::onConversationUpdated(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ConversationUpdated"), arguments);
    const QString conversationId = p.text(QStringLiteral("conversationId"));
    if (p.complete())
        reloadConversation(conversationId);
}

// --- Presence, profiles and friends -------------------------------------------------------

void RealtimeEventHandlers::onPresenceChanged(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("PresenceChanged"), arguments);
    const QString userId = p.text(QStringLiteral("userId"));
    const QString status = p.text(QStringLiteral("status"));
    if (p.complete())
        m_stores.server.updateMemberStatus(userId, status);
}

void RealtimeEventHandlers::onFriendPresenceChanged(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("FriendPresenceChanged"), arguments);
    const QString userId = p.text(QStringLiteral("userId"));
    const QString status = p.text(QStringLiteral("status"));
    if (!p.complete())
        return;
    m_stores.friends.updateFriendStatus(userId, status);
    m_stores.server.updateMemberStatus(userId, status);
}

void RealtimeEventHandlers::onUserProfileUpdated(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("UserProfileUpdated"), arguments);
    const QString userId = p.text(QStringLiteral("userId"));
    if (!p.complete())
        return;
    const QJsonObject &payload = p.object();

    // Only the fields the payload carries are patched; a username is never blanked.
    ProfilePatch profile;
    QJsonObject userPartial;
    if (payload.value(QStringLiteral("displayName")).isString()) {
        profile.displayName = payload.value(QStringLiteral("displayName")).toString();
        userPartial.insert(QStringLiteral("displayName"), *profile.displayName);
    }
    profile.avatarUrl = p.nullableText(QStringLiteral("avatarUrl"));
    if (profile.avatarUrl)
        userPartial.insert(QStringLiteral("avatarUrl"), profile.avatarUrl->has_value()
                                                            ? QJsonValue(**profile.avatarUrl)
                                                            : QJsonValue());
    const QString username = p.optionalText(QStringLiteral("username"));
    if (!username.isEmpty()) {
        profile.username = username;
        userPartial.insert(QStringLiteral("username"), username);
    }
    if (profile.isEmpty())
        return;

    AuthorPatch author;
    author.authorDisplayName = profile.displayName;
    author.authorAvatarUrl = profile.avatarUrl;
    author.authorUsername = profile.username;

    if (ownUserId() == userId)
        m_stores.auth.updateUser(userPartial);
    m_stores.server.updateMemberProfile(userId, profile);
    m_stores.message.updateAuthorProfile(userId, author);
    m_stores.friends.updateUserProfile(userId, profile);
    m_stores.conversation.updateUserProfile(userId, author);
    ParticipantPatch participant;
    participant.displayName = profile.displayName;
    participant.avatarUrl = profile.avatarUrl;
    m_stores.voice.updateUserProfile(userId, participant);
}

void RealtimeEventHandlers::onFriendshipUpdated(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("FriendshipUpdated"), arguments);
    reloadFriends();
    const QString conversationId = p.optionalText(QStringLiteral("directConversationId"));
    if (!conversationId.isEmpty())
        reloadConversation(conversationId);
}

void RealtimeEventHandlers::onFriendshipRemoved(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("FriendshipRemoved"), arguments);
    const QString userId = p.text(QStringLiteral("userId"));
    if (!p.complete())
        return;
    m_stores.friends.removeFriend(userId);
    reloadFriends();
}

void RealtimeEventHandlers::onUserBlockUpdated(const QJsonArray &)
{
    reloadFriends();
}

void RealtimeEventHandlers::reloadFriends()
{
    if (!m_options.fetch)
        return;
    async::whenFinished(m_options.fetch(jsonRequest("GET", QStringLiteral("/friends")), {}), this,
                        [this](std::optional<std::optional<HttpResponse>> response) {
                            const auto body = jsonBody(response ? *response : std::nullopt);
                            if (!body)
                                return;
                            if (const auto overview = FriendsOverview::fromJson(*body))
                                m_stores.friends.applyOverview(*overview);
                        });
}

void RealtimeEventHandlers::reloadConversation(const QString &conversationId)
{
    if (!m_options.fetch)
        return;
    const QString path = QStringLiteral("/conversations/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(conversationId));
    async::whenFinished(m_options.fetch(jsonRequest("GET", path), {}), this,
                        [this](std::optional<std::optional<HttpResponse>> response) {
                            const auto body = jsonBody(response ? *response : std::nullopt);
                            if (!body)
                                return;
                            if (const auto conversation = Conversation::fromJson(*body))
                                m_stores.conversation.upsertConversationSummary(*conversation);
                        });
}

// --- Servers and moderation ---------------------------------------------------------------

void RealtimeEventHandlers::onServerChanged(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ServerChanged"), arguments);
    const QString serverId = p.text(QStringLiteral("serverId"));
    if (p.complete())
        reloadServerSnapshot(serverId);
}

void RealtimeEventHandlers::reloadServerSnapshot(const QString &serverId)
{
    if (!m_options.serverReloader)
        return;
    async::whenFinishedOwned(
        m_options.serverReloader->reloadServer(serverId), this,
        [this, serverId](std::optional<api::ApiResult<QList<Channel>>> answer) {
            if (!answer || !answer->ok())
                return;
            const QList<Channel> &channels = answer->value();
            const ServerState &servers = m_stores.server.state();
            if (servers.activeServerId != serverId)
                return;
            std::optional<QString> firstText;
            for (const Channel &channel : channels) {
                if (channel.isText()) {
                    firstText = channel.id;
                    break;
                }
            }
            if (!containsChannel(channels, servers.activeTextChannelId, true))
                m_stores.server.setActiveTextChannel(firstText);
            const std::optional<QString> active = m_stores.server.state().activeChannelId;
            if (active && !containsChannel(channels, active, false))
                m_stores.server.setActiveChannel(firstText);
        });
}

void RealtimeEventHandlers::onServerRemoved(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ServerRemoved"), arguments);
    const QString serverId = p.text(QStringLiteral("serverId"));
    if (p.complete())
        removeServer(serverId);
}

void RealtimeEventHandlers::removeServer(const QString &serverId)
{
    const QList<Channel> channels = m_stores.server.state().channels.value(serverId);
    if (containsChannel(channels, m_stores.voice.state().activeChannelId, false) && m_options.voice)
        m_options.voice->leaveVoiceChannel();
    const std::optional<QString> active = m_stores.server.state().activeChannelId;
    if (m_options.subscriptions) {
        if (containsChannel(channels, active, false))
            m_options.subscriptions->leaveChannel(*active);
        m_options.subscriptions->leaveServer(serverId);
    }
    m_stores.server.removeServer(serverId);
}

void RealtimeEventHandlers::onServerBanStateChanged(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ServerBanStateChanged"), arguments);
    const QString serverId = p.text(QStringLiteral("serverId"));
    const QString userId = p.text(QStringLiteral("userId"));
    const bool isActive = p.flag(QStringLiteral("isActive"));
    if (p.complete() && isActive && ownUserId() == userId)
        removeServer(serverId);
}

void RealtimeEventHandlers::onServerMuteStateChanged(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ServerMuteStateChanged"), arguments);
    const QString serverId = p.text(QStringLiteral("serverId"));
    const bool isMuted = p.flag(QStringLiteral("isMuted"));
    if (!p.complete())
        return;
    if (const auto own = ownUserId())
        m_stores.server.updateMemberMute(serverId, *own, isMuted);
    if (m_options.voice)
        m_options.voice->syncServerVoiceMuteState(serverId, isMuted);
}

void RealtimeEventHandlers::onServerTextMuteStateChanged(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ServerTextMuteStateChanged"), arguments);
    const QString serverId = p.text(QStringLiteral("serverId"));
    const bool isTextMuted = p.flag(QStringLiteral("isTextMuted"));
    if (!p.complete())
        return;
    if (const auto own = ownUserId())
        m_stores.server.updateMemberTextMute(serverId, *own, isTextMuted);
}

void RealtimeEventHandlers::onServerTimeoutStateChanged(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ServerTimeoutStateChanged"), arguments);
    const QString serverId = p.text(QStringLiteral("serverId"));
    const QString userId = p.text(QStringLiteral("userId"));
    if (!p.complete())
        return;
    const auto until = p.nullableText(QStringLiteral("timedOutUntil"));
    m_stores.server.updateMemberTimeout(serverId, userId, until ? *until : std::nullopt);
}

void RealtimeEventHandlers::onPlatformAccessRevoked(const QJsonArray &)
{
    if (m_options.signOut)
        m_options.signOut->logout();
    else
        qCWarning(lcEvents) << "platform access revoked, but no sign-out is wired";
}

// --- Voice --------------------------------------------------------------------------------

void RealtimeEventHandlers::onVoiceStateChanged(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("VoiceStateChanged"), arguments);
    const QString action = p.text(QStringLiteral("action"));
    const QString channelId = p.text(QStringLiteral("channelId"));
    const QString userId = p.text(QStringLiteral("userId"));
    if (!p.complete())
        return;
    const bool inRoom = m_stores.voice.state().activeChannelId == channelId;
    if (action == QLatin1String("joined")) {
        const VoiceParticipant participant = participantJoining(p, userId);
        m_stores.voice.upsertChannelParticipant(channelId, participant);
        if (inRoom)
            m_stores.voice.addParticipant(participant);
    } else {
        m_stores.voice.removeChannelParticipant(channelId, userId);
        if (inRoom)
            m_stores.voice.removeParticipant(userId);
    }
}

void RealtimeEventHandlers::onConversationVoiceStateChanged(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ConversationVoiceStateChanged"), arguments);
    const QString action = p.text(QStringLiteral("action"));
    const QString conversationId = p.text(QStringLiteral("conversationId"));
    const QString userId = p.text(QStringLiteral("userId"));
    if (!p.complete())
        return;
    const VoiceState &voice = m_stores.voice.state();
    const bool inRoom = voice.activeScope == QStringLiteral("conversation") &&
                        voice.activeConversationId == conversationId;
    if (action == QLatin1String("joined")) {
        const VoiceParticipant participant = participantJoining(p, userId);
        m_stores.voice.upsertConversationParticipant(conversationId, participant);
        if (inRoom)
            m_stores.voice.addParticipant(participant);
    } else {
        m_stores.voice.removeConversationParticipant(conversationId, userId);
        if (inRoom)
            m_stores.voice.removeParticipant(userId);
    }
}

void RealtimeEventHandlers::onVoiceChannelMoveRequested(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("VoiceChannelMoveRequested"), arguments);
    const QString fromChannelId = p.text(QStringLiteral("fromChannelId"));
    const QString toChannelId = p.text(QStringLiteral("toChannelId"));
    if (!p.complete() || m_stores.voice.state().activeChannelId != fromChannelId)
        return;
    const auto failed = [this] {
        qCWarning(lcEvents) << "[signalr] forced voice move failed";
        m_stores.toast.error(text(QStringLiteral("signalr.voiceMoveFailed")));
    };
    if (!m_options.voice) {
        failed();
        return;
    }
    async::whenFinished(m_options.voice->joinVoiceChannel(toChannelId), this,
                        [failed](std::optional<bool> joined) {
                            if (!joined || !*joined)
                                failed();
                        });
}

void RealtimeEventHandlers::onConversationVoicePingReceived(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("ConversationVoicePingReceived"), arguments);
    const QString conversationId = p.text(QStringLiteral("conversationId"));
    const QString actorUserId = p.text(QStringLiteral("actorUserId"));
    if (!p.complete() || ownUserId() == actorUserId)
        return;
    reloadConversation(conversationId);
    if (m_options.voice)
        m_options.voice->refreshConversationVoiceParticipants(conversationId);
    QString actor = p.optionalText(QStringLiteral("actorDisplayName")).trimmed();
    if (actor.isEmpty())
        actor = text(QStringLiteral("common.unknown"));
    QString label = p.optionalText(QStringLiteral("conversationName")).trimmed();
    if (label.isEmpty())
        label = text(QStringLiteral("signalr.voicePingDefaultLabel"));
    m_stores.toast.info(text(QStringLiteral("signalr.voicePingInvite"),
                             {{QStringLiteral("actor"), actor}, {QStringLiteral("label"), label}}));
}

// --- Notifications ------------------------------------------------------------------------

void RealtimeEventHandlers::onNotificationCreated(const QJsonArray &arguments)
{
    const QJsonValue payload = arguments.isEmpty() ? QJsonValue() : arguments.first();
    QString error;
    const std::optional<NotificationItem> item = NotificationItem::fromJson(payload, &error);
    if (!item) {
        qCWarning(lcEvents).noquote()
            << "skipped NotificationCreated event:"
            << (error.isEmpty() ? QStringLiteral("payload lacks id") : error);
        return;
    }
    incomingNotification(*item);
}

void RealtimeEventHandlers::incomingNotification(const NotificationItem &item)
{
    if (item.actorId && !item.actorId->isEmpty() && ownUserId() == *item.actorId)
        return;
    if (!item.isRead && item.channelId &&
        item.channelId == m_stores.server.state().activeChannelId) {
        m_stores.notification.markNotificationAsRead(item.id);
        sendReadMark(item.id);
        return;
    }
    if (!item.isRead && item.conversationId &&
        item.conversationId == m_stores.conversation.state().activeConversationId) {
        m_stores.notification.markConversationNotificationsAsRead(*item.conversationId);
        sendReadMark(item.id);
        return;
    }
    m_stores.notification.upsertNotification(item);
    if (item.type == QLatin1String("friendRequest") ||
        item.type == QLatin1String("friendAccepted") || item.friendshipId)
        reloadFriends();
    if (m_options.desktopNotifier)
        m_options.desktopNotifier->raiseNotification(item);
}

void RealtimeEventHandlers::sendReadMark(const QString &notificationId)
{
    if (!m_options.fetch)
        return;
    AuthorizedFetchOptions options;
    options.minValiditySeconds = 30;
    const QJsonObject body{{QStringLiteral("notificationIds"), QJsonArray{notificationId}}};
    // The answer does not matter: the item is already read here, and the service's count
    // arrives with its next counts event.
    m_options.fetch(jsonRequest("POST", QStringLiteral("/notifications/read"), body), options);
}

void RealtimeEventHandlers::onNotificationCountsUpdated(const QJsonArray &arguments)
{
    EventPayload p(QStringLiteral("NotificationCountsUpdated"), arguments);
    if (!p.complete())
        return;
    const QJsonValue unread = p.object().value(QStringLiteral("unreadCount"));
    const int unreadCount = unread.isDouble() ? clampedCount(qint64(unread.toDouble())) : 0;
    m_stores.notification.applyCountsSnapshot(
        unreadCount,
        api::normalizeChannelTagCounts(p.object().value(QStringLiteral("channelTagCounts"))));
}

} // namespace corvane::realtime
