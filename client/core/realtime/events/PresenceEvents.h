#pragma once

#include "realtime/events/EventContext.h"

namespace corvane::realtime {

// Members and presence: a user's status, and a changed profile carried into every store that
// shows that user (members, message authors, friends, conversations, voice rooms).
class PresenceEvents
{
public:
    explicit PresenceEvents(EventScope scope)
        : m_scope(scope)
    {}

    void addTo(EventTable &table);

private:
    void onPresenceChanged(const char *event, const QJsonArray &arguments, bool isFriend);
    void onProfileUpdated(const QJsonArray &arguments);

    EventScope m_scope;
};

} // namespace corvane::realtime
