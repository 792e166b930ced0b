/*
 * Holds the interface language and looks up host texts in it. It starts from the platform's
 * language, and setLanguage() later replaces that.
 */
#include "host/language/HostLanguage.h"

#include "l10n/Translate.h"

namespace corvane::host {

HostLanguage::HostLanguage(QObject *parent)
    : QObject(parent)
    , m_language(initialLanguage())
{}

QString HostLanguage::initialLanguage()
{
    return l10n::resolveLocale(QStringLiteral("system"), l10n::systemLanguage());
}

bool HostLanguage::setLanguage(const QString &language)
{
    if (language != l10n::kEnglish && language != l10n::kTurkish)
        return false;
    // Repeating the current language still counts as accepted, but emits no signal, so listeners
    // don't redo their texts for nothing.
    if (language != m_language) {
        m_language = language;
        emit languageChanged();
    }
    return true;
}

QString HostLanguage::text(const QString &key, const QVariantMap &values) const
{
    return l10n::translate(m_language, key, values);
}

} // namespace corvane::host
