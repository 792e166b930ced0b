#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace corvane::api {

// Channel id to a positive count of unseen mentions. Accepts the shapes the service has used
// (a list of {channelId, count}, an object wrapping `channelTagCounts`, a plain map); anything
// else is an empty map.
QMap<QString, int> normalizeChannelTagCounts(const QJsonValue &answer);

// The elements of a notification list answer (a list, or an object holding `notifications`);
// anything else is an empty list.
QJsonArray notificationElements(const QJsonValue &answer);

// Pinned messages: a list as is, an object's `messages` or else `items`, otherwise empty.
QJsonArray normalizePinnedMessages(const QJsonValue &answer);

struct SearchResultJson
{
    QJsonObject message;
    // The service's excerpt when it sent one that is not blank; the view that shows the result
    // builds its own from the message otherwise.
    std::optional<QString> excerpt;
};

struct SearchResultsJson
{
    QList<SearchResultJson> results;
    std::optional<QString> nextCursor;
};

// Search answers in any of the service's shapes; elements whose message has no text `id` are
// dropped.
SearchResultsJson normalizeSearchResultsJson(const QJsonValue &answer);

} // namespace corvane::api
