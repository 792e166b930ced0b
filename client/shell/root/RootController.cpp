/*
 * Ties the desktop host's events to the sign-in state and the stores. Links are parsed into codes:
 * a handoff code is exchanged for a session, while an invite is joined at once when signed in or
 * held until the next sign-in and then offered. A joined invite ends in openServer(), which stores
 * the server, makes it active and loads its channels. Sets of tried codes keep a repeated link
 * from acting twice, and a failure takes its code out again. Tray and link handling begin only
 * with start(), and sign-out clears the offer and both sets.
 */
#include "shell/root/RootController.h"

#include "api/AuthApi.h"
#include "api/PeopleApi.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "presence/PresenceController.h"
#include "realtime/RealtimeService.h"
#include "shell/app/AppLog.h"
#include "shell/app/HostChannel.h"
#include "shell/app/ServerSnapshotApi.h"
#include "shell/app/ServerSnapshotLoader.h"
#include "shell/root/DeepLink.h"
#include "shell/root/ToastListModel.h"
#include "stores/Stores.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace corvane::shell {

namespace {

const QString trayActionEvent = QStringLiteral("corvane://tray-action");
const QString newDeepLinkEvent = QStringLiteral("deep-link://new-url");
// joinInvite() answers this error by opening the server instead of reporting a failure.
const QString alreadyMemberCode = QStringLiteral("invites.already_member");

QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

// A finished success, from which openServer() starts when it needs no lookup.
QFuture<api::ApiStatus> succeeded()
{
    return async::ready(api::ApiStatus(api::Done{}));
}

// The host hands over addresses as a list; a single text is taken as a list of one.
QStringList addressesIn(const QJsonValue &value)
{
    if (value.isString())
        return {value.toString()};
    QStringList addresses;
    // A payload that is neither text nor array becomes an empty array here, so the result is an
    // empty list; entries that are not text are skipped.
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        if (entry.isString())
            addresses.append(entry.toString());
    }
    return addresses;
}

bool hasServer(const ServerState &state, const QString &serverId)
{
    return std::any_of(state.servers.begin(), state.servers.end(),
                       [&](const Server &server) { return server.id == serverId; });
}

} // namespace

