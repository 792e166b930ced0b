#pragma once

#include "l10n/Dictionary.h"
#include "session/ApiClient.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace corvane::l10n {

inline constexpr QLatin1StringView kUnexpectedErrorKey{"errors.common.unexpected"};

// The metadata of a service error as template values: numbers stay numbers, the rest is text.
QVariantMap metadataValues(const QJsonObject &metadata);

// The text to show for a failed action. `failure` is the REST error, or nullopt for a failure
// that did not come from the REST client. A service error code with a text of its own wins;
// a REST call that got no answer at all reads as a network failure; anything else shows the
// caller's fallback text.
QString errorMessage(const QString &locale, const std::optional<ApiError> &failure,
                     const QString &fallbackKey = QString(kUnexpectedErrorKey),
                     const QVariantMap &fallbackValues = {},
                     const Dictionary &dictionary = Dictionary::builtIn());

} // namespace corvane::l10n
