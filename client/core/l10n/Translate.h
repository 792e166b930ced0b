#pragma once

#include "l10n/Dictionary.h"

#include <QString>
#include <QVariantMap>

namespace corvane::l10n {

inline constexpr QLatin1StringView kEnglish{"en"};
inline constexpr QLatin1StringView kTurkish{"tr"};

// "en" or "tr" for a preference of "system", "en" or "tr". For "system" the platform's language
// tag decides: English when it starts with "en" (any case, surrounding spaces ignored), Turkish
// for every other language and for none.
QString resolveLocale(const QString &preference, const QString &systemLanguage);

// The platform's preferred language tag right now, e.g. "en-GB" or "tr-TR".
QString systemLanguage();

// The tag the formatters use for a resolved locale: "tr-TR" for "tr", "en-US" for the rest.
QString formattingTag(const QString &locale);

// The text of `key` in `locale` filled with `values`; the Turkish text when `locale` lacks the
// key; the key itself when neither table has it.
QString translate(const QString &locale, const QString &key, const QVariantMap &values = {},
                  const Dictionary &dictionary = Dictionary::builtIn());

} // namespace corvane::l10n
