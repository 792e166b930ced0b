#pragma once

#include "api/ApiCall.h"
#include "records/JsonReader.h"

namespace corvane::api {

// Parsers of the shared domain records; they are strict (required fields, types), so a record
// that reaches a caller is always complete.
template<typename T>
Parser<T> record()
{
    return [](const QJsonValue &value, QString &problem) {
        return T::fromJson(value, &problem);
    };
}

template<typename T>
Parser<QList<T>> records()
{
    return [](const QJsonValue &value, QString &problem) {
        return json::parseList<T>(value, &problem);
    };
}

} // namespace corvane::api
