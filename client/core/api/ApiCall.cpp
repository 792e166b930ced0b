/*
 * Turns a Call into an ApiRequest and supplies the errors and simple parsers that the header's
 * fetch template works with. A path that cannot be built ends in invalidPathParameter before
 * anything is sent; an unreadable body ends in malformedAnswer, which keeps the reply's status.
 */
#include "api/ApiCall.h"

namespace corvane::api {

std::optional<ApiRequest> requestFor(const Call &call)
{
    std::optional<QString> path = buildPath(call.pattern, call.params);
    if (!path) {
        return std::nullopt;
    }
    ApiRequest request;
    request.method = call.method;
    request.path = *path;
    request.query = call.query;
    request.body = call.body;
    return request;
}

ApiError malformedAnswer(int status, const QString &problem)
{
    ApiError error;
    error.status = status;
    error.message = QStringLiteral("Malformed answer: ") + problem;
    return error;
}

// No status is set, as no answer exists to take one from.
ApiError invalidPathParameter()
{
    ApiError error;
    error.message = QStringLiteral("Invalid identifier in request path");
    return error;
}

QFuture<ApiStatus> perform(ApiClient &client, const Call &call)
{
    // This parser accepts any body, so success depends on the reply alone.
    return fetch<Done>(client, call,
                       [](const QJsonValue &, QString &) -> std::optional<Done> { return Done{}; });
}

std::optional<QJsonObject> anyObject(const QJsonValue &value, QString &problem)
{
    if (!value.isObject()) {
        problem = QStringLiteral("expected an object");
        return std::nullopt;
    }
    return value.toObject();
}

std::optional<QJsonArray> anyList(const QJsonValue &value, QString &problem)
{
    if (!value.isArray()) {
        problem = QStringLiteral("expected a list");
        return std::nullopt;
    }
    return value.toArray();
}

} // namespace corvane::api
