/*
 * Drives the confirmation dialog for deleting or leaving a server. show() picks the server and the
 * action, confirm() sends the request once canConfirm allows it, and the answer either reports an
 * error or removes the server from the stores and closes. While a request runs, m_busy blocks
 * show(), close() and a second confirm(), so the dialog keeps its target until the answer.
 */
#include "servers/dialogs/ServerRemovalModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "realtime/RealtimeService.h"
#include "servers/ServerNavigation.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::servers {

ServerRemovalModel::ServerRemovalModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(collaborators)
{}

void ServerRemovalModel::setConfirmation(const QString &text)
{
    if (text == m_confirmation)
        return;
    m_confirmation = text;
    emit changed();
}

bool ServerRemovalModel::canConfirm() const
{
    if (!m_open || m_busy)
        return false;
    // Leaving needs no typing, while deleting needs the server's exact name. Spaces around it are
    // ignored but case counts: for "Den", " Den " passes and "den" does not.
    return m_action == QLatin1String("leave") || m_confirmation.trimmed() == m_serverName;
}

void ServerRemovalModel::show(const QString &serverId, const QString &action)
{
    if (action != QLatin1String("delete") && action != QLatin1String("leave"))
        return;
    const QList<Server> &servers = m_c.stores.server.state().servers;
    const auto server = std::find_if(servers.cbegin(), servers.cend(),
                                     [&](const Server &s) { return s.id == serverId; });
    // An unknown server, or a request still under way, leaves the dialog and its target as they
    // are.
    if (server == servers.cend() || m_busy)
        return;
    m_serverId = serverId;
    // Copied, so the dialog does not depend on the store's entry staying there.
    m_serverName = server->name;
    m_action = action;
    m_confirmation.clear();
    // On a dialog that is already open only the target changes, so `changed` is enough.
    const bool opening = !m_open;
    m_open = true; // before `changed`: whether it can be confirmed depends on it
    emit changed();
    if (opening)
        emit openChanged();
}

void ServerRemovalModel::close()
{
    // A request on its way finishes in the dialog that sent it.
    if (!m_open || m_busy)
        return;
    m_open = false;
    emit changed();
    emit openChanged();
}

// Looks for the active voice channel among the server's stored channels. Another voice scope, no
// active channel or a server without stored channels all give false.
bool ServerRemovalModel::inVoiceRoomOf(const QString &serverId) const
{
    const VoiceState &voice = m_c.stores.voice.state();
    if (voice.activeScope != QLatin1String("channel") || !voice.activeChannelId)
        return false;
    const QList<Channel> channels = m_c.stores.server.state().channels.value(serverId);
    return std::any_of(channels.cbegin(), channels.cend(), [&](const Channel &channel) {
        return channel.id == *voice.activeChannelId;
    });
}

void ServerRemovalModel::confirm()
{
    if (!canConfirm())
        return;
    // The callback carries its own copy of the id and the action, as it runs after this method has
    // returned.
    const QString serverId = m_serverId;
    const bool deleting = m_action == QLatin1String("delete");
    // From the dock the voice room is left only for the server on screen: a room elsewhere
    // cannot belong to it.
    if (m_c.stores.server.state().activeServerId == serverId && inVoiceRoomOf(serverId))
        m_c.navigator.leaveVoiceRoom();

    // Taken now: the service's own removal event may reach the stores before its answer.
    const bool wasShown = m_c.stores.workspace.state().activeWorkspace == QLatin1String("server") &&
                          m_c.stores.server.state().activeServerId == serverId;
    // Set before the request goes out, so nothing can confirm again in between.
    m_busy = true;
    emit changed();
    const QFuture<api::ApiStatus> request = deleting
                                                ? m_c.catalogue.serverApi.deleteServer(serverId)
                                                : m_c.catalogue.serverApi.leave(serverId);
    async::whenFinishedOwned(
        request, this, [this, serverId, deleting, wasShown](std::optional<api::ApiStatus> answer) {
            // Has to come before the close() further down, which does nothing while busy.
            m_busy = false;
            emit changed();
            // On failure the dialog stays open with the typed text and the server stays in the
            // store, so the user can confirm again. An empty answer counts as a failure.
            if (!answer || !answer->ok()) {
                m_c.stores.toast.error(
                    m_c.locale.t(deleting ? QStringLiteral("serverManage.error.delete")
                                          : QStringLiteral("serverManage.error.leave")));
                return;
            }
            m_c.realtime.leaveServer(serverId);
            m_c.stores.server.removeServer(serverId);
            m_c.stores.toast.success(
                m_c.locale.t(deleting ? QStringLiteral("serverManage.success.delete")
                                      : QStringLiteral("serverManage.success.leave")));
            close();
            // Read after removeServer, so the first entry is not meant to be the one just removed.
            // With A and B in the list and A removed while on screen, B is selected. If another
            // server was on screen, or none remains, no selection is made here.
            const QList<Server> &remaining = m_c.stores.server.state().servers;
            if (wasShown && !remaining.isEmpty())
                m_c.navigator.selectServer(remaining.first().id);
        });
}

QString ServerRemovalModel::titleKey() const
{
    return deleting() ? QStringLiteral("serverManage.title.delete")
                      : QStringLiteral("serverManage.title.leave");
}

QString ServerRemovalModel::bodyKey() const
{
    return deleting() ? QStringLiteral("serverManage.body.delete")
                      : QStringLiteral("serverManage.body.leave");
}

QString ServerRemovalModel::detailKey() const
{
    return deleting() ? QStringLiteral("serverManage.detail.delete")
                      : QStringLiteral("serverManage.detail.leave");
}

QString ServerRemovalModel::confirmKey() const
{
    // The busy label is the same for both actions, so it is chosen before the action is looked at.
    if (m_busy)
        return QStringLiteral("common.processing");
    return deleting() ? QStringLiteral("serverManage.action.delete")
                      : QStringLiteral("serverManage.action.leave");
}

} // namespace corvane::servers
