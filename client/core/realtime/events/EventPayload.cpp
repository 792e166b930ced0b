/*
 * Reads a hub event's first argument as a JSON object and hands out its fields one at a time. The
 * required readers answer an empty text or false for a bad field and note the failure, so a
 * handler can read everything first and ask complete() once before it acts.
 */
#include "EventPayload.h"

#include "EventsLog.h"

namespace corvane::realtime {

EventPayload::EventPayload(QString event, const QJsonArray &arguments)
    : m_event(std::move(event))
{
    const QJsonValue first = arguments.isEmpty() ? QJsonValue() : arguments.first();
    if (first.isObject())
        m_object = first.toObject();
    else
        missing(QStringLiteral("(payload object)"));
}

QString EventPayload::text(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    if (!value.isString() || value.toString().isEmpty()) {
        missing(key);
        return {};
    }
    return value.toString();
}

bool EventPayload::flag(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    if (!value.isBool()) {
        missing(key);
        return false;
    }
    return value.toBool();
}

QString EventPayload::optionalText(const QString &key) const
{
    return m_object.value(key).toString();
}

std::optional<std::optional<QString>> EventPayload::nullableText(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    // An absent key gives Undefined, which differs from null: {} answers none, while {"a": null}
    // and {"a": ""} both answer a given "none".
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString() || value.toString().isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(value.toString());
}

bool EventPayload::complete() const
{
    if (!m_usable)
        qCWarning(lcEvents).noquote()
            << "skipped" << m_event << "event: payload lacks" << m_missing;
    return m_usable;
}

void EventPayload::missing(const QString &key)
{
    // Keeps the first failure: without a payload object the later fields fail too, but the log
    // still names the object.
    if (m_usable)
        m_missing = key;
    m_usable = false;
}

} // namespace corvane::realtime
