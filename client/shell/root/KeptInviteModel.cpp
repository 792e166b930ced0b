/*
 * Holds at most one invite preview, whose presence decides whether the offer is shown. offer()
 * fetches it, clear() removes it, and join() removes it and then hands its code on. Both offer()
 * and clear() advance m_offers, which is how a late answer is recognised.
 */
#include "shell/root/KeptInviteModel.h"

#include "api/PeopleApi.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"

#include <utility>

namespace corvane::shell {

KeptInviteModel::KeptInviteModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
{
    // The texts are built when read, so a language change needs only the signal.
    connect(&m_c.locale, &l10n::LocaleController::languageChanged, this, &KeptInviteModel::changed);
}

void KeptInviteModel::offer(const QString &code)
{
    clear();
    const quint64 offer = ++m_offers;
    async::whenFinishedOwned(
        m_c.inviteApi.get(code), this,
        [this, offer, code](const std::optional<api::ApiResult<api::InvitePreview>> &preview) {
            // After offers A and B, A's number no longer matches, so its answer neither shows nor
            // reports a failure.
            if (!preview || offer != m_offers)
                return;
            if (!preview->ok()) {
                m_c.previewFailed(preview->error());
                return;
            }
            m_preview = Preview{code, preview->value().serverName, preview->value().memberCount};
            emit changed();
        });
}

void KeptInviteModel::clear()
{
    // Advances even when nothing is shown, so a lookup still running cannot bring its offer up
    // afterwards.
    ++m_offers;
    if (!m_preview)
        return;
    m_preview.reset();
    emit changed();
}

std::optional<QString> KeptInviteModel::code() const
{
    return m_preview ? std::optional(m_preview->code) : std::nullopt;
}

QString KeptInviteModel::titleText() const
{
    return m_preview ? m_c.locale.t(QStringLiteral("app.invite.keptTitle"),
                                    {{QStringLiteral("server"), m_preview->serverName}})
                     : QString();
}

QString KeptInviteModel::bodyText() const
{
    return m_c.locale.t(QStringLiteral("app.invite.keptBody"));
}

QString KeptInviteModel::membersText() const
{
    return m_preview ? m_c.locale.t(QStringLiteral("common.membersCount"),
                                    {{QStringLiteral("count"), m_preview->memberCount}})
                     : QString();
}

void KeptInviteModel::join()
{
    if (!m_preview)
        return;
    // Copied first, because clear() destroys the preview.
    const QString code = m_preview->code;
    clear();
    m_c.join(code);
}

} // namespace corvane::shell
