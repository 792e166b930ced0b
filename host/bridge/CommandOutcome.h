#pragma once

#include <QJsonValue>
#include <QString>

namespace corvane::host {

// The answer of one bridge command: a JSON value, or one complete sentence that says what went
// wrong. Commands never report error codes.
struct CommandOutcome
{
    QJsonValue value;
    QString error;

    bool ok() const { return error.isEmpty(); }

    static CommandOutcome success(QJsonValue value = QJsonValue::Null)
    {
        return {std::move(value), {}};
    }
    static CommandOutcome failure(QString sentence)
    {
        return {QJsonValue::Null, std::move(sentence)};
    }
};

} // namespace corvane::host
