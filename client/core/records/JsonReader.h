#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::json {

// Reads the fields of one JSON object into a record. The first problem found (missing
// required field, wrong type, malformed nested record) is kept with its path and turns ok()
// false; later reads then return defaults, so a record parser can read every field in a row
// and check ok() once at the end. An optional field that is absent or null takes its
// default; one that is present with the wrong type is a malformed record, not a default.
class ObjectReader
{
public:
    ObjectReader(const QJsonValue &value, const char *recordName);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QJsonObject &object() const { return m_object; }
    bool has(const char *key) const;

    QString requiredText(const char *key);
    QString text(const char *key, const QString &fallback = {});
    std::optional<QString> nullableText(const char *key);
    bool boolean(const char *key, bool fallback);
    int integer(const char *key, int fallback = 0);
    qint64 integer64(const char *key, qint64 fallback = 0);
    std::optional<int> nullableInteger(const char *key);
    QStringList textList(const char *key);
    QJsonObject jsonObject(const char *key);

    template<class T>
    QList<T> list(const char *key)
    {
        QList<T> result;
        const QJsonValue value = field(key);
        if (!ok() || value.isUndefined() || value.isNull())
            return result;
        if (!value.isArray()) {
            fail(key, "expected a list");
            return result;
        }
        const QJsonArray array = value.toArray();
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            QString nested;
            std::optional<T> item = T::fromJson(array.at(i), &nested);
            if (!item) {
                failNested(QString::fromLatin1(key) + u'[' + QString::number(i) + u']', nested);
                return {};
            }
            result.append(std::move(*item));
        }
        return result;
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
            failNested(QString::fromLatin1(key), nested);
        return item;
    }

    template<class T>
    T requiredObject(const char *key)
    {
        if (ok() && !has(key)) {
            fail(key, "missing");
            return T{};
        }
        std::optional<T> item = nullableObject<T>(key);
        if (ok() && !item)
            fail(key, "missing");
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
    void fail(const char *key, const char *what);
    void failNested(const QString &path, const QString &nested);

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

template<class T>
QJsonValue nullableRecord(const std::optional<T> &value)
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
