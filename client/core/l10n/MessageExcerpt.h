#pragma once

#include <QString>

namespace corvane::l10n {

// The excerpt shown for a message the service sent none for (a search result, a pin): the
// trimmed content cut to `limit` characters with "...", or, when it is empty, the attachment
// count or "no content" in `locale` ("en" or "tr").
QString messageExcerpt(const QString &content, qsizetype attachmentCount, qsizetype limit,
                       const QString &locale);

} // namespace corvane::l10n
