#pragma once

#include "host/tray/TrayMenuState.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace corvane::host {

class HostBridge;
class HostLanguage;
class MainWindow;

// The tray icon and its menu: the way back to a hidden window, the way to quit, and a second
// place to change the presence or sign out. Picks are reported to the interface as
// "corvane://tray-action" events. Its words follow the interface's language.
class Tray : public QObject
{
    Q_OBJECT

public:
    using QuitFunction = std::function<void()>;

    // `language` outlives the tray.
    Tray(MainWindow *window, HostBridge *events, const HostLanguage &language, QuitFunction quit,
         QObject *parent = nullptr);
    ~Tray() override;

    // Builds the menu and its state. Done before the interface loads, so that its first sync
    // finds the menu.
    void buildMenu();
    // Puts the icon with the menu in the system tray. Returns false when there is no menu.
    bool createIcon();

    TrayMenuState &state() { return m_state; }
    QMenu *menu() const { return m_menu.get(); }
    QSystemTrayIcon *icon() const { return m_icon; }

    void handleMenuItem(const QString &itemId);
    void handleActivation(QSystemTrayIcon::ActivationReason reason);

private:
    void retranslate();
    void emitTrayAction(const QString &kind, const QString &presence);
    void handlePresencePick(const QString &presence);

    QPointer<MainWindow> m_window;
    QPointer<HostBridge> m_events;
    const HostLanguage &m_language;
    QuitFunction m_quit;
    std::unique_ptr<QMenu> m_menu;
    TrayMenuState m_state;
    QSystemTrayIcon *m_icon = nullptr;
};

} // namespace corvane::host
