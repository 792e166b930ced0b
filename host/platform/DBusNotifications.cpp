/*
 * Shows desktop notifications through the session bus and turns clicks on them back into the items
 * they stand for. show() asks for the service's capabilities, then sends the notification and
 * records its target in m_shown under the number the service returns. The signal handlers and
 * close() look that record up, and drop entries that are clicked, closed or withdrawn. start()
 * should run before the first show(), because action buttons are offered only once the click
 * signals are connected.
 */
#include "host/platform/DBusNotifications.h"

#include "async/Async.h"
#include "host/language/HostLanguage.h"
#include "host/platform/ForegroundWindow.h"
#include "host/platform/NotificationsLog.h"
#include "notifications/NotificationTexts.h"
#include "records/NotificationRecords.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

namespace corvane::host {

namespace {

const QString kAppName = QStringLiteral("Corvane");
// The icon and desktop entry the host installs (host/resources/corvane.desktop).
const QString kDesktopEntry = QStringLiteral("corvane");

QString serviceName()
{
    return QString::fromLatin1(DBusNotifications::kService);
}

QString objectPath()
{
    return QString::fromLatin1(DBusNotifications::kPath);
}

// The service uses the same text as its bus name and its interface name, hence serviceName()
// twice.
QDBusMessage methodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(serviceName(), objectPath(), serviceName(), method);
}

// The notification service reads markup in bodies when it says so; texts written by other users
// must stay plain text there.
QString plainForMarkup(QString text)
{
    // The ampersand goes first: "a < b" becomes "a &lt; b". Replaced last, it would also change
    // the new entities and give "a &amp;lt; b".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

} // namespace

DBusNotifications::DBusNotifications(ForegroundWindow &window, const HostLanguage &language,
                                     QObject *parent)
    : DBusNotifications(window, language, QDBusConnection::sessionBus(), parent)
{}

DBusNotifications::DBusNotifications(ForegroundWindow &window, const HostLanguage &language,
                                     const QDBusConnection &bus, QObject *parent)
    : notifications::DesktopNotifications(parent)
    , m_window(window)
    , m_language(language)
    , m_bus(bus)
{}

DBusNotifications::~DBusNotifications()
{
    if (!m_actionsAvailable)
        return;
    m_bus.disconnect(serviceName(), objectPath(), serviceName(), QStringLiteral("ActionInvoked"),
                     this, SLOT(onActionInvoked(uint, QString)));
    m_bus.disconnect(serviceName(), objectPath(), serviceName(),
                     QStringLiteral("NotificationClosed"), this,
                     SLOT(onNotificationClosed(uint, uint)));
}

void DBusNotifications::start()
{
    if (m_started)
        return;
    // Set even if the connections below fail, so a second call neither retries nor connects the
    // same signals twice.
    m_started = true;

    // The bus tells clicks to everyone who listens; naming the service makes the bus deliver
    // only what its current owner sends, and only numbers shown here lead anywhere.
    if (m_bus.isConnected()) {
        // Both signals are needed: ActionInvoked reports the click, and NotificationClosed lets
        // m_shown forget notifications that are gone. If either cannot be connected, no actions
        // are offered.
        m_actionsAvailable = m_bus.connect(serviceName(), objectPath(), serviceName(),
                                           QStringLiteral("ActionInvoked"), this,
                                           SLOT(onActionInvoked(uint, QString))) &&
                             m_bus.connect(serviceName(), objectPath(), serviceName(),
                                           QStringLiteral("NotificationClosed"), this,
                                           SLOT(onNotificationClosed(uint, uint)));
    }
    if (!m_actionsAvailable)
        qCInfo(lcNotifications) << "[notifications] no action signal; notifications are shown "
                                   "without actions";
}

QFuture<bool> DBusNotifications::show(const NotificationItem &item)
{
    // The user is already looking at the window, so nothing is shown and the answer is false.
    if (m_window.isInForeground())
        return async::ready(false);
    if (!m_bus.isConnected()) {
        serviceUnavailable(QStringLiteral("no session bus"));
        return async::ready(false);
    }
    // The service answering its capabilities is the permission on this platform.
    return async::continueWith(
        call(methodCall(QStringLiteral("GetCapabilities"))), this,
        [this, item](const QDBusMessage &answer) -> QFuture<bool> {
            // An error reply means that no service answered properly, so the notification itself
            // is not sent.
            if (answer.type() != QDBusMessage::ReplyMessage) {
                serviceUnavailable(answer.errorMessage());
                return async::ready(false);
            }
            // The service works again, so a later outage is logged anew.
            m_unavailableLogged = false;
            const QStringList caps =
                answer.arguments().value(0).toStringList(); // empty when malformed
            // Escaping depends on this capability: a service without markup support would show
            // "&lt;" literally.
            const QDBusMessage notify =
                notifyMessage(item, caps.contains(QStringLiteral("body-markup")));
            // Taken now and kept by the reply handler, because the service's number for it is
            // known only once the reply arrives.
            const notifications::NotificationTarget target =
                notifications::NotificationTarget::fromItem(item);
            return async::continueWith(
                call(notify), this, [this, target](const QDBusMessage &reply) {
                    const QVariant id = reply.arguments().value(0);
                    // Check the type as well as the reply: toUInt() on a missing or different
                    // value could give 0 and file the target under a false number.
                    if (reply.type() != QDBusMessage::ReplyMessage ||
                        id.metaType().id() != QMetaType::UInt) {
                        qCWarning(lcNotifications).noquote()
                            << "[notifications] showing a notification failed:"
                            << reply.errorMessage();
                        return false;
                    }
                    m_shown.insert(id.toUInt(), target);
                    return true;
                });
        });
}

void DBusNotifications::close(const QString &notificationId)
{
    // Walks all entries, since the map is keyed by the service's number and several of them can
    // belong to one notification id. The iterator moves on either by ++ or through the result of
    // erase(), never both.
    for (auto shown = m_shown.begin(); shown != m_shown.end();) {
        if (shown->notificationId != notificationId) {
            ++shown;
            continue;
        }
        QDBusMessage request = methodCall(QStringLiteral("CloseNotification"));
        // The key must be read before the entry is erased below.
        request << shown.key();
        m_bus.send(request);
        shown = m_shown.erase(shown);
    }
}

// True while at least one shown notification with this id is still recorded, that is, until it is
// clicked, closed or withdrawn.
bool DBusNotifications::isClickable(const QString &notificationId) const
{
    return std::any_of(m_shown.cbegin(), m_shown.cend(),
                       [&notificationId](const notifications::NotificationTarget &target) {
                           return target.notificationId == notificationId;
                       });
}

// Builds the Notify call. Bodies are escaped only when the service reads markup; the title is
// passed as it is.
QDBusMessage DBusNotifications::notifyMessage(const NotificationItem &item, bool bodyMarkup) const
{
    QStringList actions;
    // The list alternates key and label, so two actions make four entries. It stays empty when
    // clicks could not be received, so no button is offered that would do nothing.
    if (m_actionsAvailable) {
        // "default" is a click on the notification itself; its title is never shown.
        actions = {QString::fromLatin1(kOpenAction), m_language.text(QStringLiteral("common.open")),
                   QString::fromLatin1(kDefaultAction), QString()};
    }
    // No "resident" hint: the service removes the notification once it is clicked.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntry},
                            {QStringLiteral("category"), QStringLiteral("im.received")}};
    QDBusMessage message = methodCall(QStringLiteral("Notify"));
    const notifications::NotificationTexts texts(
        [this](const QString &key, const QVariantMap &values) {
            return m_language.text(key, values);
        });
    const QString body = texts.desktopBody(item);
    // The order and D-Bus types of these arguments are fixed by Notify, hence the explicit casts.
    // A replaced id of 0 asks for a new notification, and a timeout of -1 leaves the duration to
    // the service.
    message << kAppName << uint(0) << kDesktopEntry
            << notifications::NotificationTexts::desktopTitle(item)
            << (bodyMarkup ? plainForMarkup(body) : body) << actions << hints << int(-1);
    return message;
}

