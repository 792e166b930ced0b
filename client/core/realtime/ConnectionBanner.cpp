/*
 * Derives the connection banner's visibility, texts and button state from the realtime store's
 * status plus one local busy mark. Nothing else is stored: getters compute their values on demand,
 * and a single change signal tells views to read them again. Pressing the button sets the mark,
 * and either a status change or the end of the restart clears it.
 */
#include "realtime/ConnectionBanner.h"

#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "stores/RealtimeStore.h"

namespace corvane::realtime {

ConnectionBanner::ConnectionBanner(RealtimeStore &store, l10n::LocaleController &locale,
                                   Restart restart, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_locale(locale)
    , m_restart(std::move(restart))
{
    // The callback uses the store and this object, so the store must outlive the banner.
    m_subscription =
        m_store.subscribe([this](const RealtimeState &next, const RealtimeState &previous) {
            if (next.status == previous.status)
                return;
            // The busy mark ends when the status leaves "connecting".
            if (previous.status == QStringLiteral("connecting"))
                m_busy = false;
            // One signal covers both the new status and a cleared busy mark, which is why the mark
            // is set directly and not through setBusy.
            emit changed();
        });
    // The texts are translated on each read, so a language change only has to trigger a new read.
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, &ConnectionBanner::changed);
}

bool ConnectionBanner::isConnecting() const
{
    return m_store.state().status == QStringLiteral("connecting");
}

bool ConnectionBanner::isVisible() const
{
    return m_store.state().status != QStringLiteral("connected");
}

QString ConnectionBanner::title() const
{
    return m_locale.t(isConnecting() ? QStringLiteral("connection.reconnectingTitle")
                                     : QStringLiteral("connection.disconnectedTitle"));
}

QString ConnectionBanner::body() const
{
    return m_locale.t(isConnecting() ? QStringLiteral("connection.reconnectingBody")
                                     : QStringLiteral("connection.disconnectedBody"));
}

QString ConnectionBanner::sideNote() const
{
    return isConnecting() ? QStringLiteral("sync") : QStringLiteral("offline");
}

QString ConnectionBanner::buttonText() const
{
    // The mark covers the gap between the click and the store reporting "connecting", so the label
    // does not lag behind.
    return m_locale.t(isConnecting() || m_busy ? QStringLiteral("connection.connecting")
                                               : QStringLiteral("connection.reconnect"));
}

bool ConnectionBanner::isButtonEnabled() const
{
    return !isConnecting() && !m_busy;
}

void ConnectionBanner::reconnect()
{
    if (!isButtonEnabled())
        return;
    // Set before the restart is called, so a second click is ignored and a status change during
    // the call can already clear the mark.
    setBusy(true);
    async::whenFinished(m_restart(), this, [this](bool) {
        // A restart that never passed through "connecting" (no session, say) must not leave
        // the button disabled for good.
        if (!isConnecting())
            setBusy(false);
    });
}

void ConnectionBanner::setBusy(bool busy)
{
    // Staying silent on an unchanged value avoids a needless refresh when the status change has
    // already cleared the mark.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

} // namespace corvane::realtime
