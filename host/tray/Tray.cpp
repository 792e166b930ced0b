#include "host/tray/Tray.h"

#include "host/bridge/HostBridge.h"
#include "host/window/MainWindow.h"

#include <QGuiApplication>
#include <QJsonObject>

namespace corvane::host {

namespace {

QAction *addItem(QMenu *menu, const char *id, const QString &label)
{
    QAction *action = menu->addAction(label);
    action->setObjectName(QLatin1String(id));
    return action;
}

QAction *addCheckItem(QMenu *menu, const char *id, const QString &label, bool checked)
{
    QAction *action = addItem(menu, id, label);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

QString presenceOfItem(const QString &itemId)
{
    static const QLatin1String prefix("presence_");
    return itemId.startsWith(prefix) ? itemId.mid(prefix.size()) : QString();
}

} // namespace

Tray::Tray(MainWindow *window, HostBridge *events, QuitFunction quit, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_events(events)
    , m_quit(std::move(quit))
{}

Tray::~Tray()
{
    delete m_icon;
}

void Tray::buildMenu()
{
    m_menu = std::make_unique<QMenu>();
    QMenu *menu = m_menu.get();
    addItem(menu, "show", QStringLiteral("Corvane'i Göster"));

    QMenu *status = menu->addMenu(QStringLiteral("Durum değiştir"));
    status->setObjectName(QStringLiteral("status"));
    m_state.statusMenu = status;
    m_state.presenceOnline =
        addCheckItem(status, "presence_online", QStringLiteral("Çevrim içi"), true);
    m_state.presenceIdle = addCheckItem(status, "presence_idle", QStringLiteral("Dışarıda"), false);
    m_state.presenceDnd = addCheckItem(status, "presence_dnd", QStringLiteral("Meşgul"), false);
    m_state.presenceOffline =
        addCheckItem(status, "presence_offline", QStringLiteral("Çevrim dışı"), false);
    status->menuAction()->setEnabled(false);
    status->setEnabled(false);

    menu->addSeparator();
    m_state.logout = addItem(menu, "logout", QStringLiteral("Çıkış yap"));
    m_state.logout->setEnabled(false);
    addItem(menu, "quit", QStringLiteral("Uygulamayı kapat"));

    // Items of the submenu are reported by both menus; the top menu alone sees them all once.
    connect(menu, &QMenu::triggered, this,
            [this](QAction *action) { handleMenuItem(action->objectName()); });
}

bool Tray::createIcon()
{
    if (!m_menu)
        return false;
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(QGuiApplication::windowIcon());
        m_icon->setToolTip(QStringLiteral("Corvane"));
        m_icon->setContextMenu(m_menu.get());
        connect(m_icon, &QSystemTrayIcon::activated, this, &Tray::handleActivation);
    }
    m_icon->show();
    return true;
}

void Tray::handleMenuItem(const QString &itemId)
{
    if (itemId == QLatin1String("show")) {
        if (m_window)
            m_window->showMainWindow();
    } else if (itemId == QLatin1String("quit")) {
        if (m_quit)
            m_quit();
    } else if (itemId == QLatin1String("logout")) {
        emitTrayAction(QStringLiteral("logout"), QString());
    } else if (const QString presence = presenceOfItem(itemId); !presence.isEmpty()) {
        handlePresencePick(presence);
    }
}

void Tray::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    // Trigger is the primary button's click; the context menu, double and middle clicks leave
    // the window alone.
    if (reason == QSystemTrayIcon::Trigger && m_window)
        m_window->toggleFromTray();
}

void Tray::handlePresencePick(const QString &presence)
{
    // A failed mark is repaired by the interface's next sync; the pick is reported regardless.
    m_state.setPresence(presence);
    emitTrayAction(QStringLiteral("setPresence"), presence);
}

void Tray::emitTrayAction(const QString &kind, const QString &presence)
{
    if (!m_events)
        return;
    m_events->emitEvent(
        QStringLiteral("corvane://tray-action"),
        QJsonObject{{QStringLiteral("kind"), kind},
                    {QStringLiteral("presence"),
                     presence.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(presence)}});
}

} // namespace corvane::host
