#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace corvane::api {

// The localisation lookup: key plus named parameters to the finished text.
using Translate = std::function<QString(const QString &key, const QVariantMap &params)>;

// Channel id to a positive count of unseen mentions. Accepts the shapes the service has used
// (a list of {channelId, count}, an object wrapping `channelTagCounts`, a plain map); anything
// else is an empty map.
QMap<QString, int> normalizeChannelTagCounts(const QJsonValue &answer);

// The elements of a notification list answer (a list, or an object holding `notifications`);
// anything else is an empty list.
QJsonArray notificationElements(const QJsonValue &answer);

// Pinned messages: a list as is, an object's `messages` or else `items`, otherwise empty.
QJsonArray normalizePinnedMessages(const QJsonValue &answer);

// The excerpt shown for a message without one from the service: trimmed content cut to `limit`
// characters (with "..."), or an attachment count / "no content" text when it is empty.
QString messageExcerpt(const QString &content, qsizetype attachmentCount, qsizetype limit,
                       const Translate &translate);

struct SearchResultJson
{
    QJsonObject message;
    QString excerpt;
};

struct SearchResultsJson
{
    QList<SearchResultJson> results;
    std::optional<QString> nextCursor;
};

// Search answers in any of the service's shapes; elements whose message has no text `id` are
// dropped and missing excerpts are built from the message (limit 180).
SearchResultsJson normalizeSearchResultsJson(const QJsonValue &answer, const Translate &translate);

} // namespace corvane::api
