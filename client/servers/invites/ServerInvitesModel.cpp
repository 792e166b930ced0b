/*
 * Lists, creates, deletes and copies the invites of one server. show() picks the server and clears
 * what belonged to the last one; requests then go out through the catalogue, and their answers
 * change the held list, the latest invite and the busy marks before changed() has the view read
 * the properties again. Rights are looked up in the stores at each call, not kept. show() raises
 * m_run, and each answer compares the number it was sent with, so a late answer for an earlier
 * showing leaves the lists alone but still finishes its future.
 */
#include "servers/invites/ServerInvitesModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "permissions/PermissionCatalogue.h"
#include "permissions/PermissionChecks.h"
#include "servers/invites/InviteLifetime.h"
#include "stores/Stores.h"

namespace corvane::servers {

namespace {

// The result points at the element in the store's list, not at a copy, so use it at once and do
// not hold it across a store change. Null means the id is not listed.
const Server *serverIn(const Stores &stores, const QString &serverId)
{
    for (const Server &server : stores.server.state().servers) {
        if (server.id == serverId)
            return &server;
    }
    return nullptr;
}

std::optional<QString> me(const Stores &stores)
{
    const auto &user = stores.auth.state().user;
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

} // namespace

ServerInvitesModel::ServerInvitesModel(Options options, QObject *parent)
    : QObject(parent)
    , m_o(std::move(options))
{
    // Options leaves these four empty by default and the methods use them without another check,
    // so the caller has to set them all. The clock already has a default.
    Q_ASSERT(m_o.stores && m_o.catalogue && m_o.locale && m_o.copy);
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(kCopiedMs);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copied.clear();
        emit changed();
    });
    // Labels and rows hold translated text, so a language switch has to make the view read them
    // again although no invite changed.
    connect(m_o.locale, &l10n::LocaleController::languageChanged, this,
            &ServerInvitesModel::changed);
}

ServerInvitesModel::~ServerInvitesModel() = default;

void ServerInvitesModel::show(const QString &serverId)
{
    // Raised before anything else is reset, so that answers still on their way count as stale,
    // even when the same server is shown again.
    ++m_run;
    m_serverId = serverId;
    m_invites.clear();
    m_latest.reset();
    m_deleting.clear();
    m_permanent = false;
    m_copied.clear();
    // A stale answer no longer clears this mark, so it would stay set after switching servers in
    // the middle of a load. reload() below sets it again when it sends a request.
    m_loading = false;
    emit changed();
    if (!serverId.isEmpty() && canManage())
        reload();
}

bool ServerInvitesModel::canCreate() const
{
    return permissions::hasServerPermission(serverIn(*m_o.stores, m_serverId),
                                            permissions::kCreateInvites, me(*m_o.stores));
}

bool ServerInvitesModel::canManage() const
{
    return permissions::hasServerPermission(serverIn(*m_o.stores, m_serverId),
                                            permissions::kManageInvites, me(*m_o.stores));
}

QString ServerInvitesModel::access() const
{
    if (canCreate() && canManage())
        return m_o.locale->t(QStringLiteral("serverSettings.invites.access.createManage"));
    if (canCreate())
        return m_o.locale->t(QStringLiteral("serverSettings.invites.access.createOnly"));
    return m_o.locale->t(QStringLiteral("serverSettings.invites.access.manageOnly"));
}

QString ServerInvitesModel::body() const
{
    if (!canCreate())
        return m_o.locale->t(QStringLiteral("serverSettings.invites.createNoPermission"));
    return m_o.locale->t(canManage() ? QStringLiteral("serverSettings.invites.createManageBody")
                                     : QStringLiteral("serverSettings.invites.createOnlyBody"));
}

void ServerInvitesModel::setPermanent(bool permanent)
{
    // A permanent invite needs both rights.
    permanent = permanent && canCreate() && canManage();
    // Compared after the narrowing: asking for true without both rights becomes false and, when
    // the mark is already false, ends here without a signal.
    if (permanent == m_permanent)
        return;
    m_permanent = permanent;
    emit changed();
}

QString ServerInvitesModel::createLabel() const
{
    if (m_creating)
        return m_o.locale->t(QStringLiteral("serverSettings.invites.createBusy"));
    return m_o.locale->t(m_permanent ? QStringLiteral("serverSettings.invites.createUnlimited")
                                     : QStringLiteral("serverSettings.invites.create24h"));
}

