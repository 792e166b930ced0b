/*
 * Settles which language applies and turns a key into text. translate() tries the singular form
 * first, then the dictionary's general lookup, and ends with the key itself, so a missing text
 * shows up by name. Only texts containing a brace go through the template filler.
 */
#include "l10n/Translate.h"

#include "l10n/Template.h"

#include <QLocale>

namespace corvane::l10n {

namespace {

// A count of exactly one takes the language's own "<key>.one" text where it has one ("1 member"
// beside "{count} members"); a language whose nouns do not change with the count has none.
const QString *singularText(const QString &locale, const QString &key, const QVariantMap &values,
                            const Dictionary &dictionary)
{
    const auto count = values.constFind(QStringLiteral("count"));
    if (count == values.constEnd())
        return nullptr;
    bool isNumber = false;
    // Numeric text converts too, so "1" counts as one, while 0, 2 and 1.5 keep the plain key.
    if (count->toDouble(&isNumber) != 1.0 || !isNumber)
        return nullptr;
    // Searched without the fallback to Turkish, which could otherwise put a Turkish singular in
    // place of this language's own plain text.
    const Table &own = dictionary.table(locale);
    const auto it = own.constFind(key + QStringLiteral(".one"));
    return it == own.constEnd() ? nullptr : &it.value();
}

} // namespace

QString resolveLocale(const QString &preference, const QString &systemLanguage)
{
    if (preference == kEnglish || preference == kTurkish)
        return preference;
    const QString language = systemLanguage.trimmed().toLower();
    return language.startsWith(kEnglish) ? QString(kEnglish) : QString(kTurkish);
}

QString systemLanguage()
{
    // The list is in order of preference; an empty one yields an empty tag, which resolveLocale()
    // takes as Turkish.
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
    const QString *text = singularText(locale, key, values, dictionary);
    if (!text)
        text = dictionary.find(locale, key);
    if (!text)
        return key;
    if (!text->contains(u'{'))
        return *text;
    const QString actorKey = QStringLiteral("notifications.actor.someone");
    const QString *actor = dictionary.find(locale, actorKey);
    return fillTemplate(*text, values, actor ? *actor : actorKey);
}

} // namespace corvane::l10n
