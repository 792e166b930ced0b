/*
 * Turns a message into the map that the pins and search panels show, choosing between a given
 * excerpt and one cut from the content.
 */
#include "messaging/panels/PanelEntry.h"

#include "l10n/Formatting.h"
#include "l10n/MessageExcerpt.h"

namespace corvane::messaging {

QVariantMap panelEntry(const Message &message, const std::optional<QString> &at,
                       const std::optional<QString> &excerpt, qsizetype limit,
                       const QString &language)
{
    QString time;
    // A missing or unreadable time leaves the text empty, which a caller can detect and replace.
    if (at && l10n::readTime(*at).isValid())
        time = l10n::formatDate(*at, language, QStringLiteral("ddMMMHHmm"));
    // A blank excerpt counts as none. One that is given is used whole; `limit` applies only to the
    // excerpt made here.
    return {
        {QStringLiteral("messageId"), message.id},
        {QStringLiteral("channelId"), message.channelId},
        {QStringLiteral("author"), message.authorDisplayName},
        {QStringLiteral("time"), time},
        {QStringLiteral("excerpt"),
         excerpt && !excerpt->trimmed().isEmpty()
             ? *excerpt
             : l10n::messageExcerpt(message.content, message.attachments.size(), limit, language)},
    };
}

} // namespace corvane::messaging
