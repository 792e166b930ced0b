/*
 * Keeps one resolved language and passes it to the translation and formatting functions, so
 * callers never supply a locale. A new preference, a LocaleChange event seen by the application
 * filter and an explicit refresh all lead to update(), which resolves again and signals only when
 * the result differs. The const calls read the language at the moment they run.
 */
#include "l10n/LocaleController.h"

#include "l10n/Translate.h"

#include <QCoreApplication>
#include <QEvent>

namespace corvane::l10n {

LocaleController::LocaleController(QObject *parent)
    : LocaleController(&systemLanguage, parent)
{}

LocaleController::LocaleController(LanguageSource systemLanguageSource, QObject *parent)
    : QObject(parent)
    , m_systemLanguage(std::move(systemLanguageSource))
{
    // Resolved here rather than through update(), so construction leaves the revision at 0 and
    // emits nothing. An empty source function counts as no system language.
    m_language = resolveLocale(m_preference, m_systemLanguage ? m_systemLanguage() : QString());
    // A filter on the application sees the locale change whichever object it is sent to.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

LocaleController::~LocaleController()
{
    // The application may already be gone at this point, and then there is no filter to remove.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QString LocaleController::formattingTag() const
{
    return l10n::formattingTag(m_language);
}

void LocaleController::setLocalePreference(const QString &preference)
{
    // Normalizing before the comparison means an unknown value such as "fr" equals a current
    // "system" and emits nothing.
    const QString next =
        preference == kEnglish || preference == kTurkish ? preference : QStringLiteral("system");
    if (next == m_preference)
        return;
    m_preference = next;
    // Emitted before the language is resolved again, so a handler of this signal still reads the
    // old language.
    emit localePreferenceChanged();
    update();
}

void LocaleController::refreshSystemLanguage()
{
    update();
}

bool LocaleController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        update();
    return QObject::eventFilter(watched, event);
}

void LocaleController::update()
{
    const QString next =
        resolveLocale(m_preference, m_systemLanguage ? m_systemLanguage() : QString());
    if (next == m_language)
        return;
    m_language = next;
    // Raised before the signal, so bindings that re-evaluate on languageChanged read the new
    // number.
    ++m_revision;
    emit languageChanged();
}

QString LocaleController::t(const QString &key, const QVariantMap &values) const
{
    return translate(m_language, key, values);
}

QString LocaleController::formatDate(const QVariant &time) const
{
    return l10n::formatDate(time, m_language);
}

QString LocaleController::formatTime(const QVariant &time) const
{
    return l10n::formatTime(time, m_language);
}

QString LocaleController::formatDateTime(const QVariant &time) const
{
    return l10n::formatDateTime(time, m_language);
}

QString LocaleController::formatNumber(double number) const
{
    return l10n::formatNumber(number, m_language);
}

QString LocaleController::formatPercent(double percent) const
{
    return l10n::formatPercent(percent, m_language);
}

QString LocaleController::formatRelativeTime(const QVariant &time) const
{
    return l10n::formatRelativeTime(time, m_language);
}

int LocaleController::compareText(const QString &a, const QString &b) const
{
    return l10n::compareText(a, b, m_language);
}

QString LocaleController::toLower(const QString &text) const
{
    return toLocaleLower(text, m_language);
}

} // namespace corvane::l10n
