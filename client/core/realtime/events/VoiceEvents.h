#pragma once

#include "realtime/events/EventContext.h"

#include <functional>

namespace corvane {
struct VoiceParticipant;
}

namespace corvane::realtime {

// Who is in which voice room (channels and conversations alike), forced moves between rooms
// and invitations to a conversation's voice chat.
class VoiceEvents
{
public:
    explicit VoiceEvents(EventScope scope)
        : m_scope(scope)
    {}

    void addTo(EventTable &table);

private:
    // A kind of room: channel rooms and conversation rooms send the same join and leave event
    // under their own name and id key, and keep their member lists apart.
    struct Rooms
    {
        const char *stateChanged;
        const char *idKey;
        std::function<bool(const QString &id)> isCurrent; // the room the user is in
        std::function<void(const QString &id, const VoiceParticipant &)> upsert;
        std::function<void(const QString &id, const QString &userId)> remove;
    };

    Rooms channelRooms();
    Rooms conversationRooms();
    void onStateChanged(const Rooms &rooms, const QJsonArray &arguments);
    void onMoveRequested(const QJsonArray &arguments);
    void onPingReceived(const QJsonArray &arguments);

    EventScope m_scope;
};

} // namespace corvane::realtime
