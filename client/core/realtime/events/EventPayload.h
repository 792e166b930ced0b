#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::realtime {

// Reads the fields of one event's payload. A missing or mistyped required field marks the
// payload unusable; the handler then skips the event (logged once, with the event's name and
// the field) instead of acting on half a payload.
class EventPayload
{
public:
    EventPayload(QString event, const QJsonArray &arguments);

    bool usable() const { return m_usable; }
    const QJsonObject &object() const { return m_object; }

    QString text(const QString &key);               // required non-empty text
    bool flag(const QString &key);                  // required boolean
    QString optionalText(const QString &key) const; // empty when absent or not text
    // Absent: none. Null or not text: a given "none". Text: the text.
    std::optional<std::optional<QString>> nullableText(const QString &key) const;

    // Logs and answers false when a required field was missing.
    bool complete() const;

private:
    void missing(const QString &key);

    QString m_event;
    QJsonObject m_object;
    bool m_usable = true;
    QString m_missing;
};

} // namespace corvane::realtime
