/*
 * Dispatches named commands and carries host events back. invoke finds the command, asks the
 * permission list, checks the arguments and only then runs the handler; a refusal is an already
 * finished future that holds a failure. call wraps invoke for QML and hands the outcome to a
 * script callback. In the other direction emitEvent queues events under a lock and
 * deliverPendingEvents emits them on the bridge's thread. install has to run before the QML engine
 * asks create for the singleton.
 */
#include "host/bridge/HostBridge.h"

#include "async/Async.h"
#include "host/bridge/ArgumentDecoding.h"
#include "host/bridge/BridgeRefusals.h"
#include "host/language/HostLanguage.h"
#include "l10n/Translate.h"

#include <QJSEngine>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlEngine>
#include <QThread>

namespace corvane::host {

namespace {

// Does not own the bridge; it turns null by itself once the bridge is destroyed.
QPointer<HostBridge> s_installed;

QFuture<CommandOutcome> answered(CommandOutcome outcome)
{
    return QtFuture::makeReadyFuture(std::move(outcome));
}

} // namespace

HostBridge::HostBridge(PermissionList permissions, QObject *parent)
    : QObject(parent)
    , m_permissions(std::move(permissions))
{}

HostBridge::~HostBridge() = default;

void HostBridge::useLanguage(const HostLanguage &language)
{
    m_language = &language;
}

QString HostBridge::language() const
{
    return m_language ? m_language->language() : HostLanguage::initialLanguage();
}

QString HostBridge::text(const QString &key, const QVariantMap &values) const
{
    return l10n::translate(language(), key, values);
}

void HostBridge::registerCommand(CommandDescriptor command)
{
    // Copied first, so that the key does not refer into an object that is being moved from.
    const QString name = command.name;
    m_commands.insert(name, std::move(command));
}

bool HostBridge::hasCommand(const QString &name) const
{
    return m_commands.contains(name);
}

QFuture<CommandOutcome> HostBridge::invoke(const QString &name, const QJsonObject &args)
{
    // m_commands has no lock, so lookups belong on the bridge's own thread; this is checked only
    // in builds with assertions.
    Q_ASSERT(QThread::currentThread() == thread());
    const auto found = m_commands.constFind(name);
    // Existence is tested before permission, so a name that is neither registered nor permitted
    // gets the unknown command sentence.
    if (found == m_commands.constEnd())
        return answered(CommandOutcome::failure(refusals::unknownCommand(language(), name)));
    if (!m_permissions.allows(name))
        return answered(CommandOutcome::failure(refusals::notPermitted(language(), name)));
    const CommandDescriptor &command = found.value();
    if (const auto refusal = checkArguments(command, args, language()))
        return answered(CommandOutcome::failure(*refusal));
    if (command.isSynchronous())
        return answered(command.runNow(args));
    return command.start(args);
}

void HostBridge::emitEvent(const QString &name, const QJsonValue &payload)
{
    // Every event goes through one queue, also those emitted on this thread: delivering those at
    // once could overtake an event that a worker emitted earlier.
    QMutexLocker locker(&m_eventLock);
    m_pendingEvents.append({name, payload});
    // One delivery takes whatever is queued by the time it runs, so three events emitted in a row
    // post a single call.
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(this, &HostBridge::deliverPendingEvents, Qt::QueuedConnection);
}

void HostBridge::deliverPendingEvents()
{
    QList<QPair<QString, QJsonValue>> batch;
    {
        // The lock covers only the swap: a listener may call emitEvent while the batch is emitted,
        // and this mutex is not recursive. Clearing the flag in the same step makes such an event
        // schedule a delivery of its own.
        QMutexLocker locker(&m_eventLock);
        batch.swap(m_pendingEvents);
        m_deliveryScheduled = false;
    }
    for (const auto &[name, payload] : std::as_const(batch))
        emit hostEvent(name, payload);
}

void HostBridge::call(const QString &name, const QVariantMap &args, const QJSValue &callback)
{
    // An asynchronous command may finish after the bridge is gone, hence the QPointer. Without a
    // bridge, an engine or a callable callback the answer is dropped silently.
    auto answer = [self = QPointer<HostBridge>(this), callback](const CommandOutcome &outcome) {
        QJSEngine *engine = self ? qjsEngine(self.data()) : nullptr;
        if (!engine || !callback.isCallable())
            return;
        const QJSValue result = outcome.ok() ? engine->toScriptValue(outcome.value.toVariant())
                                             : QJSValue(outcome.error);
        QJSValue(callback).call({QJSValue(outcome.ok()), result});
    };
    QFuture<CommandOutcome> future = invoke(name, QJsonObject::fromVariantMap(args));
    // Synchronous commands (window queries among them) answer before call() returns, so the
    // interface can read a state in the same turn as it asked.
    if (future.isFinished()) {
        answer(future.result());
        return;
    }
    async::whenFinished(future, this, [answer](std::optional<CommandOutcome> outcome) {
        if (outcome)
            answer(*outcome);
    });
}

bool HostBridge::isHosted() const
{
    // False for the bridge that create builds as a fallback, since that one is never installed
    // here.
    return s_installed == this;
}

HostBridge *HostBridge::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    if (s_installed) {
        // The engine would otherwise take ownership of the singleton and delete it on its own
        // shutdown, though the host built it.
        QJSEngine::setObjectOwnership(s_installed.data(), QJSEngine::CppOwnership);
        return s_installed.data();
    }
    // Outside the host (a QML test engine) the interface gets a bridge without commands.
    return new HostBridge(PermissionList::mainWindow(), qmlEngine);
}

void HostBridge::install(HostBridge *bridge)
{
    s_installed = bridge;
}

} // namespace corvane::host
