#pragma once

#include "realtime/events/EventContext.h"

namespace corvane::realtime {

// Servers and their channels: a changed layout, roles, members or settings reload the
// server's data; a removed server or an own ban leaves it; mutes and time-outs update the
// member; a platform-wide revocation signs the user out.
class ServerEvents
{
public:
    explicit ServerEvents(EventScope scope)
        : m_scope(scope)
    {}

    void addTo(EventTable &table);

private:
    void onServerChanged(const char *event, const QJsonArray &arguments);
    void onServerRemoved(const QJsonArray &arguments);
    void onBanStateChanged(const QJsonArray &arguments);
    void onMuteStateChanged(const QJsonArray &arguments);
    void onTextMuteStateChanged(const QJsonArray &arguments);
    void onTimeoutStateChanged(const QJsonArray &arguments);
    void onPlatformAccessRevoked();

    void reloadServer(const QString &serverId);
    void removeServer(const QString &serverId);

    EventScope m_scope;
};

} // namespace corvane::realtime
