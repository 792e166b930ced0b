/*
 * Implements the field accessors that record parsers call one after another on a single JSON
 * object. They share one error text: while it is empty the reader is ok, and the first failure
 * fills it and makes later reads return defaults. Most accessors build on a few basic ones, such
 * as nullableText, array and wholeNumber, which treat absent and null alike and report a wrong
 * type.
 */
#include "records/JsonReader.h"

#include <cmath>

namespace corvane::json {

ObjectReader::ObjectReader(const QJsonValue &value, const char *recordName)
    : ObjectReader(value, QString::fromLatin1(recordName))
{}

ObjectReader::ObjectReader(const QJsonValue &value, QString recordName)
    : m_recordName(std::move(recordName))
{
    // For anything but an object, m_object stays empty and the error is set at once, so the
    // accessors return defaults and finish() gives no record.
    if (!value.isObject())
        m_error = m_recordName + QStringLiteral(": expected an object");
    else
        m_object = value.toObject();
}

// A key that holds null counts as present here, unlike in the accessors.
bool ObjectReader::has(const char *key) const
{
    return m_object.contains(QLatin1String(key));
}

QJsonValue ObjectReader::field(const char *key) const
{
    return m_object.value(QLatin1String(key));
}

void ObjectReader::failField(const char *key, const char *what)
{
    fail(QString::fromLatin1(key), QString::fromLatin1(what));
}

void ObjectReader::fail(const QString &path, const QString &problem)
{
    // Keeps only the first problem, since later ones may merely follow from it. The text has the
    // form "Message.id: missing".
    if (ok())
        m_error = m_recordName + u'.' + path + QStringLiteral(": ") + problem;
}

QString ObjectReader::id(const char *key)
{
    const QString value = requiredText(key);
    // requiredText has already reported an absent or mistyped id, so this only catches one that is
    // present as "".
    if (ok() && value.isEmpty())
        failField(key, "empty id");
    return value;
}

std::optional<QString> ObjectReader::nullableId(const char *key)
{
    std::optional<QString> value = nullableText(key);
    if (value && value->isEmpty()) {
        failField(key, "empty id");
        return std::nullopt;
    }
    return value;
}

QString ObjectReader::requiredText(const char *key)
{
    const QJsonValue value = field(key);
    if (!ok())
        return {};
    if (value.isUndefined() || value.isNull()) {
        failField(key, "missing");
        return {};
    }
    if (!value.isString()) {
        failField(key, "expected text");
        return {};
    }
    return value.toString();
}

QString ObjectReader::text(const char *key, const QString &fallback)
{
    // The fallback is also what a failed read returns, so the value means something only while
    // ok() holds.
    return nullableText(key).value_or(fallback);
}

std::optional<QString> ObjectReader::nullableText(const char *key)
{
    const QJsonValue value = field(key);
    if (!ok() || value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        failField(key, "expected text");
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
        failField(key, "expected a boolean");
        return fallback;
    }
    return value.toBool();
}

bool ObjectReader::requiredBoolean(const char *key)
{
    const QJsonValue value = field(key);
    // Only the absent and null cases are handled here; boolean() deals with a wrong type and with
    // an earlier failure.
    if (ok() && (value.isUndefined() || value.isNull())) {
        failField(key, "missing");
        return false;
    }
    return boolean(key, false);
}

std::optional<double> ObjectReader::wholeNumber(const char *key, double min, double max)
{
    const QJsonValue value = field(key);
    if (!ok() || value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble()) {
        failField(key, "expected a number");
        return std::nullopt;
    }
    const double number = value.toDouble();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too.
    if (!(number >= min && number <= max)) {
        failField(key, "number out of range");
        return std::nullopt;
    }
    // 3.0 passes and 2.5 is refused; nothing is rounded.
    if (std::trunc(number) != number) {
        failField(key, "expected a whole number");
        return std::nullopt;
    }
    return number;
}

int ObjectReader::integer(const char *key, int fallback)
{
    return nullableInteger(key).value_or(fallback);
}

qint64 ObjectReader::integer64(const char *key, qint64 fallback)
{
    return nullableInteger64(key).value_or(fallback);
}

std::optional<int> ObjectReader::nullableInteger(const char *key)
{
    // The bounds are exactly those of a 32-bit int, so the cast below cannot overflow: 2147483647
    // is accepted, while 2147483648 is reported as out of range.
    const std::optional<double> number = wholeNumber(key, -2147483648.0, 2147483647.0);
    return number ? std::optional<int>(static_cast<int>(*number)) : std::nullopt;
}

std::optional<qint64> ObjectReader::nullableInteger64(const char *key)
{
    // 2^53: beyond it a double no longer holds every whole number exactly.
    constexpr double limit = 9007199254740992.0;
    const std::optional<double> number = wholeNumber(key, -limit, limit);
    return number ? std::optional<qint64>(static_cast<qint64>(*number)) : std::nullopt;
}

QStringList ObjectReader::textList(const char *key)
{
    // The local variable hides the method of the same name, even in its own initializer, hence
    // this->.
    const QJsonArray array = this->array(key);
    QStringList result;
    result.reserve(array.size());
    for (const QJsonValue &item : array) {
        // One item that is not text, null included, fails the field and discards the items read so
        // far.
        if (!item.isString()) {
            failField(key, "expected a list of text");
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
        failField(key, "expected an object");
        return {};
    }
    return value.toObject();
}

QJsonArray ObjectReader::array(const char *key)
{
    const QJsonValue value = field(key);
    if (!ok() || value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray()) {
        failField(key, "expected a list");
        return {};
    }
    return value.toArray();
}

QJsonArray ObjectReader::requiredArray(const char *key)
{
    const QJsonValue value = field(key);
    if (ok() && (value.isUndefined() || value.isNull())) {
        failField(key, "missing");
        return {};
    }
    return array(key);
}

} // namespace corvane::json
