#include "DesktopNotifications.h"

#include "NotificationRecords.h"
#include "NotificationTexts.h"
#include "NotificationsLog.h"
#include "WindowControl.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QStringList>

#include <memory>

namespace corvane::notifications {

namespace {

const QString kAppName = QStringLiteral("Corvane");
// The icon and desktop entry the host installs (host/resources/corvane.desktop).
const QString kDesktopEntry = QStringLiteral("corvane");
const QString kOpenTitle = QStringLiteral("Aç");

QString serviceName()
{
    return QString::fromLatin1(DesktopNotifications::kService);
}

QString objectPath()
{
    return QString::fromLatin1(DesktopNotifications::kPath);
}

// Runs `next` with the future's value once it ends; nothing when it was cancelled.
template<class T, class Next>
void whenDone(QFuture<T> future, QObject *context, Next next)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, next] {
        watcher->deleteLater();
        const QFuture<T> done = watcher->future();
        if constexpr (std::is_void_v<T>) {
            next();
        } else {
            next(done.isCanceled() || done.resultCount() == 0 ? T{} : done.result());
        }
    });
    watcher->setFuture(future);
}

// A chain of steps, each calling its continuation when it is done, whatever it achieved.
using Step = std::function<void(std::function<void()> next)>;

void runSteps(std::shared_ptr<QList<Step>> steps, qsizetype index, std::function<void()> finished)
{
    if (index >= steps->size()) {
        finished();
        return;
    }
    (*steps)[index]([steps, index, finished] { runSteps(steps, index + 1, finished); });
}

void runSteps(QList<Step> steps, std::function<void()> finished)
{
    runSteps(std::make_shared<QList<Step>>(std::move(steps)), 0, std::move(finished));
}

// The notification service reads markup in bodies when it says so; texts written by other users
// must stay plain text there.
QString plainForMarkup(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

} // namespace

DesktopNotifications::DesktopNotifications(WindowControl &window, QObject *parent)
    : DesktopNotifications(window, QDBusConnection::sessionBus(), parent)
{}

DesktopNotifications::DesktopNotifications(WindowControl &window, const QDBusConnection &bus,
                                           QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_bus(bus)
{}

DesktopNotifications::~DesktopNotifications()
{
    if (!m_actionsAvailable)
        return;
    m_bus.disconnect(serviceName(), objectPath(), serviceName(), QStringLiteral("ActionInvoked"),
                     this, SLOT(onActionInvoked(uint, QString)));
    m_bus.disconnect(serviceName(), objectPath(), serviceName(),
                     QStringLiteral("NotificationClosed"), this,
                     SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifications::initDesktopNotifications()
{
    if (m_initialised)
        return;
    m_initialised = true;

    m_foreground.windowFocused = m_window.interfaceFocused();
    m_foreground.documentVisible = m_window.interfaceVisible();
    m_foreground.insideShell = m_window.insideShell();
    connect(&m_window, &WindowControl::interfaceFocusChanged, this,
            [this](bool focused) { m_foreground.windowFocused = focused; });
    connect(&m_window, &WindowControl::interfaceVisibilityChanged, this,
            [this](bool visible) { m_foreground.documentVisible = visible; });
    if (m_foreground.insideShell)
        readShellFlags();

    // The bus tells clicks to everyone who listens; naming the service makes the bus deliver
    // only what its current owner sends, and only ids shown here lead anywhere.
    if (m_bus.isConnected()) {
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

    connect(&m_window, &WindowControl::shellFocusChanged, this,
            [this](bool focused) { m_foreground.shellFocused = focused; });
}

QFuture<void> DesktopNotifications::readShellFlags()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    m_foreground.insideShell = m_window.insideShell();
    if (!m_foreground.insideShell) {
        promise->finish();
        return future;
    }
    auto read = [this](auto query, std::optional<bool> ForegroundState::*flag) -> Step {
        return [this, query, flag](std::function<void()> next) {
            whenDone((m_window.*query)(), this, [this, flag, next](std::optional<bool> value) {
                m_foreground.*flag = value;
                next();
            });
        };
    };
    runSteps({read(&WindowControl::isFocused, &ForegroundState::shellFocused),
              read(&WindowControl::isVisible, &ForegroundState::shellVisible),
              read(&WindowControl::isMinimized, &ForegroundState::shellMinimized)},
             [promise] { promise->finish(); });
    return future;
}

QFuture<bool> DesktopNotifications::showDesktopNotification(const NotificationItem &item)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    auto settle = [promise](bool shown) {
        promise->addResult(shown);
        promise->finish();
    };
    if (!m_window.insideShell()) {
        settle(false);
        return future;
    }
    whenDone(readShellFlags(), this, [this, item, settle] {
        if (!isInBackground())
            return settle(false);
        if (!m_bus.isConnected()) {
            serviceUnavailable(QStringLiteral("no session bus"));
            return settle(false);
        }
        // The service answering its capabilities is the permission on this platform.
        const QDBusMessage capabilities = QDBusMessage::createMethodCall(
            serviceName(), objectPath(), serviceName(), QStringLiteral("GetCapabilities"));
        whenDone(call(capabilities), this, [this, item, settle](const QDBusMessage &answer) {
            if (answer.type() != QDBusMessage::ReplyMessage) {
                serviceUnavailable(answer.errorMessage());
                return settle(false);
            }
            m_unavailableLogged = false;
            const QStringList caps =
                answer.arguments().value(0).toStringList(); // empty when malformed
            const QDBusMessage notify =
                notifyMessage(item, caps.contains(QStringLiteral("body-markup")));
            const QVariantMap extra = NotificationTarget::fromItem(item).toExtra();
            whenDone(call(notify), this, [this, extra, settle](const QDBusMessage &reply) {
                const QVariant id = reply.arguments().value(0);
                if (reply.type() != QDBusMessage::ReplyMessage ||
                    id.metaType().id() != QMetaType::UInt) {
                    qCWarning(lcNotifications).noquote()
                        << "[notifications] showing a notification failed:" << reply.errorMessage();
                    return settle(false);
                }
                m_shown.insert(id.toUInt(), extra);
                settle(true);
            });
        });
    });
    return future;
}

QDBusMessage DesktopNotifications::notifyMessage(const NotificationItem &item,
                                                 bool bodyMarkup) const
{
    QStringList actions;
    if (m_actionsAvailable) {
        // "default" is a click on the notification itself; its title is never shown.
        actions = {QString::fromLatin1(kOpenAction), kOpenTitle,
                   QString::fromLatin1(kDefaultAction), QString()};
    }
    // No "resident" hint: the service removes the notification once it is clicked.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntry},
                            {QStringLiteral("category"), QStringLiteral("im.received")}};
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName(), objectPath(),
                                                          serviceName(), QStringLiteral("Notify"));
    const QString body = NotificationTexts::desktopBody(item);
    message << kAppName << uint(0) << kDesktopEntry << NotificationTexts::desktopTitle(item)
            << (bodyMarkup ? plainForMarkup(body) : body) << actions << hints << int(-1);
    return message;
}

