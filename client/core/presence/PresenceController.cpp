/*
 * Applies the user's presence choice to the local stores and sends it to the service. A choice
 * from the interface is stored first, then shown locally and sent if someone is signed in, with a
 * toast when sending fails. Publishing reads the preference back and sends it without reporting
 * failures.
 */
#include "presence/PresenceController.h"

#include "api/PeopleApi.h"
#include "async/Async.h"
#include "l10n/Translate.h"
#include "presence/Presence.h"
#include "stores/PresenceStore.h"
#include "stores/Stores.h"

namespace corvane::presence {

// The stores pointer is dereferenced here, so it must not be null. It is read from m_options,
// which is declared before m_stores and already holds the moved value.
PresenceController::PresenceController(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_stores(*m_options.stores)
{}

QString PresenceController::text(const QString &key) const
{
    if (m_options.translate)
        return m_options.translate(key, {});
    return l10n::translate(
        l10n::resolveLocale(m_stores.settings.state().localePreference, l10n::systemLanguage()),
        key);
}

QFuture<void> PresenceController::setPresence(const QString &presence)
{
    if (!PresenceStore::isPresence(presence))
        return QtFuture::makeReadyFuture();
    // Stored before the sign-in check, so a choice made while signed out is kept as the
    // preference.
    m_stores.presence.setPreference(presence);

    const AuthState &auth = m_stores.auth.state();
    if (!auth.isAuthenticated || !auth.user)
        return QtFuture::makeReadyFuture();
    // The id is copied before updateUser changes the auth state it comes from.
    const QString userId = auth.user->id;
    // While the hub is disconnected, "offline" is both shown and sent, yet the preference keeps
    // the real choice.
    const QString shown = presenceForConnection(m_stores.realtime.state().status, presence);
    const QJsonObject body{{QStringLiteral("status"), shown}};
    m_stores.auth.updateUser(body);
    m_stores.server.updateMemberStatus(userId, shown);

    if (!m_options.userApi)
        return QtFuture::makeReadyFuture();
    auto saved = async::startedPromise<void>();
    // The local display keeps the choice even when the service refuses it.
    async::whenFinished(m_options.userApi->updateStatus(shown), this,
                        [this, saved](std::optional<api::ApiResult<User>> answer) {
                            // A missing answer counts as a failure just like a refused one. The
                            // promise is finished either way, so whoever waits on it is released.
                            if (!answer || !answer->ok())
                                m_stores.toast.error(
                                    text(QStringLiteral("presence.error.updateFailed")));
                            saved->finish();
                        });
    return saved->future();
}

QFuture<void> PresenceController::publishPresence()
{
    std::optional<QString> stored;
    if (m_options.localStorage)
        stored = m_options.localStorage->item(PresenceStore::storageKey());
    // A stored value wins over the one in memory, even an invalid one, which then becomes
    // "online". The store's preference is used only when nothing was read back.
    const QString preference =
        preferenceOrOnline(stored ? *stored : m_stores.presence.state().preference);

    QFuture<api::ApiResult<User>> sent;
    if (m_options.userApi)
        sent = m_options.userApi->updateStatus(preference);
    if (m_options.ownUserId) {
        if (const auto own = m_options.ownUserId(); own && !own->isEmpty())
            m_stores.server.updateMemberStatus(*own, preference);
    }
    if (!m_options.userApi)
        return QtFuture::makeReadyFuture();
    // The empty continuation discards the result, so a refusal still ends as a normal completion.
    return async::continueWith(sent, this, [](const api::ApiResult<User> &) {});
}

} // namespace corvane::presence
