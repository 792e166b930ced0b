#pragma once

#include "EventCollaborators.h"
#include "ForegroundState.h"
#include "NotificationTarget.h"

#include <QDBusConnection>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QVariantMap>

#include <functional>

class QDBusMessage;

namespace corvane::notifications {

class WindowControl;

// Desktop notifications through the notification service of the session bus
// (org.freedesktop.Notifications). A notification is raised only inside the desktop shell while
// the app is in the background; clicking it (or its "Aç" action) brings the window forward and
// hands its target to the installed click handler.
class DesktopNotifications : public QObject, public realtime::DesktopNotifier
{
    Q_OBJECT

public:
    using ClickHandler = std::function<void(const NotificationTarget &)>;

    static constexpr const char *kService = "org.freedesktop.Notifications";
    static constexpr const char *kPath = "/org/freedesktop/Notifications";
    static constexpr const char *kActionTypeId = "corvane-notification-actions";
    static constexpr const char *kOpenAction = "open-notification";
    static constexpr const char *kDefaultAction = "default";

    explicit DesktopNotifications(WindowControl &window, QObject *parent = nullptr);
    // `bus` is the session bus in the application; tests pass their own connection.
    DesktopNotifications(WindowControl &window, const QDBusConnection &bus,
                         QObject *parent = nullptr);
    ~DesktopNotifications() override;

    // Once per run, before the root view shows: follows the window's focus and visibility,
    // reads the shell's flags and subscribes to the service's action and close signals. Later
    // calls do nothing.
    void initDesktopNotifications();

    // Answers whether a notification was shown.
    QFuture<bool> showDesktopNotification(const NotificationItem &item);

    // Installs the one click handler; the answer removes it while it is still the installed one.
    std::function<void()> setNotificationClickHandler(ClickHandler handler);

    // Unminimise, show, focus and ask for the user's attention; each failure is ignored.
    // Finishes once the shell's flags were read again.
    QFuture<void> bringWindowToFront();

    // DesktopNotifier: raise and forget.
    void raiseNotification(const NotificationItem &item) override;

    const ForegroundState &foreground() const { return m_foreground; }
    bool isInBackground() const { return m_foreground.isBackground(); }
    // Whether the service's action signal is followed, so notifications carry the actions.
    bool actionsAvailable() const { return m_actionsAvailable; }
    // Whether the notification the service numbered `id` is known here and can still be
    // clicked (its number arrives with the service's reply to the request that showed it).
    bool isClickable(uint id) const { return m_shown.contains(id); }

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QFuture<void> readShellFlags();
    QFuture<QDBusMessage> call(const QDBusMessage &message);
    // `bodyMarkup`: the service reads markup in bodies, so the body is escaped.
    QDBusMessage notifyMessage(const NotificationItem &item, bool bodyMarkup) const;
    void serviceUnavailable(const QString &reason);

    WindowControl &m_window;
    QDBusConnection m_bus;
    ForegroundState m_foreground;
    bool m_initialised = false;
    bool m_actionsAvailable = false;
    bool m_unavailableLogged = false;
    // Shown notifications that can still be clicked, by the service's id: their extra data.
    QHash<uint, QVariantMap> m_shown;
    ClickHandler m_clickHandler;
    quint64 m_clickHandlerToken = 0;
};

} // namespace corvane::notifications
