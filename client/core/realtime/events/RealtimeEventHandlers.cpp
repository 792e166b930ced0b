/*
 * Builds the domain handlers, collects their events in one table and serves it in two ways:
 * registerOn() hands the whole table to a hub connection, and dispatch() finds a single handler by
 * name. The table is filled in the constructor and does not change afterwards.
 */
#include "realtime/events/RealtimeEventHandlers.h"

#include "realtime/events/NotificationEvents.h"
#include "realtime/events/PresenceEvents.h"
#include "realtime/events/ServerEvents.h"
#include "realtime/events/SocialEvents.h"
#include "realtime/events/TimelineEvents.h"
#include "realtime/events/VoiceEvents.h"
#include "realtime/hub/HubConnection.h"

namespace corvane::realtime {

RealtimeEventHandlers::RealtimeEventHandlers(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    Q_ASSERT(m_options.stores);
    // The scope keeps references to the context and to this object, so it is built from the member
    // and not from the constructor's argument, which ends with the call.
    const EventScope scope(m_options, *this);
    m_timeline = std::make_unique<TimelineEvents>(scope);
    m_presence = std::make_unique<PresenceEvents>(scope);
    m_servers = std::make_unique<ServerEvents>(scope);
    m_voice = std::make_unique<VoiceEvents>(scope);
    m_social = std::make_unique<SocialEvents>(scope);
    m_notifications = std::make_unique<NotificationEvents>(scope);

    m_timeline->addTo(m_table);
    m_presence->addTo(m_table);
    m_servers->addTo(m_table);
    m_voice->addTo(m_table);
    m_social->addTo(m_table);
    m_notifications->addTo(m_table);
    for (const auto &[name, handler] : std::as_const(m_table)) {
        // A name may occur once: a second insert would replace the first handler in the hash while
        // the table kept both.
        Q_ASSERT_X(!m_byName.contains(name), "RealtimeEventHandlers", "event handled twice");
        m_byName.insert(name, handler);
    }
}

// Defined here, where the handler types are complete, as unique_ptr needs that to delete them.
RealtimeEventHandlers::~RealtimeEventHandlers() = default;

void RealtimeEventHandlers::registerOn(HubConnection &connection)
{
    // The handlers point into objects owned here, so a connection must not call them after this
    // object is gone.
    for (const auto &[name, handler] : std::as_const(m_table))
        connection.on(name, handler);
}

bool RealtimeEventHandlers::dispatch(const QString &event, const QJsonArray &arguments)
{
    const auto found = m_byName.constFind(event);
    if (found == m_byName.cend())
        return false;
    (*found)(arguments);
    return true;
}

QStringList RealtimeEventHandlers::eventNames() const
{
    QStringList names;
    names.reserve(m_table.size());
    for (const auto &[name, handler] : std::as_const(m_table))
        names.append(name);
    return names;
}

} // namespace corvane::realtime