RootController::RootController(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
    , m_toasts(new ToastListModel(m_c.stores.toast, this))
    , m_keptInvite(new KeptInviteModel(
          KeptInviteModel::Collaborators{m_c.inviteApi, m_c.locale,
                                         [this](const QString &code) { openInvite(code); },
                                         [this](const std::optional<ApiError> &failure) {
                                             // A failed preview reads the same to the user as a
                                             // failed join in failInvite().
                                             m_c.stores.toast.error(errorText(
                                                 failure, QStringLiteral("app.invite.openFailed")));
                                         }},
          this))
{
    m_authSubscription =
        m_c.stores.auth.subscribe([this](const AuthState &next, const AuthState &previous) {
            // Only a sign-in or sign-out goes further; other changes to the auth state do not
            // concern this class.
            if (next.isAuthenticated == previous.isAuthenticated)
                return;
            // Comes before the signal, so listeners to signedInChanged no longer find the last
            // user's offer.
            if (!next.isAuthenticated)
                forgetSignedOutUser();
            emit signedInChanged();
            syncTrayMenu();
            // Has no effect on a sign-out, since it checks isSignedIn() itself.
            openPendingInvite();
        });
    m_presenceSubscription = m_c.stores.presence.subscribe(
        [this](const PresenceState &next, const PresenceState &previous) {
            if (next.preference != previous.preference)
                syncTrayMenu();
        });
}

RootController::~RootController() = default;

bool RootController::isSignedIn() const
{
    return m_c.stores.auth.state().isAuthenticated;
}

void RootController::start()
{
    // A second run would connect onHostEvent() again, and each host event would then be handled
    // twice.
    if (m_started)
        return;
    // Must be set before syncTrayMenu(), which returns early while it is false.
    m_started = true;
    syncTrayMenu();
    if (m_c.host) {
        connect(m_c.host, &HostChannel::hostEvent, this, &RootController::onHostEvent);
        startDeepLinks();
    }
}

void RootController::syncTrayMenu()
{
    // The subscriptions exist from construction and may call this before start(), which sends the
    // first state itself. Without a host there is no menu to update.
    if (!m_started || !m_c.host)
        return;
    const QJsonObject args{
        {QStringLiteral("isAuthenticated"), isSignedIn()},
        {QStringLiteral("presencePreference"), m_c.stores.presence.state().preference}};
    async::whenFinished(m_c.host->invoke(QStringLiteral("sync_tray_menu_state"), args), this,
                        [](std::optional<HostAnswer> answer) {
                            if (answer && !answer->ok())
                                qCWarning(lcApp) << "[app] tray menu sync failed";
                        });
}

void RootController::onHostEvent(const QString &name, const QJsonValue &payload)
{
    if (name == trayActionEvent)
        onTrayAction(payload);
    else if (name == newDeepLinkEvent)
        useDeepLinks(addressesIn(payload));
}

void RootController::onTrayAction(const QJsonValue &payload)
{
    // A payload of another shape gives an empty object and so an empty kind, which matches no
    // branch.
    const QJsonObject action = payload.toObject();
    const QString kind = action.value(QStringLiteral("kind")).toString();
    if (kind == u"logout") {
        if (m_c.signOut)
            m_c.signOut();
    } else if (kind == u"setPresence") {
        const QString presence = action.value(QStringLiteral("presence")).toString();
        // Text that is not a known presence is dropped here and does not reach the controller.
        if (PresenceStore::isPresence(presence))
            m_c.presence.setPresence(presence);
    }
}

// Listening comes first, so a link delivered while the launch's addresses are asked for is
// not lost; a link in both acts once thanks to the tried-code sets.
void RootController::startDeepLinks()
{
    async::whenFinished(m_c.host->invoke(QStringLiteral("plugin:deep-link|get_current"), {}), this,
                        [this](std::optional<HostAnswer> answer) {
                            if (!answer)
                                return;
                            if (!answer->ok()) {
                                qCWarning(lcApp) << "[app] deep link bootstrap failed";
                                m_c.stores.toast.error(
                                    text(QStringLiteral("app.updater.deepLinkFailed")));
                                return;
                            }
                            useDeepLinks(addressesIn(answer->value));
                        });
}

// Acts on the first address that carries a code and ignores those after it. If the second of three
// addresses is the first with a code, the third is not looked at.
void RootController::useDeepLinks(const QStringList &addresses)
{
    for (const QString &address : addresses) {
        const LaunchCodes codes = parseDeepLink(address);
        if (codes.isEmpty())
            continue;
        bringWindowForward();
        // With both codes the handoff goes first and takes the invite along, to be opened once the
        // session exists. Since codes is not empty, a missing handoff code means the invite code
        // is set, so the branches below may rely on it.
        if (codes.handoffCode) {
            exchangeHandoffCode(*codes.handoffCode, codes.inviteCode);
        } else if (isSignedIn()) {
            openInvite(*codes.inviteCode);
        } else {
            // Replaces an invite already waiting, so the last link opened before the sign-in is
            // the one offered.
            m_pendingInvite = codes.inviteCode;
        }
        return;
    }
}

void RootController::openPendingInvite()
{
    if (!isSignedIn() || !m_pendingInvite)
        return;
    // The exchange empties m_pendingInvite as it is read, so a later sign-in does not offer the
    // same invite again.
    m_keptInvite->offer(*std::exchange(m_pendingInvite, std::nullopt));
}

// The next person starts as at launch: an invite offered to the last one is not theirs, and
// codes the last one tried may be tried again.
void RootController::forgetSignedOutUser()
{
    m_keptInvite->clear();
    m_triedHandoffCodes.clear();
    m_triedInviteCodes.clear();
}

// A link may arrive while the window is hidden or behind others; what it does must be seen.
void RootController::bringWindowForward()
{
    if (!m_c.host)
        return;
    // The requests go out in this order without waiting for each other's answers. The lambda may
    // keep the bare pointer because string literals live as long as the program.
    for (const char *operation : {"unminimize", "show", "set_focus"}) {
        async::whenFinished(
            m_c.host->invoke(QStringLiteral("plugin:window|") + QLatin1String(operation), {}), this,
            [operation](std::optional<HostAnswer> answer) {
                if (answer && !answer->ok())
                    qCWarning(lcApp) << "[app] window could not come forward:" << operation;
            });
    }
}

QFuture<void> RootController::exchangeHandoffCode(const QString &code,
                                                  const std::optional<QString> &inviteCode)
{
    // The code is recorded before the request goes out, so the same link arriving again during the
    // exchange returns at once.
    if (m_triedHandoffCodes.contains(code))
        return done();
    m_triedHandoffCodes.insert(code);
    return async::continueWith(
        m_c.authApi.exchangeHandoff(code), this,
        [this, code, inviteCode](const api::ApiResult<SessionAnswer> &result) {
            if (!result.ok()) {
                failHandoff(code, result.error());
                return done();
            }
            const SessionAnswer &answer = result.value();
            // A successful answer without a readable user counts as a failure, and nothing is
            // stored from it.
            const std::optional<User> user = User::fromJson(answer.user);
            if (!user) {
                failHandoff(code, std::nullopt);
                return done();
            }
            // The session is stored before the invite is opened, so the join happens as this user.
            // An invite from the same link is joined directly, without the offer that a waiting
            // one goes through.
            m_c.stores.auth.setAuth(*user, answer.accessToken, answer.refreshToken);
            return inviteCode ? openInvite(*inviteCode) : done();
        },
        async::WhenOwnerGone::Cancel);
}

void RootController::failHandoff(const QString &code, const std::optional<ApiError> &failure)
{
    // Lets the user open the same link again after a failure.
    m_triedHandoffCodes.remove(code);
    m_c.stores.toast.error(errorText(failure, QStringLiteral("app.handoff.failed")));
}

// A code stays in the set after a success, so the same link does nothing more until sign-out
// empties the set. Both links and an accepted offer from KeptInviteModel come through here.
QFuture<void> RootController::openInvite(const QString &code)
{
    if (m_triedInviteCodes.contains(code))
        return done();
    m_triedInviteCodes.insert(code);
    return joinInvite(code);
}

// Joins, then opens the server. If the user is already a member, the preview supplies the server's
// id, because the failed join brings no server record.
QFuture<void> RootController::joinInvite(const QString &code)
{
    return async::continueWith(
        m_c.inviteApi.join(code), this,
        [this, code](const api::ApiResult<Server> &joined) -> QFuture<void> {
            if (joined.ok()) {
                m_c.stores.toast.success(text(QStringLiteral("app.invite.accepted")));
                return showJoinedServer(joined.value());
            }
            const ApiError failure = joined.error();
            if (failure.code != alreadyMemberCode) {
                failInvite(code, failure);
                return done();
            }
            // Already a member: open the server the invite leads to instead.
            const QFuture<bool> shown = async::continueWith(
                m_c.inviteApi.get(code), this,
                [this](const api::ApiResult<api::InvitePreview> &preview) {
                    if (!preview.ok())
                        return async::ready(false);
                    // Reduces the status to a bool: the caller needs to know only whether the
                    // server opened, as a failure is reported with the join's own error.
                    return async::continueWith(
                        openServer(preview.value().serverId), this,
                        [](const api::ApiStatus &status) { return status.ok(); });
                },
                async::WhenOwnerGone::Cancel);
            // If the lookup or the opening fails, the user sees the original join error, and the
            // code may be tried again.
            return async::continueWith(shown, this, [this, code, failure](bool opened) {
                if (opened) {
                    m_c.stores.toast.info(text(QStringLiteral("app.invite.alreadyOpened")));
                    return;
                }
                qCWarning(lcApp) << "[app] invite lookup after join conflict failed";
                failInvite(code, failure);
            });
        },
        async::WhenOwnerGone::Cancel);
}

// The user is a member from now on, whatever the first load of the server does: the server
// shows at once, and a load that failed is tried again without bothering the user.
QFuture<void> RootController::showJoinedServer(const Server &server)
{
    const QString serverId = server.id;
    // Passing the record spares openServer() its lookup, so a failed status here can only come
    // from loading the channels.
    return async::continueWith(openServer(serverId, server), this,
                               [this, serverId](const api::ApiStatus &opened) {
                                   if (!opened.ok())
                                       retrySnapshot(serverId, 0);
                               });
}

// The attempt counts from 0 and is the index into the delay table; each failed load calls this
// again with the next one. With a table of three delays, attempts 0, 1 and 2 wait and load, and
// attempt 3 gives up with a log entry.
void RootController::retrySnapshot(const QString &serverId, int attempt)
{
    if (attempt >= int(std::size(snapshotRetryDelaysMs))) {
        qCWarning(lcApp) << "[app] joined server could not be loaded; it loads when opened";
        return;
    }
    qCInfo(lcApp) << "[app] joined server's load failed; trying again";
    // With this as its context the timer does not fire once the controller is gone.
    QTimer::singleShot(snapshotRetryDelaysMs[attempt], this, [this, serverId, attempt] {
        if (!isSignedIn() || m_c.stores.server.state().activeServerId != serverId)
            return; // the user moved on; opening it again loads it
        async::whenFinishedOwned(
            m_c.snapshots.load(serverId), this,
            [this, serverId, attempt](const std::optional<ServerSnapshotLoader::Answer> &loaded) {
                if (!loaded)
                    return;
                if (!loaded->ok())
                    return retrySnapshot(serverId, attempt + 1);
                // Checked again because the user may have switched servers during the load; this
                // server's channel would otherwise be selected under another one.
                if (m_c.stores.server.state().activeServerId == serverId)
                    showFirstChannel(loaded->value());
            });
    });
}

void RootController::failInvite(const QString &code, const std::optional<ApiError> &failure)
{
    m_triedInviteCodes.remove(code);
    m_c.stores.toast.error(errorText(failure, QStringLiteral("app.invite.openFailed")));
}

// Works in two stages. First it makes sure the store has the server, from the given record, from
// what is stored or by a lookup; then it activates the server and loads its channels. The status
// tells the failure of either stage. A failed load leaves the server active, which the retries
// after a join depend on.
QFuture<api::ApiStatus> RootController::openServer(const QString &serverId,
                                                   const std::optional<Server> &record)
{
    ServerStore &servers = m_c.stores.server;
    // Already finished unless a lookup replaces it, so the cases below share one continuation.
    QFuture<api::ApiStatus> known = succeeded();
    // A given record is newer than the stored one, so it updates an entry already there and is
    // added only when there is none.
    if (record) {
        if (hasServer(servers.state(), serverId))
            servers.updateServer(*record);
        else
            servers.addServer(*record);
    } else if (!hasServer(servers.state(), serverId)) {
        known = async::continueWith(
            m_c.snapshots.api().getServer(serverId), this,
            [&servers](const api::ApiResult<Server> &server) -> api::ApiStatus {
                if (!server.ok())
                    return server.error();
                // Asked again because the server may have reached the store by another way while
                // the request ran.
                if (!hasServer(servers.state(), server.value().id))
                    servers.addServer(server.value());
                return api::Done{};
            },
            async::WhenOwnerGone::Cancel);
    }

    return async::continueWith(known, this, [this, serverId](const api::ApiStatus &status) {
        // After a failed lookup the workspace and the active server stay as they were.
        if (!status.ok())
            return async::ready(status);
        m_c.stores.workspace.setActiveWorkspace(QStringLiteral("server"));
        // Set before the load starts, so the server shows while its channels are on their way and
        // the check after the load has an id to compare with.
        m_c.stores.server.setActiveServer(serverId);
        // The hub joins in the background; the view does not wait for it.
        m_c.realtime.joinServer(serverId);
        return async::continueWith(
            m_c.snapshots.load(serverId), this,
            [this, serverId](const ServerSnapshotLoader::Answer &loaded) -> api::ApiStatus {
                if (!loaded.ok())
                    return loaded.error();
                // A server chosen meanwhile keeps its own channels.
                if (m_c.stores.server.state().activeServerId == serverId)
                    showFirstChannel(loaded.value());
                return api::Done{};
            },
            async::WhenOwnerGone::Cancel);
    });
}

// Picks the first text channel in list order, and for the active channel falls back to the first
// channel of whatever kind. A list of voice V and text T selects T for both; V alone gives no text
// channel and V as active; an empty list sets both to none.
void RootController::showFirstChannel(const QList<Channel> &channels)
{
    std::optional<QString> text;
    for (const Channel &channel : channels) {
        if (channel.isText()) {
            text = channel.id;
            break;
        }
    }
    std::optional<QString> active = text;
    if (!active && !channels.isEmpty())
        active = channels.first().id;
    m_c.stores.server.setActiveTextChannel(text);
    m_c.stores.server.setActiveChannel(active);
}

QString RootController::text(const QString &key) const
{
    return m_c.locale.t(key);
}

QString RootController::errorText(const std::optional<ApiError> &failure,
                                  const QString &fallbackKey) const
{
    return l10n::errorMessage(m_c.locale.language(), failure, fallbackKey);
}

} // namespace corvane::shell
