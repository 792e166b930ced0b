#include "l10n/MessageExcerpt.h"

#include "l10n/Translate.h"

#include <algorithm>

namespace corvane::l10n {

QString messageExcerpt(const QString &content, qsizetype attachmentCount, qsizetype limit,
                       const QString &locale)
{
    const QString text = content.trimmed();
    if (text.isEmpty()) {
        if (attachmentCount > 0) {
            return translate(locale, QStringLiteral("chat.attachmentCount"),
                             {{QStringLiteral("count"), attachmentCount}});
        }
        return translate(locale, QStringLiteral("chat.contentUnavailable"));
    }
    if (text.size() <= limit)
        return text;
    qsizetype keep = std::max<qsizetype>(limit - 3, 0);
    // Never cut a surrogate pair in half: the excerpt would end in a broken character.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QStringLiteral("...");
}

} // namespace corvane::l10n
