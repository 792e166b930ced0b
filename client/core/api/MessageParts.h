#pragma once

#include "records/MessageRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace corvane::api {

// The emoji of a reaction: exactly one of a custom emoji id or the emoji text.
class ReactionEmoji
{
public:
    static ReactionEmoji unicode(const QString &emoji) { return {false, emoji}; }
    static ReactionEmoji custom(const QString &customEmojiId) { return {true, customEmojiId}; }

    // The one-key object sent as body of add and remove, and as query of the details.
    QJsonObject toJson() const;
    QUrlQuery toQuery() const;

private:
    ReactionEmoji(bool custom, QString value)
        : m_custom(custom)
        , m_value(std::move(value))
    {}
    QString key() const;

    bool m_custom;
    QString m_value;
};

struct OutgoingAttachment
{
    QString objectKey = {};
    QString fileName = {};
};

// A new message as the composers send it.
struct OutgoingMessage
{
    QString content = {};
    std::optional<QString> replyToMessageId = {}; // channels only
    QList<OutgoingAttachment> attachments = {};   // channels only
    std::optional<LinkPreview> linkPreview = {};  // sent only when attached
    bool suppressLinkPreview = false;             // sent only when true
};

// Shared body rules: optional members are left out unless set.
QJsonObject messageBody(const OutgoingMessage &message, bool channel);
QJsonObject editBody(const QString &content, bool suppressLinkPreview);
QJsonObject reportBody(const QString &reason);
QUrlQuery pageQuery(const std::optional<QString> &before, int limit);
QUrlQuery contextQuery();

} // namespace corvane::api