QFuture<QDBusMessage> DesktopNotifications::call(const QDBusMessage &message)
{
    auto promise = std::make_shared<QPromise<QDBusMessage>>();
    promise->start();
    QFuture<QDBusMessage> future = promise->future();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [promise](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                promise->addResult(done->reply());
                promise->finish();
            });
    return future;
}

void DesktopNotifications::serviceUnavailable(const QString &reason)
{
    if (m_unavailableLogged)
        return;
    m_unavailableLogged = true;
    qCWarning(lcNotifications).noquote()
        << "[notifications] no desktop notification service:" << reason;
}

std::function<void()> DesktopNotifications::setNotificationClickHandler(ClickHandler handler)
{
    const quint64 token = ++m_clickHandlerToken;
    m_clickHandler = std::move(handler);
    QPointer<DesktopNotifications> self(this);
    return [self, token] {
        if (self && self->m_clickHandlerToken == token)
            self->m_clickHandler = nullptr;
    };
}

void DesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != QLatin1String(kOpenAction) && actionKey != QLatin1String(kDefaultAction))
        return;
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.cend())
        return;
    const std::optional<NotificationTarget> target = NotificationTarget::fromExtra(*shown);
    m_shown.erase(shown);
    if (!target || !m_clickHandler)
        return;
    whenDone(bringWindowToFront(), this, [this, target = *target] {
        if (m_clickHandler)
            m_clickHandler(target);
    });
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}

QFuture<void> DesktopNotifications::bringWindowToFront()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    auto finished = [promise] {
        promise->finish();
    };
    auto step = [this](QFuture<void> (WindowControl::*operation)()) -> Step {
        return [this, operation](std::function<void()> next) {
            whenDone((m_window.*operation)(), this, next);
        };
    };
    if (!m_window.insideShell()) {
        runSteps({step(&WindowControl::setFocus)}, finished);
        return future;
    }
    const Step unminimizeWhenMinimized = [this](std::function<void()> next) {
        whenDone(m_window.isMinimized(), this, [this, next](std::optional<bool> minimized) {
            if (minimized == true)
                whenDone(m_window.unminimize(), this, next);
            else
                next();
        });
    };
    const Step rereadFlags = [this](std::function<void()> next) {
        whenDone(readShellFlags(), this, next);
    };
    runSteps({unminimizeWhenMinimized, step(&WindowControl::show), step(&WindowControl::setFocus),
              step(&WindowControl::requestUserAttention), rereadFlags},
             finished);
    return future;
}

void DesktopNotifications::raiseNotification(const NotificationItem &item)
{
    showDesktopNotification(item);
}

} // namespace corvane::notifications
