/*
 * Turns service answers of varying shape into one fixed shape for the rest of the client. The
 * functions test the JSON type before they read a value, and an answer they don't recognise gives
 * an empty result rather than an error, so callers cannot tell it from a truly empty list. Where
 * several keys could hold the data, the order of the tests decides which one wins. Counts share
 * one conversion, positiveCount, which leaves out channels with nothing to show.
 */
#include "api/Normalizers.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::api {

namespace {

// For example 0.2 gives 1, 3.0 gives 3, 3e9 gives 2147483647, and 0, -1 or the text "3" give
// nothing. The limit is applied while the value is still a double, because casting an out-of-range
// double to int is undefined.
std::optional<int> positiveCount(const QJsonValue &value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double count = value.toDouble();
    // Anything above zero shows a badge, so a fraction rounds up; NaN is no count, and a
    // huge value saturates rather than overflowing.
    if (!(count > 0.0)) {
        return std::nullopt;
    }
    return static_cast<int>(std::min(std::ceil(count), double(std::numeric_limits<int>::max())));
}

QMap<QString, int> tagCountsFromList(const QJsonArray &list)
{
    QMap<QString, int> counts;
    for (const QJsonValue &element : list) {
        const QJsonObject entry = element.toObject();
        const QJsonValue channelId = entry.value(QStringLiteral("channelId"));
        const QJsonValue count = entry.value(QStringLiteral("count"));
        // An entry without a text id or a numeric count is skipped and leaves an earlier count of
        // that channel alone.
        if (!channelId.isString() || !count.isDouble()) {
            continue;
        }
        if (std::optional<int> positive = positiveCount(count)) {
            counts.insert(channelId.toString(), *positive);
        } else {
            // The last valid entry of a channel wins, also when it says zero: counts of 3 and then
            // 0 for one id leave no entry at all.
            counts.remove(channelId.toString());
        }
    }
    return counts;
}

std::optional<QString> textMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isString()) {
        return value.toString();
    }
    return std::nullopt;
}

} // namespace

QMap<QString, int> normalizeChannelTagCounts(const QJsonValue &answer)
{
    // The wrapper may nest (an object holding an object holding the counts); a bounded depth
    // keeps hostile input from recursing without end.
    QJsonValue current = answer;
    // A pass either removes one wrapper or returns. Counts inside seven wrappers are still read on
    // the eighth pass; with eight wrappers the passes run out and the result is empty.
    for (int depth = 0; depth < 8; ++depth) {
        if (current.isArray()) {
            return tagCountsFromList(current.toArray());
        }
        if (!current.isObject()) {
            return {};
        }
        const QJsonObject object = current.toObject();
        // The wrapper key takes precedence, so other members beside it are not read as channel
        // counts.
        if (object.contains(QStringLiteral("channelTagCounts"))) {
            current = object.value(QStringLiteral("channelTagCounts"));
            continue;
        }
        QMap<QString, int> counts;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (std::optional<int> positive = positiveCount(it.value())) {
                counts.insert(it.key(), *positive);
            }
        }
        return counts;
    }
    return {};
}

QJsonArray notificationElements(const QJsonValue &answer)
{
    if (answer.isArray()) {
        return answer.toArray();
    }
    // toObject() gives an empty object for text, numbers or null, so those end in the empty array
    // below.
    const QJsonValue wrapped = answer.toObject().value(QStringLiteral("notifications"));
    return wrapped.isArray() ? wrapped.toArray() : QJsonArray();
}

QJsonArray normalizePinnedMessages(const QJsonValue &answer)
{
    if (answer.isArray()) {
        return answer.toArray();
    }
    const QJsonObject object = answer.toObject();
    // A `messages` member that is not an array does not stop the search; `items` is tried next.
    for (const QString &key : {QStringLiteral("messages"), QStringLiteral("items")}) {
        const QJsonValue list = object.value(key);
        if (list.isArray()) {
            return list.toArray();
        }
    }
    return {};
}

SearchResultsJson normalizeSearchResultsJson(const QJsonValue &answer)
{
    SearchResultsJson page;
    QJsonArray elements;
    const QJsonObject object = answer.toObject();
    // A `messages` array settles the shape first: `results` beside it is ignored, and the cursor
    // comes from `beforeMessageId` even when `nextCursor` is there too.
    if (answer.isObject() && object.value(QStringLiteral("messages")).isArray()) {
        elements = object.value(QStringLiteral("messages")).toArray();
        page.nextCursor = textMember(object, QStringLiteral("beforeMessageId"));
    } else if (answer.isArray()) {
        elements = answer.toArray();
    } else if (answer.isObject()) {
        for (const QString &key :
             {QStringLiteral("results"), QStringLiteral("messages"), QStringLiteral("items")}) {
            if (object.value(key).isArray()) {
                elements = object.value(key).toArray();
                break;
            }
        }
        // The first text value wins, and empty text counts as one.
        for (const QString &key : {QStringLiteral("nextCursor"), QStringLiteral("beforeMessageId"),
                                   QStringLiteral("cursor")}) {
            if (std::optional<QString> cursor = textMember(object, key)) {
                page.nextCursor = cursor;
                break;
            }
        }
    } else {
        return page;
    }

    for (const QJsonValue &element : elements) {
        const QJsonObject entry = element.toObject();
        const QJsonValue nested = entry.value(QStringLiteral("message"));
        // A hit may wrap its message or be the message itself. A `message` of another type, such
        // as a number, becomes an empty object and is dropped by the id test below.
        const QJsonObject message =
            (nested.isUndefined() || nested.isNull()) ? entry : nested.toObject();
        if (!message.value(QStringLiteral("id")).isString()) {
            continue;
        }
        SearchResultJson result;
        result.message = message;
        const QJsonValue excerpt = entry.value(QStringLiteral("excerpt"));
        // Trimming serves the test alone; the excerpt keeps its own spaces.
        if (excerpt.isString() && !excerpt.toString().trimmed().isEmpty()) {
            result.excerpt = excerpt.toString();
        }
        page.results.append(std::move(result));
    }
    return page;
}

} // namespace corvane::api
