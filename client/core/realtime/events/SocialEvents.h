#pragma once

#include "realtime/events/EventContext.h"

namespace corvane::realtime {

// Friends, blocks and conversations: each change reloads what it touched.
class SocialEvents
{
public:
    explicit SocialEvents(EventScope scope)
        : m_scope(scope)
    {}

    void addTo(EventTable &table);

private:
    void onConversationUpdated(const QJsonArray &arguments);
    void onFriendshipUpdated(const QJsonArray &arguments);
    void onFriendshipRemoved(const QJsonArray &arguments);

    EventScope m_scope;
};

} // namespace corvane::realtime
