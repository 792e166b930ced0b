#include "PresenceController.h"

#include "Async.h"
#include "Presence.h"
#include "PresenceStore.h"
#include "Stores.h"
#include "Translate.h"

#include <QPromise>

#include <memory>

namespace corvane::presence {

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
    m_stores.presence.setPreference(presence);

    const AuthState &auth = m_stores.auth.state();
    if (!auth.isAuthenticated || !auth.user)
        return QtFuture::makeReadyFuture();
    const QString userId = auth.user->id;
    const QString shown = presenceForConnection(m_stores.realtime.state().status, presence);
    const QJsonObject body{{QStringLiteral("status"), shown}};
    m_stores.auth.updateUser(body);
    m_stores.server.updateMemberStatus(userId, shown);

    if (!m_options.updateMe)
        return QtFuture::makeReadyFuture();
    auto saved = std::make_shared<QPromise<void>>();
    saved->start();
    // The local display keeps the choice even when the service refuses it.
    async::whenFinished(
        m_options.updateMe(body), this, [this, saved](std::optional<bool> accepted) {
            if (!accepted || !*accepted)
                m_stores.toast.error(text(QStringLiteral("presence.error.updateFailed")));
            saved->finish();
        });
    return saved->future();
}

void PresenceController::publishPresence()
{
    std::optional<QString> stored;
    if (m_options.localStorage)
        stored = m_options.localStorage->item(PresenceStore::storageKey());
    const QString preference =
        preferenceOrOnline(stored ? *stored : m_stores.presence.state().preference);

    if (m_options.fetch)
        m_options.fetch(jsonRequest("PATCH", QStringLiteral("/users/me"),
                                    QJsonObject{{QStringLiteral("status"), preference}}),
                        {});
    if (m_options.ownUserId) {
        if (const auto own = m_options.ownUserId(); own && !own->isEmpty())
            m_stores.server.updateMemberStatus(*own, preference);
    }
}

} // namespace corvane::presence
