#pragma once

#include "host/bridge/CommandDescriptor.h"
#include "host/bridge/CommandOutcome.h"
#include "host/bridge/PermissionList.h"

#include <QFuture>
#include <QHash>
#include <QJSValue>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace corvane::host {

class HostLanguage;

// The one way between the interface and the host. The interface invokes named commands with a
// JSON object of arguments; the host answers with a JSON value or one error sentence, and talks
// back through host events. Every call is checked against the window's permission list and the
// command's argument schema before its body runs. Commands are registered by the parts of the
// host that implement them, so adding one never touches the dispatcher.
class HostBridge : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // No default constructor: the QML engine must take the bridge built in advance from
    // create() rather than build a bare one of its own.
    explicit HostBridge(PermissionList permissions, QObject *parent = nullptr);
    ~HostBridge() override;

    // The language the bridge's own sentences follow (refusals, a command's failure). Without
    // one, or once it is gone, they are in the platform's language.
    void useLanguage(const HostLanguage &language);
    // A dictionary text in that language, for the commands' failures.
    QString text(const QString &key, const QVariantMap &values = {}) const;

    // Registration replaces an earlier command of the same name.
    void registerCommand(CommandDescriptor command);
    bool hasCommand(const QString &name) const;

    // Call on the bridge's thread. A synchronous command's future is finished on return.
    QFuture<CommandOutcome> invoke(const QString &name, const QJsonObject &args);

    // Safe from any thread. Events reach hostEvent() on the bridge's thread in the order in
    // which emitEvent() was called; with no listener the event is simply dropped.
    void emitEvent(const QString &name, const QJsonValue &payload);

    // The interface's entry point: `callback(ok, valueOrSentence)` runs once the command
    // answers (at once for a synchronous one).
    Q_INVOKABLE void call(const QString &name, const QVariantMap &args, const QJSValue &callback);

    // Marks the interface as running inside the host (a plain QML test engine has no bridge).
    Q_INVOKABLE bool isHosted() const;

    // The engine gets the bridge built before it loaded; see install().
    static HostBridge *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static void install(HostBridge *bridge);

signals:
    void hostEvent(const QString &name, const QJsonValue &payload);

private:
    void deliverPendingEvents();

    QString language() const;

    PermissionList m_permissions;
    QPointer<const HostLanguage> m_language;
    QHash<QString, CommandDescriptor> m_commands;

    QMutex m_eventLock;
    QList<QPair<QString, QJsonValue>> m_pendingEvents;
    bool m_deliveryScheduled = false;
};

} // namespace corvane::host
