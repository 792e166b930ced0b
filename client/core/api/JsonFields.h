#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace corvane::api {

// Strict reader of one JSON object of an answer. Each accessor checks the member's type; the
// first mismatch is remembered as the problem and later reads keep returning defaults, so a
// parser reads all fields and then asks ok() once.
class JsonFields
{
public:
    JsonFields(const QJsonValue &value, QString what);

    bool ok() const { return m_problem.isEmpty(); }
    const QString &problem() const { return m_problem; }
    const QJsonObject &object() const { return m_object; }
    bool has(const QString &key) const;

    // A string that must be present.
    QString requiredString(const QString &key);
    // A string, or none when absent or null.
    std::optional<QString> optionalString(const QString &key);
    // A string, empty when absent or null.
    QString string(const QString &key);
    bool boolean(const QString &key, bool fallback);
    bool requiredBoolean(const QString &key);
    double number(const QString &key, double fallback);
    std::optional<double> optionalNumber(const QString &key);
    // A whole number (counts, sizes); a fraction or a value beyond 2^53 is a problem.
    qint64 integer(const QString &key, qint64 fallback);
    std::optional<qint64> optionalInteger(const QString &key);
    QJsonObject objectMember(const QString &key);
    QJsonArray requiredArray(const QString &key);
    QJsonArray array(const QString &key);

    void fail(const QString &problem);

private:
    // The member when it has the wanted type; none (and a problem when present with another
    // type) otherwise. Null counts as absent.
    std::optional<QJsonValue> member(const QString &key, QJsonValue::Type type, bool required);

    QJsonObject m_object;
    QString m_what;
    QString m_problem;
};

} // namespace corvane::api
