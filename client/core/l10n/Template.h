#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace corvane::l10n {

// Fills a dictionary text. Placeholders are written {name}. A conditional part is written
// {name?shown when name has a value|shown otherwise}; both branches may use placeholders.
//
// A placeholder without a value renders empty, except numeric ones (names ending in "count",
// "percent", "level", "used", "days", "hours" or "minutes", or a placeholder written next to a
// "%" sign), which render 0,
// and {actor}, which renders `actorFallback`.
QString fillTemplate(const QString &text, const QVariantMap &values,
                     const QString &actorFallback = {});

// The placeholder names a text uses, each once, in order of first use (including those inside
// conditional parts).
QStringList placeholderNames(const QString &text);

// How a value is written into a text: whole numbers without a fraction, the rest as text.
QString valueText(const QVariant &value);

} // namespace corvane::l10n
