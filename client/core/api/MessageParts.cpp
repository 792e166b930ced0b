/*
 * Builds the JSON bodies and URL queries of message requests as pure functions, without sending
 * anything. A reaction's key is chosen in one place, so its body and query forms cannot disagree,
 * while flags such as suppressLinkPreview are written just when true.
 */
#include "api/MessageParts.h"

#include "api/ApiPath.h"

#include <QJsonArray>

namespace corvane::api {

using namespace Qt::StringLiterals;

QString ReactionEmoji::key() const
{
    return m_custom ? u"customEmojiId"_s : u"unicodeEmoji"_s;
}

QJsonObject ReactionEmoji::toJson() const
{
    return QJsonObject{{key(), m_value}};
}

QUrlQuery ReactionEmoji::toQuery() const
{
    QUrlQuery query;
    addQueryItem(query, key(), m_value);
    return query;
}

// With `channel` false, a reply or attachments set on the message are silently left out.
QJsonObject messageBody(const OutgoingMessage &message, bool channel)
{
    QJsonObject body{{u"content"_s, message.content}};
    if (channel) {
        // Without a reply the key stays in the body with the value null.
        body.insert(u"replyToMessageId"_s, message.replyToMessageId
                                               ? QJsonValue(*message.replyToMessageId)
                                               : QJsonValue());
        QJsonArray attachments;
        for (const OutgoingAttachment &attachment : message.attachments) {
            attachments.append(QJsonObject{{u"objectKey"_s, attachment.objectKey},
                                           {u"fileName"_s, attachment.fileName}});
        }
        // Written even when the list is empty, so a channel body has an array here.
        body.insert(u"attachments"_s, attachments);
    }
    if (message.linkPreview) {
        body.insert(u"linkPreview"_s, message.linkPreview->toJson());
    }
    if (message.suppressLinkPreview) {
        body.insert(u"suppressLinkPreview"_s, true);
    }
    return body;
}

QJsonObject editBody(const QString &content, bool suppressLinkPreview)
{
    QJsonObject body{{u"content"_s, content}};
    if (suppressLinkPreview) {
        body.insert(u"suppressLinkPreview"_s, true);
    }
    return body;
}

QJsonObject reportBody(const QString &reason)
{
    // Blank reasons become null: "  " gives {"reason": null}, " spam " gives {"reason": "spam"}.
    const QString trimmed = reason.trimmed();
    return QJsonObject{{u"reason"_s, trimmed.isEmpty() ? QJsonValue() : QJsonValue(trimmed)}};
}

QUrlQuery pageQuery(const std::optional<QString> &before, int limit)
{
    QUrlQuery query;
    if (before) {
        addQueryItem(query, u"before"_s, *before);
    }
    addQueryItem(query, u"limit"_s, QString::number(limit));
    return query;
}

QUrlQuery contextQuery()
{
    QUrlQuery query;
    // Asks for up to 25 messages on both sides.
    addQueryItem(query, u"before"_s, u"25"_s);
    addQueryItem(query, u"after"_s, u"25"_s);
    return query;
}

} // namespace corvane::api
