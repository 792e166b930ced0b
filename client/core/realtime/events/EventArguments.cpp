/*
 * Takes an event's first argument as its payload and logs events that are skipped. An empty
 * argument list is read as JSON null, so the reader deals with it instead of an invalid access.
 */
#include "realtime/events/EventArguments.h"

#include "realtime/events/EventsLog.h"

namespace corvane::realtime {

json::ObjectReader payloadOf(const char *event, const QJsonArray &arguments)
{
    return json::ObjectReader(arguments.isEmpty() ? QJsonValue() : arguments.first(), event);
}

bool usable(const json::ObjectReader &payload)
{
    if (!payload.ok())
        qCWarning(lcEvents).noquote() << "skipped event:" << payload.error();
    return payload.ok();
}

void logSkipped(const char *event, const QString &problem)
{
    qCWarning(lcEvents).noquote() << "skipped" << event << "event:" << problem;
}

} // namespace corvane::realtime
