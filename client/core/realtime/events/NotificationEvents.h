#pragma once

#include "realtime/events/EventContext.h"

namespace corvane {
struct NotificationItem;
}

namespace corvane::realtime {

// New notifications and the service's counts. A notification about what is on screen is read
// at once (and the service told); others are listed and raised on the desktop.
class NotificationEvents
{
public:
    explicit NotificationEvents(EventScope scope)
        : m_scope(scope)
    {}

    void addTo(EventTable &table);

private:
    void onCreated(const QJsonArray &arguments);
    void onCountsUpdated(const QJsonArray &arguments);
    void sendReadMark(const QString &notificationId);

    EventScope m_scope;
};

} // namespace corvane::realtime
