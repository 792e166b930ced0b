/*
 * Answers from optional callbacks: a user id that is missing or empty becomes none, and without a
 * translate callback the locale is resolved from the stored preference and the system language.
 */
#include "realtime/events/EventContext.h"

#include "l10n/Translate.h"
#include "stores/Stores.h"

namespace corvane::realtime {

std::optional<QString> EventScope::ownUserId() const
{
    if (!m_context.ownUserId)
        return std::nullopt;
    std::optional<QString> id = m_context.ownUserId();
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

QString EventScope::text(const QString &key, const QVariantMap &params) const
{
    if (m_context.translate)
        return m_context.translate(key, params);
    return l10n::translate(
        l10n::resolveLocale(stores().settings.state().localePreference, l10n::systemLanguage()),
        key, params);
}

} // namespace corvane::realtime
