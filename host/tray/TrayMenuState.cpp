#include "host/tray/TrayMenuState.h"

#include "host/HostLogging.h"

namespace corvane::host {

bool TrayMenuState::setPresence(const QString &presence)
{
    static const QStringList known{QStringLiteral("online"), QStringLiteral("idle"),
                                   QStringLiteral("dnd"), QStringLiteral("offline")};
    QString chosen = presence;
    if (!known.contains(presence)) {
        qCWarning(lcHost).noquote()
            << "unknown presence preference received:" << QStringLiteral("\"%1\"").arg(presence);
        chosen = QStringLiteral("online");
    }
    // The marks are set on every call, the clicked item's too: the menu toggles a check item
    // itself before its handler runs, and exactly one of the four must end up checked.
    const QPointer<QAction> items[] = {presenceOnline, presenceIdle, presenceDnd, presenceOffline};
    for (qsizetype i = 0; i < known.size(); ++i) {
        if (!items[i])
            return false;
        items[i]->setChecked(known.at(i) == chosen);
    }
    return true;
}

bool TrayMenuState::sync(bool isAuthenticated, const QString &presencePreference)
{
    if (!statusMenu)
        return false;
    // The submenu's entry in the tray menu is what the user sees greyed out.
    statusMenu->menuAction()->setEnabled(isAuthenticated);
    statusMenu->setEnabled(isAuthenticated);
    if (!logout)
        return false;
    logout->setEnabled(isAuthenticated);
    return setPresence(presencePreference);
}

} // namespace corvane::host
