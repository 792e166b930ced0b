#pragma once

#include "session/InterfaceReloader.h"
#include "shell/app/AppContext.h"
#include "shell/app/TitleBarModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace corvane::shell {

// Holds the current interface instance for the QML root, and "reloads the interface": the old
// AppContext (stores, view models, hub, session helpers) is dropped together with every view
// built on it, and a fresh one starts from storage, as at launch. The process, the window and
// what AppConfig names stay, and so does the title bar's model, which outlives every instance.
class InterfaceHost : public QObject, public InterfaceReloader
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Interface)
    QML_SINGLETON
    Q_PROPERTY(corvane::shell::AppContext *context READ context NOTIFY contextChanged)
    Q_PROPERTY(corvane::shell::TitleBarModel *titleBar READ titleBar CONSTANT)

public:
    explicit InterfaceHost(AppConfig config, QObject *parent = nullptr);
    ~InterfaceHost() override;

    // Builds and starts the first instance.
    void start();

    AppContext *context() const { return m_context; }
    TitleBarModel *titleBar() { return &m_titleBar; }

    // Later on the event loop: callers are often objects of the instance being dropped.
    void reloadInterface() override;

    // The engine gets the host built before it loaded; see install().
    static InterfaceHost *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static void install(InterfaceHost *host);

signals:
    void contextChanged();
    // The new instance has read its stored session.
    void started();

private:
    void build();

    AppConfig m_config;
    TitleBarModel m_titleBar;
    QPointer<AppContext> m_context;
    QPointer<AppContext> m_starting;
    bool m_reloadQueued = false;
};

} // namespace corvane::shell