QString ServerInvitesModel::linkOf(const QString &code) const
{
    return m_o.endpoints.inviteUrl(m_o.locale->language(), code).toString();
}

QVariantMap ServerInvitesModel::latest() const
{
    // An invite just created wins. Without one, the first of the loaded list stands in, in the
    // order the service sent, as nothing is sorted here.
    const Invite *shown = m_latest              ? &*m_latest
                          : m_invites.isEmpty() ? nullptr
                                                : &m_invites.first();
    if (!shown)
        return {};
    // The copy marks compare the id and the kind together: after copying the code of invite "a1",
    // m_copied is "a1:code", so copiedCode is true and copiedLink is false.
    return QVariantMap{
        {QStringLiteral("id"), shown->id},
        {QStringLiteral("code"), shown->code},
        {QStringLiteral("link"), linkOf(shown->code)},
        {QStringLiteral("copiedLink"), m_copied == shown->id + QStringLiteral(":link")},
        {QStringLiteral("copiedCode"), m_copied == shown->id + QStringLiteral(":code")},
    };
}

QVariantMap ServerInvitesModel::rowOf(const Invite &invite) const
{
    // Measured against the clock each time the row is built, so any changed() also refreshes the
    // remaining time.
    const InviteLifetime lifetime = inviteLifetime(invite.expiresAt, m_o.now());
    QVariantMap uses{{QStringLiteral("used"), m_o.locale->formatNumber(invite.useCount)}};
    // A missing limit and a limit of zero both leave "max" out, so the text gets only the used
    // count.
    if (invite.maxUses && *invite.maxUses > 0)
        uses.insert(QStringLiteral("max"), m_o.locale->formatNumber(*invite.maxUses));
    // The status is translated in two steps: the lifetime's key and numbers become a text first,
    // and that text is then the value inside the status line.
    return QVariantMap{
        {QStringLiteral("id"), invite.id},
        {QStringLiteral("code"), invite.code},
        {QStringLiteral("link"), linkOf(invite.code)},
        {QStringLiteral("createdBy"),
         m_o.locale->t(QStringLiteral("serverSettings.invites.createdBy"),
                       {{QStringLiteral("value"), invite.creatorDisplayName}})},
        {QStringLiteral("status"),
         m_o.locale->t(QStringLiteral("serverSettings.invites.status"),
                       {{QStringLiteral("value"), m_o.locale->t(lifetime.key, lifetime.values)}})},
        {QStringLiteral("uses"),
         m_o.locale->t(QStringLiteral("serverSettings.invites.uses"), uses)},
        {QStringLiteral("createdAt"),
         m_o.locale->t(QStringLiteral("serverSettings.invites.createdAt"),
                       {{QStringLiteral("value"), m_o.locale->formatDateTime(invite.createdAt)}})},
        {QStringLiteral("deleting"), m_deleting.contains(invite.id)},
        {QStringLiteral("copiedLink"), m_copied == invite.id + QStringLiteral(":link")},
        {QStringLiteral("copiedCode"), m_copied == invite.id + QStringLiteral(":code")},
    };
}

QVariantList ServerInvitesModel::history() const
{
    QVariantList rows;
    for (const Invite &invite : m_invites)
        rows.append(rowOf(invite));
    return rows;
}

// The future finishes once the answer has been handled, whether it succeeded, failed or went
// stale. A failed load shows a toast and keeps the rows already held.
QFuture<void> ServerInvitesModel::reload()
{
    if (m_serverId.isEmpty() || !canManage())
        return async::ready();
    const quint64 run = m_run;
    m_loading = true;
    emit changed();
    auto promise = async::startedPromise<void>();
    async::whenFinishedOwned(
        m_o.catalogue->serverApi.getInvites(m_serverId), this,
        [this, run, promise](std::optional<api::ApiResult<QList<Invite>>> answer) {
            if (run == m_run) {
                m_loading = false;
                if (answer && answer->ok())
                    m_invites = answer->value();
                else
                    m_o.stores->toast.error(
                        l10n::errorMessage(m_o.locale->language(), api::failureOf(answer),
                                           QStringLiteral("serverSettings.invitesLoadFailed")));
                emit changed();
            }
            // Outside the run check, so a caller waiting on the future is not left hanging when
            // show() has moved on.
            promise->finish();
        });
    return promise->future();
}

