#include "l10n/Translate.h"

#include "l10n/Template.h"

#include <QLocale>

namespace corvane::l10n {

QString resolveLocale(const QString &preference, const QString &systemLanguage)
{
    if (preference == kEnglish || preference == kTurkish)
        return preference;
    const QString language = systemLanguage.trimmed().toLower();
    return language.startsWith(kEnglish) ? QString(kEnglish) : QString(kTurkish);
}

QString systemLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QString() : languages.first();
}

QString formattingTag(const QString &locale)
{
    return locale == kTurkish ? QStringLiteral("tr-TR") : QStringLiteral("en-US");
}

QString translate(const QString &locale, const QString &key, const QVariantMap &values,
                  const Dictionary &dictionary)
{
    const QString *text = dictionary.find(locale, key);
    if (!text)
        return key;
    if (!text->contains(u'{'))
        return *text;
    const QString actorKey = QStringLiteral("notifications.actor.someone");
    const QString *actor = dictionary.find(locale, actorKey);
    return fillTemplate(*text, values, actor ? *actor : actorKey);
}

} // namespace corvane::l10n
