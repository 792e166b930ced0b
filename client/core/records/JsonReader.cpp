#include "JsonReader.h"

namespace corvane::json {

ObjectReader::ObjectReader(const QJsonValue &value, const char *recordName)
    : m_recordName(QString::fromLatin1(recordName))
{
    if (!value.isObject())
        m_error = m_recordName + QStringLiteral(": expected an object");
    else
        m_object = value.toObject();
}

bool ObjectReader::has(const char *key) const
{
    return m_object.contains(QLatin1String(key));
}

QJsonValue ObjectReader::field(const char *key) const
{
    return m_object.value(QLatin1String(key));
}

void ObjectReader::fail(const char *key, const char *what)
{
    if (ok())
        m_error =
            m_recordName + u'.' + QLatin1String(key) + QStringLiteral(": ") + QLatin1String(what);
}

void ObjectReader::failNested(const QString &path, const QString &nested)
{
    if (ok())
        m_error = m_recordName + u'.' + path + QStringLiteral(": ") + nested;
}

QString ObjectReader::requiredText(const char *key)
{
    const QJsonValue value = field(key);
    if (!ok())
        return {};
    if (value.isUndefined() || value.isNull()) {
        fail(key, "missing");
        return {};
    }
    if (!value.isString()) {
        fail(key, "expected text");
        return {};
    }
    return value.toString();
}

QString ObjectReader::text(const char *key, const QString &fallback)
{
    return nullableText(key).value_or(fallback);
}

std::optional<QString> ObjectReader::nullableText(const char *key)
{
    const QJsonValue value = field(key);
    if (!ok() || value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        fail(key, "expected text");
        return std::nullopt;
    }
    return value.toString();
}

bool ObjectReader::boolean(const char *key, bool fallback)
{
    const QJsonValue value = field(key);
    if (!ok() || value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool()) {
        fail(key, "expected a boolean");
        return fallback;
    }
    return value.toBool();
}

qint64 ObjectReader::integer64(const char *key, qint64 fallback)
{
    const QJsonValue value = field(key);
    if (!ok() || value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble()) {
        fail(key, "expected a number");
        return fallback;
    }
    return value.toInteger(fallback);
}

int ObjectReader::integer(const char *key, int fallback)
{
    return nullableInteger(key).value_or(fallback);
}

std::optional<int> ObjectReader::nullableInteger(const char *key)
{
    const QJsonValue value = field(key);
    if (!ok() || value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble()) {
        fail(key, "expected a number");
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!(number >= -2147483648.0 && number <= 2147483647.0)) {
        fail(key, "number out of range");
        return std::nullopt;
    }
    return static_cast<int>(number);
}

QStringList ObjectReader::textList(const char *key)
{
    const QJsonValue value = field(key);
    if (!ok() || value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray()) {
        fail(key, "expected a list");
        return {};
    }
    QStringList result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (!item.isString()) {
            fail(key, "expected a list of text");
            return {};
        }
        result.append(item.toString());
    }
    return result;
}

QJsonObject ObjectReader::jsonObject(const char *key)
{
    const QJsonValue value = field(key);
    if (!ok() || value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject()) {
        fail(key, "expected an object");
        return {};
    }
    return value.toObject();
}

} // namespace corvane::json
