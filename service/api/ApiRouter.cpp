/*
 * Turns REST operations into server routes and gives their handlers one view of the request. For
 * each call, the wrapper made in add builds an ApiCall, has authenticate fill in the user id where
 * a session is needed, then runs the handler and converts exceptions into responses. The JSON body
 * is parsed when a handler first asks for it, and the helpers in the body namespace read typed
 * fields from the result. Those helpers refuse by throwing ApiError, so handlers can use them
 * without catching anything.
 */
#include "service/api/ApiRouter.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QUuid>

namespace corvane::service {

Q_LOGGING_CATEGORY(lcApi, "corvane.service.api")

QString ApiContext::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Parses once and keeps the object, so later calls return the same reference, valid as long as
// this ApiCall. A failed parse stores nothing and would throw again on the next call. A body of
// whitespace alone counts as empty.
const QJsonObject &ApiCall::body()
{
    if (m_body)
        return *m_body;
    if (request.body.trimmed().isEmpty()) {
        m_body = QJsonObject{};
        return *m_body;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiError::badRequest(
            QStringLiteral("The request body is not valid JSON: %1.").arg(error.errorString()));
    if (!document.isObject())
        throw ApiError::badRequest(QStringLiteral("The request body must be a JSON object."));
    m_body = document.object();
    return *m_body;
}

void ApiRouter::add(const QByteArray &method, const QString &path, ApiHandler handler,
                    bool authenticated)
{
    // The lambda holds a pointer to the router, so the router must outlive the server's use of its
    // routes. A path of "/auth/login" is served as "/api/auth/login".
    m_server.route(
        method, QStringLiteral("/api") + path,
        [this, handler = std::move(handler), authenticated](const http::HttpRequest &request) {
            ApiCall call(request, m_context);
            try {
                if (authenticated)
                    call.userId = authenticate(request);
                return handler(call);
            } catch (const ApiError &error) {
                return error.toResponse();
            } catch (const std::exception &error) {
                // The cause goes to the log only; the client gets a fixed message.
                qCWarning(lcApi) << "operation failed:" << request.method << request.path
                                 << error.what();
                return ApiError(500, QStringLiteral("common.unexpected"),
                                QStringLiteral("Internal error."))
                    .toResponse();
            }
        });
}

// The user row is read on every authenticated call, so a ban or a removed account takes effect at
// the next request, even while the access token still verifies.
QString ApiRouter::authenticate(const http::HttpRequest &request) const
{
    const QByteArray token = request.bearerToken();
    if (token.isEmpty())
        throw ApiError::unauthorized();
    const auto userId = m_context.tokens.verify(token);
    if (!userId)
        throw ApiError(401, QStringLiteral("auth.authentication_required"),
                       QStringLiteral("The access token is invalid or has expired."));
    const auto user = m_context.db.one(
        QStringLiteral("SELECT platform_banned FROM users WHERE id = ?"), {*userId});
    if (!user)
        throw ApiError(401, QStringLiteral("auth.session_user_unavailable"),
                       QStringLiteral("The session owner could not be loaded."));
    if (user->value(0).toBool())
        throw ApiError(403, QStringLiteral("auth.platform_banned"),
                       QStringLiteral("This account has been banned platform-wide."));
    return *userId;
}

namespace body {

namespace {
// Builds the error but leaves throwing to the caller: key "limit" with "a number" gives "`limit`
// must be a number."
ApiError wrongType(const QString &key, const char *expected)
{
    return ApiError::badRequest(
        QStringLiteral("`%1` must be %2.").arg(key, QLatin1String(expected)));
}
} // namespace

// Absent, null and empty values get the same refusal. With trimming, a value of three spaces
// becomes empty and is refused; without it, it passes.
QString requiredString(const QJsonObject &object, const QString &key, bool trim)
{
    const auto value = optionalString(object, key, trim);
    if (!value || value->isEmpty())
        throw ApiError::badRequest(QStringLiteral("`%1` is required.").arg(key));
    return *value;
}

// An empty string is returned as an empty string, not as nullopt, so callers can tell "sent empty"
// from "not sent".
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, bool trim)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw wrongType(key, "a string");
    return trim ? value.toString().trimmed() : value.toString();
}

// Nothing is converted: the string "true" and the number 1 are refused.
bool boolean(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool())
        throw wrongType(key, "true or false");
    return value.toBool();
}

// Fractions and negative values pass; whole numbers and ranges are for the caller to check.
std::optional<double> number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw wrongType(key, "a number");
    return value.toDouble();
}

// When required, a missing key fails the array test below and gets the wrong-type message. An
// empty list passes in either case, and a single item that is not a string refuses the whole list.
QStringList stringList(const QJsonObject &object, const QString &key, bool required)
{
    const QJsonValue value = object.value(key);
    if ((value.isUndefined() || value.isNull()) && !required)
        return {};
    if (!value.isArray())
        throw wrongType(key, "a list of strings");
    QStringList result;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            throw wrongType(key, "a list of strings");
        result.append(item.toString());
    }
    return result;
}

// Items are returned unchecked, so the caller must allow for mixed types.
QJsonArray array(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw wrongType(key, "a list");
    return value.toArray();
}

} // namespace body

} // namespace corvane::service
