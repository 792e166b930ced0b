#pragma once

#include "realtime/events/EventContext.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

namespace corvane {
struct Message;
struct MessageReaction;
} // namespace corvane

namespace corvane::realtime {

// Messages of channels and of conversations: created, edited, deleted, their reactions and
// who is typing. Both timelines send the same five events under their own names and id key,
// so one set of handlers serves both; only the store each writes to differs.
class TimelineEvents
{
public:
    static constexpr int kTypingExpiryMs = 3000;

    explicit TimelineEvents(EventScope scope);
    ~TimelineEvents();

    void addTo(EventTable &table);

private:
    struct Timeline
    {
        const char *created;
        const char *updated;
        const char *reactionsUpdated;
        const char *deleted;
        const char *typingStarted;
        const char *idKey; // the channel's or the conversation's id in the payloads
        std::function<void(const Message &)> append;
        std::function<void(const Message &)> update;
        std::function<void(const QString &id, const QString &messageId,
                           const QList<MessageReaction> &reactions)>
            setReactions;
        std::function<void(const QString &id, const QString &messageId)> remove;
    };

    Timeline channels();
    Timeline conversations();
    void addTimeline(EventTable &table, const Timeline &timeline);
    void appendChannelMessage(const Message &message);
    void onReactionsUpdated(const Timeline &timeline, const QJsonArray &arguments);
    void onDeleted(const Timeline &timeline, const QJsonArray &arguments);
    void onTypingStarted(const Timeline &timeline, const QJsonArray &arguments);

    EventScope m_scope;
    std::shared_ptr<HubTimerFactory> m_timers;
    // One timer per timeline and user; unordered_map because QHash copies on detach and a
    // timer cannot be copied. The timers outlast the connection that started them.
    std::unordered_map<QString, std::unique_ptr<HubTimer>> m_typingTimers;
};

} // namespace corvane::realtime
