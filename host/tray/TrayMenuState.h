#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>

namespace corvane::host {

// Handles on the tray menu's changeable items, shared by the tray's handlers and the command
// that mirrors the interface's state. Changing them changes the menu on screen. An operation
// fails only when one of the items has gone.
struct TrayMenuState
{
    QPointer<QMenu> statusMenu;
    QPointer<QAction> logout;
    QPointer<QAction> presenceOnline;
    QPointer<QAction> presenceIdle;
    QPointer<QAction> presenceDnd;
    QPointer<QAction> presenceOffline;

    // Checks exactly the item of `presence` ("online" for a value outside the four).
    bool setPresence(const QString &presence);
    // Enables the status submenu and the logout item exactly while signed in, then marks the
    // presence; stops at the first failure.
    bool sync(bool isAuthenticated, const QString &presencePreference);
};

} // namespace corvane::host
