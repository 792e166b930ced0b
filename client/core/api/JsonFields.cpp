/*
 * Reads typed members out of one JSON object and keeps the first problem found. The constructor
 * stores the object or records that the value was none; after that the accessors go through
 * member, which checks presence and type in one place. Once a problem is set, member returns
 * nothing, so accessors give empty values or fallbacks, and these mean something only after ok()
 * has been asked.
 */
#include "JsonFields.h"

#include <cmath>

namespace corvane::api {

namespace {

// Names for the problem texts. Undefined is what QJsonObject::value returns for a missing key,
// hence "nothing".
QString typeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("list");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace

// For a value that is no object, m_object stays empty and the problem is set at once. An array
// read as "page" reports "page is list, expected an object".
JsonFields::JsonFields(const QJsonValue &value, QString what)
    : m_what(std::move(what))
{
    if (value.isObject()) {
        m_object = value.toObject();
    } else {
        m_problem = m_what + QStringLiteral(" is ") + typeName(value.type()) +
                    QStringLiteral(", expected an object");
    }
}

// A pure query: it records no problem and does not look at the type, so a member of the wrong type
// still counts as present.
bool JsonFields::has(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    return !value.isUndefined() && !value.isNull();
}

void JsonFields::fail(const QString &problem)
{
    // Keeps the first problem, as later ones may just follow from it. The prefix also keeps the
    // text non-empty, which matters because ok() tests for emptiness.
    if (m_problem.isEmpty()) {
        m_problem = m_what + QStringLiteral(": ") + problem;
    }
}

std::optional<QJsonValue> JsonFields::member(const QString &key, QJsonValue::Type type,
                                             bool required)
{
    if (!ok()) {
        return std::nullopt;
    }
    const QJsonValue value = m_object.value(key);
    // Absent and null are treated alike, and are a problem only for a required member. A present
    // member of another type is a problem in both cases, such as "`count` is string, expected
    // number".
    if (value.isUndefined() || value.isNull()) {
        if (required) {
            fail(QStringLiteral("missing `") + key + QStringLiteral("`"));
        }
        return std::nullopt;
    }
    if (value.type() != type) {
        fail(QStringLiteral("`") + key + QStringLiteral("` is ") + typeName(value.type()) +
             QStringLiteral(", expected ") + typeName(type));
        return std::nullopt;
    }
    return value;
}

// Required means present, not filled: "" passes. A failure also returns an empty string, so only
// ok() tells them apart.
QString JsonFields::requiredString(const QString &key)
{
    return member(key, QJsonValue::String, true).value_or(QJsonValue()).toString();
}

std::optional<QString> JsonFields::optionalString(const QString &key)
{
    if (auto value = member(key, QJsonValue::String, false)) {
        return value->toString();
    }
    return std::nullopt;
}

QString JsonFields::string(const QString &key)
{
    return optionalString(key).value_or(QString());
}

bool JsonFields::boolean(const QString &key, bool fallback)
{
    if (auto value = member(key, QJsonValue::Bool, false)) {
        return value->toBool();
    }
    return fallback;
}

bool JsonFields::requiredBoolean(const QString &key)
{
    return member(key, QJsonValue::Bool, true).value_or(QJsonValue(false)).toBool();
}

double JsonFields::number(const QString &key, double fallback)
{
    return optionalNumber(key).value_or(fallback);
}

std::optional<double> JsonFields::optionalNumber(const QString &key)
{
    if (auto value = member(key, QJsonValue::Double, false)) {
        return value->toDouble();
    }
    return std::nullopt;
}

// The fallback is also returned after a problem: reading 2.5 with fallback 7 gives 7 while ok()
// turns false.
qint64 JsonFields::integer(const QString &key, qint64 fallback)
{
    return optionalInteger(key).value_or(fallback);
}

std::optional<qint64> JsonFields::optionalInteger(const QString &key)
{
    std::optional<double> value = optionalNumber(key);
    if (!value) {
        return std::nullopt;
    }
    constexpr double limit = 9007199254740992.0; // 2^53: every whole double below is exact
    // The comparison is negated so that NaN, which compares false with everything, is rejected
    // too. The range check also keeps the cast below defined; 2^53 itself passes, and 2.5 fails
    // because it truncates to 2.
    if (!(std::abs(*value) <= limit) || std::trunc(*value) != *value) {
        fail(QStringLiteral("`") + key + QStringLiteral("` is not a whole number"));
        return std::nullopt;
    }
    return static_cast<qint64>(*value);
}

// An absent member and an empty object look the same to the caller; has() tells them apart.
QJsonObject JsonFields::objectMember(const QString &key)
{
    return member(key, QJsonValue::Object, false).value_or(QJsonValue()).toObject();
}

QJsonArray JsonFields::requiredArray(const QString &key)
{
    return member(key, QJsonValue::Array, true).value_or(QJsonValue()).toArray();
}

QJsonArray JsonFields::array(const QString &key)
{
    return member(key, QJsonValue::Array, false).value_or(QJsonValue()).toArray();
}

} // namespace corvane::api
