/*
 * Turns the server, workspace, notification and unread stores into list rows and a home button
 * state that QML can bind to. The constructor takes a first snapshot and then subscribes; after
 * that, store changes reach the view through syncRows() for the rows and refreshHome() for the
 * button and badge. Clicks go the other way: selections are handed to the navigator, while dialogs
 * are only requested by signal. Nothing here writes to a store directly.
 */
#include "shell/main/ServerDockModel.h"

#include "l10n/LocaleController.h"
#include "shell/main/MainRules.h"
#include "shell/main/Navigator.h"
#include "stores/Stores.h"

#include <QVariantMap>

namespace corvane::shell {

ServerDockModel::ServerDockModel(Stores &stores, Navigator &navigator,
                                 l10n::LocaleController &locale, QObject *parent)
    : QAbstractListModel(parent)
    , m_stores(stores)
    , m_navigator(navigator)
    , m_locale(locale)
{
    // The rows and the home state are filled before the first subscription, so a change is
    // compared with real values and not with empty ones.
    m_rows = currentRows();
    refreshHome();
    m_subscriptions.push_back(
        m_stores.server.subscribe([this](const ServerState &next, const ServerState &previous) {
            if (next.servers != previous.servers || next.activeServerId != previous.activeServerId)
                syncRows();
        }));
    m_subscriptions.push_back(m_stores.workspace.subscribe(
        [this](const WorkspaceState &next, const WorkspaceState &previous) {
            if (next.activeWorkspace == previous.activeWorkspace)
                return;
            // Both depend on the workspace: a row is active only in "server", the home button only
            // in "friends". Leaving one for the other must update the two together.
            syncRows();
            refreshHome();
        }));
    m_subscriptions.push_back(m_stores.notification.subscribe(
        [this](const NotificationState &next, const NotificationState &previous) {
            if (next.unreadCount != previous.unreadCount)
                refreshHome();
        }));
    m_subscriptions.push_back(
        m_stores.unread.subscribe([this](const UnreadState &next, const UnreadState &previous) {
            if (next.counts != previous.counts)
                refreshHome();
        }));
}

QList<ServerDockModel::Row> ServerDockModel::currentRows() const
{
    const ServerState &state = m_stores.server.state();
    const bool serverWorkspace =
        m_stores.workspace.state().activeWorkspace == QLatin1String("server");
    QList<Row> rows;
    rows.reserve(state.servers.size());
    // The active server id alone does not mark a row. With server A active but the workspace on
    // "friends", no row is active.
    for (const Server &server : state.servers)
        rows.append(Row{server.id, server.name, server.iconUrl.value_or(QString()),
                        serverWorkspace && state.activeServerId == server.id});
    return rows;
}

// Row by row, so the dock's buttons keep their state when one server changes.
void ServerDockModel::syncRows()
{
    models::KeyedRowSync::apply(
        *this, m_rows, currentRows(), [](const Row &row) { return row.id; }, value);
}

void ServerDockModel::refreshHome()
{
    const bool active = m_stores.workspace.state().activeWorkspace == QLatin1String("friends");
    // Starts from the notification count and adds the positive channel counts: 2 notifications and
    // channels at 3, 0 and -1 give 5.
    int count = m_stores.notification.state().unreadCount;
    for (const int channelCount : m_stores.unread.state().counts) {
        if (channelCount > 0)
            count += channelCount;
    }
    const QString badge = countBadgeText(count);
    // The badge is compared as text, so a count change that leaves the text the same emits
    // nothing.
    if (active == m_homeActive && badge == m_homeBadge)
        return;
    m_homeActive = active;
    m_homeBadge = badge;
    emit homeChanged();
}

int ServerDockModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServerDockModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, out-of-range and nested indexes, which keeps the at() below within the
    // rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return value(m_rows.at(index.row()), role);
}

QVariant ServerDockModel::value(const Row &row, int role)
{
    switch (role) {
    case ServerIdRole:
        return row.id;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case InitialsRole:
        return serverInitials(row.name);
    case IconUrlRole:
        return row.iconUrl;
    case ActiveRole:
        return row.active;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerDockModel::roleNames() const
{
    return {{ServerIdRole, "serverId"},
            {NameRole, "name"},
            {InitialsRole, "initials"},
            {IconUrlRole, "iconUrl"},
            {ActiveRole, "active"}};
}

void ServerDockModel::selectHome()
{
    m_navigator.selectHome();
}

void ServerDockModel::selectServer(const QString &serverId)
{
    m_navigator.selectServer(serverId);
}

void ServerDockModel::addServer()
{
    emit addServerRequested();
}

QVariantList ServerDockModel::menuItems(const QString &serverId) const
{
    const ServerState &state = m_stores.server.state();
    const auto server = std::find_if(state.servers.cbegin(), state.servers.cend(),
                                     [&](const Server &s) { return s.id == serverId; });
    if (server == state.servers.cend())
        return {};
    const AuthState &auth = m_stores.auth.state();
    // The empty check keeps a server without an owner id from matching a user whose id is empty
    // too.
    const bool owner = auth.user && !server->ownerId.isEmpty() && auth.user->id == server->ownerId;
    const auto item = [this](const QString &action, const QString &key) {
        return QVariantMap{{QStringLiteral("action"), action},
                           {QStringLiteral("text"), m_locale.t(key)}};
    };
    QVariantList items;
    // Settings need ownership or one of the two permissions, and the last entry depends on
    // ownership alone. An owner gets settings and delete, a member with ManageRoles settings and
    // leave, a member with neither only leave.
    if (owner || server->currentUserPermissions.contains(QLatin1String("ManageServerSettings")) ||
        server->currentUserPermissions.contains(QLatin1String("ManageRoles")))
        items.append(
            item(QStringLiteral("settings"), QStringLiteral("serverSidebar.menu.settings")));
    if (owner)
        items.append(item(QStringLiteral("delete"), QStringLiteral("serverSidebar.menu.delete")));
    else
        items.append(item(QStringLiteral("leave"), QStringLiteral("serverSidebar.menu.leave")));
    return items;
}

QPointF ServerDockModel::menuPosition(const QPointF &pointer, const QSizeF &window) const
{
    return contextMenuPosition(pointer, window);
}

void ServerDockModel::triggerMenuItem(const QString &serverId, const QString &action)
{
    if (action == QLatin1String("settings")) {
        // The server is selected before the signal goes out, so a listener is called after the
        // navigator was asked to switch.
        m_navigator.selectServer(serverId);
        emit serverSettingsRequested(serverId);
    } else if (action == QLatin1String("delete") || action == QLatin1String("leave")) {
        // Only asks for the confirmation; the server is not left or deleted here. An action other
        // than these three does nothing.
        emit removalRequested(serverId, action);
    }
}

} // namespace corvane::shell
