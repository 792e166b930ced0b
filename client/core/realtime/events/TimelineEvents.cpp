/*
 * Handles channel messages and conversation messages with the same code. channels() and
 * conversations() each describe a timeline by its event names, the payload key of its id and the
 * store calls to make, and addTimeline() turns such a description into five table entries. Created
 * and updated events carry a whole message record, while reactions, deletions and typing are read
 * field by field. Typing entries expire through timers kept per timeline and user.
 */
#include "realtime/events/TimelineEvents.h"

#include "realtime/events/EventArguments.h"
#include "realtime/events/EventReloads.h"
#include "stores/Stores.h"

namespace corvane::realtime {

TimelineEvents::TimelineEvents(EventScope scope)
    : m_scope(scope)
    , m_timers(scope.context().timers)
{
    // Without a factory in the context, Qt timers are made; a given one is shared and stays alive
    // as long as this object holds it.
    if (!m_timers)
        m_timers = std::make_shared<QtHubTimerFactory>();
}

TimelineEvents::~TimelineEvents() = default;

// The values go by position and must follow the order in which Timeline takes them: five event
// names, the id key, then append, update, reactions and delete.
TimelineEvents::Timeline TimelineEvents::channels()
{
    // The lambdas refer to the store itself, so it must live as long as the registered handlers.
    MessageStore &messages = m_scope.stores().message;
    return Timeline{
        "NewMessage",
        "MessageUpdated",
        "MessageReactionUpdated",
        "MessageDeleted",
        "TypingStarted",
        "channelId",
        [this](const Message &message) { appendChannelMessage(message); },
        [&messages](const Message &message) { messages.updateMessage(message); },
        [&messages](const QString &channelId, const QString &messageId,
                    const QList<MessageReaction> &reactions) {
            messages.setMessageReactions(channelId, messageId, reactions);
        },
        [&messages](const QString &channelId, const QString &messageId) {
            messages.deleteMessage(channelId, messageId);
        },
    };
}

TimelineEvents::Timeline TimelineEvents::conversations()
{
    ConversationStore &conversations = m_scope.stores().conversation;
    return Timeline{
        "ConversationMessageCreated",
        "ConversationMessageUpdated",
        "ConversationMessageReactionUpdated",
        "ConversationMessageDeleted",
        "ConversationTypingStarted",
        "conversationId",
        [this, &conversations](const Message &message) {
            // The first message of a conversation someone else started brings it to the inbox.
            if (!conversations.state().summaries.contains(message.conversationId))
                reloadConversation(m_scope, message.conversationId);
            // Appended without waiting for the summary, and even if its reload fails or is
            // skipped.
            conversations.appendMessage(message);
        },
        [&conversations](const Message &message) { conversations.updateMessage(message); },
        [&conversations](const QString &conversationId, const QString &messageId,
                         const QList<MessageReaction> &reactions) {
            conversations.setConversationMessageReactions(conversationId, messageId, reactions);
        },
        [&conversations](const QString &conversationId, const QString &messageId) {
            conversations.deleteMessage(conversationId, messageId);
        },
    };
}

void TimelineEvents::addTo(EventTable &table)
{
    addTimeline(table, channels());
    addTimeline(table, conversations());
}

// Every lambda holds its own copy of the description, since the argument is a temporary in addTo()
// and the handlers run after it is gone.
void TimelineEvents::addTimeline(EventTable &table, const Timeline &timeline)
{
    table.append({QString::fromLatin1(timeline.created), [timeline](const QJsonArray &arguments) {
                      // Arguments that give no message end the event here, with the store
                      // unchanged.
                      if (const auto message = recordOf<Message>(timeline.created, arguments))
                          timeline.append(*message);
                  }});
    table.append({QString::fromLatin1(timeline.updated), [timeline](const QJsonArray &arguments) {
                      if (const auto message = recordOf<Message>(timeline.updated, arguments))
                          timeline.update(*message);
                  }});
    table.append({QString::fromLatin1(timeline.reactionsUpdated),
                  [this, timeline](const QJsonArray &arguments) {
                      onReactionsUpdated(timeline, arguments);
                  }});
    table.append(
        {QString::fromLatin1(timeline.deleted), [this, timeline](const QJsonArray &arguments) {
             onDeleted(timeline, arguments);
         }});
    table.append({QString::fromLatin1(timeline.typingStarted),
                  [this, timeline](const QJsonArray &arguments) {
                      onTypingStarted(timeline, arguments);
                  }});
}

void TimelineEvents::appendChannelMessage(const Message &message)
{
    Stores &stores = m_scope.stores();
    // Stored before any question of counting, so the user's own messages and those in view are
    // kept too.
    stores.message.appendMessage(message);

    // Counted unread unless it is the user's own or is in view at the bottom of its channel.
    const auto &user = stores.auth.state().user;
    // Without a user record the author cannot be matched, and the message goes on to the count.
    if (user && message.authorId == user->id)
        return;
    const UnreadState &unread = stores.unread.state();
    // Both conditions must hold to skip the count. With c1 in view but scrolled up, a message in
    // c1 counts; at the bottom it does not. A message in c2 counts in both cases.
    if (unread.viewportChannelId != message.channelId || !unread.viewportAtBottom)
        stores.unread.incrementFromMessage(message.channelId, message.id, message.createdAt);
}

void TimelineEvents::onReactionsUpdated(const Timeline &timeline, const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf(timeline.reactionsUpdated, arguments);
    const QString id = payload.id(timeline.idKey);
    const QString messageId = payload.id("messageId");
    // The list is required, so a payload without it leaves the stored reactions alone instead of
    // passing on an empty list.
    const QList<MessageReaction> reactions = payload.requiredList<MessageReaction>("reactions");
    if (usable(payload))
        timeline.setReactions(id, messageId, reactions);
}

void TimelineEvents::onDeleted(const Timeline &timeline, const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf(timeline.deleted, arguments);
    const QString id = payload.id(timeline.idKey);
    const QString messageId = payload.id("messageId");
    if (usable(payload))
        timeline.remove(id, messageId);
}

void TimelineEvents::onTypingStarted(const Timeline &timeline, const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf(timeline.typingStarted, arguments);
    const QString id = payload.id(timeline.idKey);
    const QString userId = payload.id("userId");
    const QString username = payload.text("username");
    const QString displayName = payload.text("displayName");
    if (!usable(payload))
        return;
    RealtimeStore &realtime = m_scope.stores().realtime;
    // The id is a channel's or a conversation's, depending on the timeline; both kinds share this
    // store.
    realtime.setTyping(id, TypingEntry{id, userId, username, displayName});

    // One timer per key, restarted by every event: start() replaces what was scheduled.
    // Kept after firing rather than deleted from inside its own callback.
    std::unique_ptr<HubTimer> &timer = m_typingTimers[id + QLatin1Char(':') + userId];
    // The subscript adds an empty entry for a new key, filled once here. The colon keeps keys
    // apart: "a" with user "bc" gives "a:bc", while "ab" with user "c" gives "ab:c".
    if (!timer)
        timer = m_timers->createTimer();
    // The ids are captured by value, as the callback runs after this call has ended. Another event
    // before the expiry puts the clearing off by the full kTypingExpiryMs again.
    timer->start(kTypingExpiryMs, [&realtime, id, userId] { realtime.clearTyping(id, userId); });
}

} // namespace corvane::realtime
