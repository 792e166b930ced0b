/*
 * Keeps a dialog's open flag and tab name in step with the server store. Whether the "server" tab
 * is offered is read from the store on demand, not cached, and a subscription supplies the signal
 * when that answer flips. Requested tabs are checked in setTab, which open also goes through.
 */
#include "shell/settings/SettingsDialogModel.h"

#include "stores/ServerStore.h"

namespace corvane::shell {

SettingsDialogModel::SettingsDialogModel(ServerStore &servers, QObject *parent)
    : QObject(parent)
    , m_servers(servers)
{
    m_activeServer =
        m_servers.subscribe([this](const ServerState &next, const ServerState &previous) {
            // Moving from one active server to another leaves the tab on offer, so only gaining or
            // losing one counts.
            if (next.activeServerId.has_value() == previous.activeServerId.has_value())
                return;
            if (!next.activeServerId && m_tab == QLatin1String("server"))
                m_tab = QStringLiteral("profile");
            emit changed();
        });
}

bool SettingsDialogModel::serverTabOffered() const
{
    return m_servers.state().activeServerId.has_value();
}

void SettingsDialogModel::setTab(const QString &tab)
{
    QString next = tab;
    if (next == QLatin1String("server") && !serverTabOffered())
        next = QStringLiteral("profile");
    if (next != QLatin1String("profile") && next != QLatin1String("server") &&
        next != QLatin1String("audio"))
        return;
    if (next == m_tab)
        return;
    m_tab = next;
    emit changed();
}

void SettingsDialogModel::open(const QString &tab)
{
    m_open = true;
    const QString wanted = tab.isEmpty() ? QStringLiteral("audio") : tab;
    setTab(wanted);
    // Needed even when setTab kept the tab and stayed silent, because isOpen shares this signal.
    emit changed();
}

void SettingsDialogModel::close()
{
    if (!m_open)
        return;
    m_open = false;
    emit changed();
}

} // namespace corvane::shell
