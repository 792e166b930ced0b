#pragma once

#include "realtime/events/EventContext.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

namespace corvane::realtime {

class HubConnection;
class TimelineEvents;
class PresenceEvents;
class ServerEvents;
class VoiceEvents;
class SocialEvents;
class NotificationEvents;

// The registry of the handlers of every event the hub pushes, one domain each (timelines,
// members and presence, servers, voice, friends and conversations, notifications). Lives as
// long as the interface: each new hub connection gets the same handlers, and the typing timers
// outlast the connection that started them. Pending reloads end with it.
class RealtimeEventHandlers : public QObject
{
    Q_OBJECT
public:
    using Options = EventContext;

    explicit RealtimeEventHandlers(Options options, QObject *parent = nullptr);
    ~RealtimeEventHandlers() override;

    // Registers every event on a connection before it starts.
    void registerOn(HubConnection &connection);

    // Runs the handler of `event` with the invocation's arguments, as the connection does.
    // False for an event without a handler.
    bool dispatch(const QString &event, const QJsonArray &arguments);

    // The names of all handled events, in registration order.
    QStringList eventNames() const;

private:
    Options m_options;
    std::unique_ptr<TimelineEvents> m_timeline;
    std::unique_ptr<PresenceEvents> m_presence;
    std::unique_ptr<ServerEvents> m_servers;
    std::unique_ptr<VoiceEvents> m_voice;
    std::unique_ptr<SocialEvents> m_social;
    std::unique_ptr<NotificationEvents> m_notifications;
    EventTable m_table;
    QHash<QString, EventHandler> m_byName;
};

} // namespace corvane::realtime
