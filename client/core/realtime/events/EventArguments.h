#pragma once

#include "records/JsonReader.h"

#include <QJsonArray>

namespace corvane::realtime {

// The reader of an event's payload (its first argument), named after the event so that a
// problem says which event it was.
json::ObjectReader payloadOf(const char *event, const QJsonArray &arguments);

// True when every field read so far was there and well formed; otherwise the event is logged
// as skipped (with the event and the field) and the handler acts on none of it.
bool usable(const json::ObjectReader &payload);

void logSkipped(const char *event, const QString &problem);

// A record the whole payload is (a message, a notification); none, logged, when malformed.
template<class T>
std::optional<T> recordOf(const char *event, const QJsonArray &arguments)
{
    QString problem;
    std::optional<T> record =
        T::fromJson(arguments.isEmpty() ? QJsonValue() : arguments.first(), &problem);
    if (!record)
        logSkipped(event, problem);
    return record;
}

} // namespace corvane::realtime