QFuture<bool> ServerInvitesModel::createInvite()
{
    if (m_creating || m_serverId.isEmpty() || !canCreate())
        return async::ready(false);
    // Copied because the user may flip the switch while the request runs; the success text has to
    // match what was asked for.
    const bool permanent = m_permanent;
    const quint64 run = m_run;
    m_creating = true;
    emit changed();
    auto promise = async::startedPromise<bool>();
    async::whenFinishedOwned(
        m_o.catalogue->serverApi.createInvite(m_serverId, permanent), this,
        [this, run, permanent, promise](std::optional<api::ApiResult<Invite>> answer) {
            // Worked out before the run check, so the future reports how the request really ended
            // even when the model now shows another server.
            const bool ok = answer && answer->ok();
            if (run == m_run) {
                m_creating = false;
                if (ok) {
                    // Set at once, so the link can appear before the reload answers. For a user
                    // who may create but not manage, reload() returns without a request and this
                    // is the only place the new invite is held.
                    m_latest = answer->value();
                    m_o.stores->toast.success(m_o.locale->t(
                        permanent ? QStringLiteral("serverSettings.invites.createUnlimitedSuccess")
                                  : QStringLiteral("serverSettings.invites.create24hSuccess")));
                    reload();
                } else {
                    m_o.stores->toast.error(
                        l10n::errorMessage(m_o.locale->language(), api::failureOf(answer),
                                           QStringLiteral("serverSettings.inviteCreateFailed")));
                }
                emit changed();
            }
            promise->addResult(ok);
            promise->finish();
        });
    return promise->future();
}

QFuture<bool> ServerInvitesModel::deleteInvite(const QString &inviteId)
{
    // A second click on the same invite is refused while its request runs. Different invites can
    // be deleted side by side, since m_deleting holds each id on its own.
    if (m_deleting.contains(inviteId) || !find(inviteId) || !canManage())
        return async::ready(false);
    const quint64 run = m_run;
    m_deleting.insert(inviteId);
    emit changed();
    auto promise = async::startedPromise<bool>();
    async::whenFinishedOwned(
        m_o.catalogue->serverApi.deleteInvite(m_serverId, inviteId), this,
        [this, run, inviteId, promise](std::optional<api::ApiStatus> answer) {
            const bool ok = answer && answer->ok();
            if (run == m_run) {
                m_deleting.remove(inviteId);
                if (ok) {
                    m_invites.removeIf([&](const Invite &invite) { return invite.id == inviteId; });
                    // m_latest is a separate copy, so removing the list entry alone would leave
                    // latest() offering the deleted link. After the reset, latest() falls back to
                    // the first remaining entry.
                    if (m_latest && m_latest->id == inviteId)
                        m_latest.reset();
                    m_o.stores->toast.info(
                        m_o.locale->t(QStringLiteral("serverSettings.invites.deleteSuccess")));
                } else {
                    m_o.stores->toast.error(
                        l10n::errorMessage(m_o.locale->language(), api::failureOf(answer),
                                           QStringLiteral("serverSettings.inviteDeleteFailed")));
                }
                emit changed();
            }
            promise->addResult(ok);
            promise->finish();
        });
    return promise->future();
}

// Looks at m_latest first because it may not be in the list, either before the reload answers or
// for a creator without the right to manage. The pointer refers to a member and holds only until
// that member changes.
const Invite *ServerInvitesModel::find(const QString &inviteId) const
{
    if (m_latest && m_latest->id == inviteId)
        return &*m_latest;
    for (const Invite &invite : m_invites) {
        if (invite.id == inviteId)
            return &invite;
    }
    return nullptr;
}

void ServerInvitesModel::copy(const QString &inviteId, const QString &kind)
{
    const Invite *invite = find(inviteId);
    if (!invite)
        return;
    // Any kind other than "code" copies the link.
    m_o.copy(kind == QLatin1String("code") ? invite->code : linkOf(invite->code));
    m_copied = inviteId + u':' + kind;
    // Starting a running timer begins the interval anew, so a second copy gets its full two
    // seconds and not what was left of the first.
    m_copiedTimer.start();
    emit changed();
}

} // namespace corvane::servers
