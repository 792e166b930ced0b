/*
 * Converts a session between its JSON form and the struct, refusing incomplete answers on the way
 * in.
 */
#include "session/SessionAnswer.h"

namespace corvane {

std::optional<SessionAnswer> SessionAnswer::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue access = object.value(QLatin1String("accessToken"));
    const QJsonValue refresh = object.value(QLatin1String("refreshToken"));
    const QJsonValue user = object.value(QLatin1String("user"));
    if (!access.isString() || !refresh.isString() || !user.isObject())
        return std::nullopt;
    // Trimming serves the test only: a token of two spaces is refused, while one with spaces
    // around its text is kept as received.
    if (access.toString().trimmed().isEmpty() || refresh.toString().trimmed().isEmpty())
        return std::nullopt;
    return SessionAnswer{access.toString(), refresh.toString(), user.toObject()};
}

QJsonObject SessionAnswer::toJson() const
{
    return {{QLatin1String("accessToken"), accessToken},
            {QLatin1String("refreshToken"), refreshToken},
            {QLatin1String("user"), user}};
}

} // namespace corvane
