/*
 * Answers desktop notification calls over D-Bus and records them for inspection. After start(), Qt
 * delivers incoming calls to the public slots, which append to shown and closed, and the signals
 * travel back over the same connection. Neither stop() nor start() clears the lists or the id
 * counter.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace corvane::test {

using namespace Qt::StringLiterals;

// A notification service of the test's own, on its own connection to the private bus.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    QStringList capabilities{u"actions"_s, u"body"_s};
    QList<Notification> shown;
    QList<uint> closed;

    bool start()
    {
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"test-server"_s);
        // The object is registered before the name is claimed, so a client that sees the name can
        // already call it; if the first step fails, the name is not requested.
        return m_bus.registerObject(u"/org/freedesktop/Notifications"_s, this,
                                    QDBusConnection::ExportAllSlots |
                                        QDBusConnection::ExportAllSignals) &&
               m_bus.registerService(u"org.freedesktop.Notifications"_s);
    }
    void stop()
    {
        m_bus.unregisterService(u"org.freedesktop.Notifications"_s);
        m_bus.unregisterObject(u"/org/freedesktop/Notifications"_s);
    }
    // 0 before the first Notify, 1 after it.
    uint lastId() const { return m_nextId - 1; }

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        // Filled by position, so this order must match the fields of Notification.
        shown.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        // A replacement gets a new id too: a second call with replacesId 1 returns 2, not 1.
        return m_nextId++;
    }
    QStringList GetCapabilities() { return capabilities; }
    void CloseNotification(uint id)
    {
        closed.append(id);
        emit NotificationClosed(id, 3);
    }
    // QtDBus replies with the return value first, then the reference parameters in order.
    QString GetServerInformation(QString &vendor, QString &version, QString &protocolVersion)
    {
        vendor = u"Corvane tests"_s;
        version = u"1"_s;
        protocolVersion = u"1.2"_s;
        return u"test-notifications"_s;
    }

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus{QString()};
    uint m_nextId = 1;
};

} // namespace corvane::test