// Turns a D-Bus call into a future without blocking the thread. An error reply also finishes the
// future as an ordinary result, so callers must check the message type.
QFuture<QDBusMessage> DBusNotifications::call(const QDBusMessage &message)
{
    auto promise = async::startedPromise<QDBusMessage>();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [promise](QDBusPendingCallWatcher *done) {
                // The watcher is still emitting its signal here, so it is deleted later from the
                // event loop rather than at once.
                done->deleteLater();
                promise->addResult(done->reply());
                promise->finish();
            });
    return promise->future();
}

void DBusNotifications::serviceUnavailable(const QString &reason)
{
    // Logs an outage once rather than for every notification; a successful capabilities answer in
    // show() resets the flag.
    if (m_unavailableLogged)
        return;
    m_unavailableLogged = true;
    qCWarning(lcNotifications).noquote()
        << "[notifications] no desktop notification service:" << reason;
}

void DBusNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    // The button and a click on the notification itself do the same; other keys are ignored.
    if (actionKey != QLatin1String(kOpenAction) && actionKey != QLatin1String(kDefaultAction))
        return;
    const auto shown = m_shown.constFind(id);
    // The signal can also concern another program's notification, whose number is not in the map.
    if (shown == m_shown.cend())
        return;
    // Copied out first, because the erase destroys the entry it comes from. Erasing at once also
    // means that a second click signal with this number finds nothing.
    const notifications::NotificationTarget target = *shown;
    m_shown.erase(shown);
    // A click nobody can open (nobody signed in) leaves the window where it is.
    if (!hasClickListener())
        return;
    // The window comes forward before listeners react to the click.
    m_window.bringToFront();
    emit clicked(target);
}

// Forgets the notification whatever the reason for closing, so the second argument is unused.
// Numbers not in the map, including those close() has already erased, are simply ignored.
void DBusNotifications::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}

} // namespace corvane::host
