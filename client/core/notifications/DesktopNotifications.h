#pragma once

#include "notifications/NotificationTarget.h"
#include "realtime/events/EventCollaborators.h"

#include <QFuture>
#include <QObject>
#include <QString>

namespace corvane::notifications {

// The desktop's notifications as the interface uses them. The host implements them with the
// platform's notification service and lends them to every interface instance of the run; an
// interface without a host has none. A notification is raised only while the window is in the
// background, and a click brings the window forward before it is reported.
class DesktopNotifications : public QObject, public realtime::DesktopNotifier
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Answers whether a notification was shown (false in front of the user, or without a
    // notification service).
    virtual QFuture<bool> show(const NotificationItem &item) = 0;
    // Withdraws what is shown for the item with this id; nothing when none is.
    virtual void close(const QString &notificationId) = 0;
    // Whether a notification of this item is shown and a click on it would be reported.
    virtual bool isClickable(const QString &notificationId) const = 0;

    // DesktopNotifier: raise and forget.
    void raiseNotification(const NotificationItem &item) final { show(item); }

signals:
    // A click on a shown notification, after the window came forward. Clicks that nobody
    // listens to leave the window where it is.
    void clicked(const corvane::notifications::NotificationTarget &target);

protected:
    bool hasClickListener() const;
};

} // namespace corvane::notifications
