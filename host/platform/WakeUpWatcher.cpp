/*
 * Subscribes to the sleep signal on the given bus and passes only the waking half on to the
 * target. If the bus or the subscription fails, the watcher stays inert and isWatching is false.
 */
#include "host/platform/WakeUpWatcher.h"

#include "realtime/ResumeSignals.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWakeUp, "corvane.platform.wakeup", QtWarningMsg)

namespace corvane::host {

WakeUpWatcher::WakeUpWatcher(realtime::ResumeSignals &target, const QDBusConnection &bus,
                             QObject *parent)
    : QObject(parent)
    , m_target(target)
{
    // QDBusConnection::connect is not const, so it needs a copy; copies refer to the same
    // connection.
    QDBusConnection connection = bus;
    if (!connection.isConnected()) {
        qCInfo(lcWakeUp) << "no system bus: waking from sleep is not watched";
        return;
    }
    m_watching = connection.connect(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    if (!m_watching)
        qCInfo(lcWakeUp) << "the sleep signal cannot be followed:" << connection.lastError();
}

void WakeUpWatcher::onPrepareForSleep(bool sleeping)
{
    // The signal carries true before sleep and false after waking.
    if (!sleeping)
        emit m_target.resumed();
}

} // namespace corvane::host
