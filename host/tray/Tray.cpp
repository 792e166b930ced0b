/*
 * Runs the system tray icon and its menu, and turns clicks into window calls, a quit call or
 * events for the interface. buildMenu must run before createIcon, which does nothing without a
 * menu. Object names tie the parts together: retranslate finds an item by its name to set the
 * text, and handleMenuItem chooses the action by the same name. Showing the window and quitting
 * are handled directly, while signing out and presence picks leave as events.
 */
#include "host/tray/Tray.h"

#include "host/bridge/HostBridge.h"
#include "host/language/HostLanguage.h"
#include "host/window/MainWindow.h"

#include <QGuiApplication>
#include <QJsonObject>

namespace corvane::host {

namespace {

// Every item's words, by the item's id; the presence entries share the user panel's menu's.
struct ItemLabel
{
    const char *item;
    const char *key;
};
// An item without an entry here keeps its empty text, because retranslate sets texts only from
// this table.
constexpr ItemLabel kLabels[] = {{"show", "tray.show"},
                                 {"status", "tray.changeStatus"},
                                 {"presence_online", "presence.menu.online"},
                                 {"presence_idle", "presence.menu.idle"},
                                 {"presence_dnd", "presence.menu.dnd"},
                                 {"presence_offline", "presence.menu.offline"},
                                 {"logout", "tray.signOut"},
                                 {"quit", "tray.quit"}};

QAction *addItem(QMenu *menu, const char *id)
{
    QAction *action = menu->addAction(QString());
    action->setObjectName(QLatin1String(id));
    return action;
}

QAction *addCheckItem(QMenu *menu, const char *id, bool checked)
{
    QAction *action = addItem(menu, id);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// For example, "presence_idle" gives "idle", the value sent to the interface; an id without the
// prefix gives an empty string.
QString presenceOfItem(const QString &itemId)
{
    static const QLatin1String prefix("presence_");
    return itemId.startsWith(prefix) ? itemId.mid(prefix.size()) : QString();
}

} // namespace

Tray::Tray(MainWindow *window, HostBridge *events, const HostLanguage &language, QuitFunction quit,
           QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_events(events)
    , m_language(language)
    , m_quit(std::move(quit))
{
    connect(&m_language, &HostLanguage::languageChanged, this, &Tray::retranslate);
}

Tray::~Tray()
{
    // The icon has no parent and does not own its menu. Deleting it here removes it while m_menu,
    // freed after this body, still exists.
    delete m_icon;
}

void Tray::buildMenu()
{
    m_menu = std::make_unique<QMenu>();
    QMenu *menu = m_menu.get();
    addItem(menu, "show");

    QMenu *status = menu->addMenu(QString());
    status->setObjectName(QStringLiteral("status"));
    m_state.statusMenu = status;
    m_state.presenceOnline = addCheckItem(status, "presence_online", true);
    m_state.presenceIdle = addCheckItem(status, "presence_idle", false);
    m_state.presenceDnd = addCheckItem(status, "presence_dnd", false);
    m_state.presenceOffline = addCheckItem(status, "presence_offline", false);
    // The submenu's own action is what the top menu shows, so disabling it keeps the submenu from
    // being opened.
    status->menuAction()->setEnabled(false);
    status->setEnabled(false);

    menu->addSeparator();
    m_state.logout = addItem(menu, "logout");
    m_state.logout->setEnabled(false);
    addItem(menu, "quit");
    // Comes after the last item is added, since items start with empty texts and only those
    // already in the menu are found.
    retranslate();

    // Items of the submenu are reported by both menus; the top menu alone sees them all once.
    connect(menu, &QMenu::triggered, this,
            [this](QAction *action) { handleMenuItem(action->objectName()); });
}

void Tray::retranslate()
{
    if (!m_menu)
        return;
    for (const ItemLabel &label : kLabels) {
        const QString id = QLatin1String(label.item);
        const QString text = m_language.text(QLatin1String(label.key));
        // The search reaches into submenus, so the presence items are found too. "status" names a
        // QMenu and not a QAction, so it takes the second branch and gets a title.
        if (QAction *action = m_menu->findChild<QAction *>(id))
            action->setText(text);
        else if (QMenu *submenu = m_menu->findChild<QMenu *>(id))
            submenu->setTitle(text);
    }
}

bool Tray::createIcon()
{
    if (!m_menu)
        return false;
    // Later calls reuse the icon and only show it again, so the activation signal is connected
    // once.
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

// Qt has already toggled the clicked item by now, so a pick of the checked item arrives with its
// mark cleared. The pick therefore goes to m_state even when the presence is the same as before.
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
    // Signing out sends the kind "logout" with a JSON null, and an idle pick sends "setPresence"
    // with "idle". The test is isNull, so an empty but non-null string would go out as text.
    m_events->emitEvent(
        QStringLiteral("corvane://tray-action"),
        QJsonObject{{QStringLiteral("kind"), kind},
                    {QStringLiteral("presence"),
                     presence.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(presence)}});
}

} // namespace corvane::host
