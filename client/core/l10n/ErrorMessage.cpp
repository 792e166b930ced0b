/*
 * Picks the text for a failed action from the most specific source available: the service's error
 * code, then the network text, then the caller's fallback, each rendered by translate(). The
 * error's metadata fills the placeholders of the first kind only.
 */
#include "l10n/ErrorMessage.h"

#include "l10n/Translate.h"

#include <QJsonObject>

namespace corvane::l10n {

QVariantMap metadataValues(const QJsonObject &metadata)
{
    QVariantMap values;
    for (auto it = metadata.begin(); it != metadata.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isDouble())
            values.insert(it.key(), value.toDouble());
        else if (value.isString())
            values.insert(it.key(), value.toString());
        else if (value.isBool())
            values.insert(it.key(),
                          value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        // Nested objects, arrays and nulls have no sensible text; the placeholder stays empty.
    }
    return values;
}

QString errorMessage(const QString &locale, const std::optional<ApiError> &failure,
                     const QString &fallbackKey, const QVariantMap &fallbackValues,
                     const Dictionary &dictionary)
{
    if (failure) {
        if (!failure->code.isEmpty()) {
            const QString key = QStringLiteral("errors.api.") + failure->code;
            // A code X is looked up as errors.api.X. Testing for it first lets a code with no text
            // in the locale or in Turkish drop through to the choices below.
            if (dictionary.find(locale, key))
                return translate(locale, key, metadataValues(failure->metadata), dictionary);
        }
        if (!failure->hasAnswer())
            return translate(locale, QStringLiteral("errors.common.network"), {}, dictionary);
    }
    // An empty key counts as none given, so the caller still gets the unexpected-error text.
    const QString key = fallbackKey.isEmpty() ? QString(kUnexpectedErrorKey) : fallbackKey;
    return translate(locale, key, fallbackValues, dictionary);
}

} // namespace corvane::l10n
