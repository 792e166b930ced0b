#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::json {

// Reads the fields of one JSON object (a record, an answer, an event's payload). The first
// problem found (missing required field, wrong type, malformed nested record) is kept with its
// path and turns ok() false; later reads then return defaults, so a parser can read every field
// in a row and check ok() once at the end. An optional field that is absent or null takes its
// default; one that is present with the wrong type is a malformed record, not a default.
class ObjectReader
{
public:
    ObjectReader(const QJsonValue &value, const char *recordName);
    ObjectReader(const QJsonValue &value, QString recordName);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QJsonObject &object() const { return m_object; }
    bool has(const char *key) const;

    // Ids: an empty id is no id, so "" is as wrong as a number. A required id must be there;
    // an optional one (a reference to another record) may be absent or null.
    QString id(const char *key);
    std::optional<QString> nullableId(const char *key);

    QString requiredText(const char *key);
    QString text(const char *key, const QString &fallback = {});
    std::optional<QString> nullableText(const char *key);
    bool boolean(const char *key, bool fallback);
    bool requiredBoolean(const char *key);
    // Whole numbers only: a fraction is a malformed count, not a rounded one.
    int integer(const char *key, int fallback = 0);
    qint64 integer64(const char *key, qint64 fallback = 0);
    std::optional<int> nullableInteger(const char *key);
    std::optional<qint64> nullableInteger64(const char *key);
    QStringList textList(const char *key);
    QJsonObject jsonObject(const char *key);
    QJsonArray array(const char *key);
    QJsonArray requiredArray(const char *key);

    // Records a problem found outside the accessors (a nested value, a rule between fields),
    // unless an earlier one is already kept.
    void fail(const QString &path, const QString &problem);

    template<class T>
    QList<T> list(const char *key)
    {
        QList<T> result;
        const QJsonValue value = field(key);
        if (!ok() || value.isUndefined() || value.isNull())
            return result;
        return listOf<T>(key, value);
    }

    template<class T>
    QList<T> requiredList(const char *key)
    {
        const QJsonValue value = field(key);
        if (ok() && (value.isUndefined() || value.isNull())) {
            failField(key, "missing");
            return {};
        }
        return ok() ? listOf<T>(key, value) : QList<T>();
    }

    template<class T>
    std::optional<T> nullableObject(const char *key)
    {
        const QJsonValue value = field(key);
        if (!ok() || value.isUndefined() || value.isNull())
            return std::nullopt;
        QString nested;
        std::optional<T> item = T::fromJson(value, &nested);
        if (!item)
            fail(QString::fromLatin1(key), nested);
        return item;
    }

    template<class T>
    T requiredObject(const char *key)
    {
        if (ok() && !has(key)) {
            failField(key, "missing");
            return T{};
        }
        std::optional<T> item = nullableObject<T>(key);
        if (ok() && !item)
            failField(key, "missing");
        return item.value_or(T{});
    }

    // Hands the outcome to a record parser: the record when every read succeeded.
    template<class T>
    std::optional<T> finish(T &&record, QString *error) const
    {
        if (ok())
            return std::optional<T>(std::move(record));
        if (error)
            *error = m_error;
        return std::nullopt;
    }

private:
    QJsonValue field(const char *key) const;
    void failField(const char *key, const char *what);
    std::optional<double> wholeNumber(const char *key, double min, double max);

    template<class T>
    QList<T> listOf(const char *key, const QJsonValue &value)
    {
        QList<T> result;
        if (!value.isArray()) {
            failField(key, "expected a list");
            return result;
        }
        const QJsonArray array = value.toArray();
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            QString nested;
            std::optional<T> item = T::fromJson(array.at(i), &nested);
            if (!item) {
                fail(QString::fromLatin1(key) + u'[' + QString::number(i) + u']', nested);
                return {};
            }
            result.append(std::move(*item));
        }
        return result;
    }

    QJsonObject m_object;
    QString m_recordName;
    QString m_error;
};

// Parses a JSON list of records. A malformed element fails the whole list: an answer with a
// broken element is a broken answer, and a silently shortened list would look complete.
template<class T>
std::optional<QList<T>> parseList(const QJsonValue &value, QString *error = nullptr)
{
    if (!value.isArray()) {
        if (error)
            *error = QStringLiteral("expected a list");
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QList<T> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString nested;
        std::optional<T> item = T::fromJson(array.at(i), &nested);
        if (!item) {
            if (error)
                *error = u'[' + QString::number(i) + QStringLiteral("]: ") + nested;
            return std::nullopt;
        }
        result.append(std::move(*item));
    }
    return result;
}

// Writing helpers: "none" goes out as null, as the service expects.
inline QJsonValue nullable(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue nullable(const std::optional<int> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Any optional-like holder of a record (std::optional, SharedOptional).
template<class Optional>
QJsonValue nullableRecord(const Optional &value)
{
    return value ? QJsonValue(value->toJson()) : QJsonValue(QJsonValue::Null);
}

template<class T>
QJsonArray toArray(const QList<T> &items)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(item.toJson());
    return array;
}

inline QJsonArray toArray(const QStringList &items)
{
    return QJsonArray::fromStringList(items);
}

} // namespace corvane::json
