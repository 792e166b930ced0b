#pragma once

#include "notifications/DesktopNotifications.h"

#include <QDBusConnection>
#include <QFuture>
#include <QHash>

class QDBusMessage;

namespace corvane::host {

class ForegroundWindow;
class HostLanguage;

// Desktop notifications through the notification service of the session bus
// (org.freedesktop.Notifications). Clicking a notification (or its "Open" action) brings the
// main window forward and reports where the notification leads. Its own words follow the
// interface's language.
class DBusNotifications final : public notifications::DesktopNotifications
{
    Q_OBJECT

public:
    static constexpr const char *kService = "org.freedesktop.Notifications";
    static constexpr const char *kPath = "/org/freedesktop/Notifications";
    static constexpr const char *kOpenAction = "open-notification";
    static constexpr const char *kDefaultAction = "default";

    // `language` outlives the notifications.
    DBusNotifications(ForegroundWindow &window, const HostLanguage &language,
                      QObject *parent = nullptr);
    // `bus` is the session bus in the application; tests pass their own connection.
    DBusNotifications(ForegroundWindow &window, const HostLanguage &language,
                      const QDBusConnection &bus, QObject *parent = nullptr);
    ~DBusNotifications() override;

    // Once per run, before the first view shows: subscribes to the service's action and close
    // signals. Later calls do nothing.
    void start();

    QFuture<bool> show(const NotificationItem &item) override;
    void close(const QString &notificationId) override;
    bool isClickable(const QString &notificationId) const override;

    // Whether the service's action signal is followed, so notifications carry the actions.
    bool actionsAvailable() const { return m_actionsAvailable; }

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QFuture<QDBusMessage> call(const QDBusMessage &message);
    // `bodyMarkup`: the service reads markup in bodies, so the body is escaped.
    QDBusMessage notifyMessage(const NotificationItem &item, bool bodyMarkup) const;
    void serviceUnavailable(const QString &reason);

    ForegroundWindow &m_window;
    const HostLanguage &m_language;
    QDBusConnection m_bus;
    bool m_started = false;
    bool m_actionsAvailable = false;
    bool m_unavailableLogged = false;
    // Shown notifications that can still be clicked, by the service's number. The number
    // arrives with the service's answer to the request that showed it.
    QHash<uint, notifications::NotificationTarget> m_shown;
};

} // namespace corvane::host
