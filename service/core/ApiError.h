#pragma once

#include "service/http/HttpResponse.h"

#include <QJsonObject>
#include <QString>

#include <stdexcept>

namespace corvane::service {

// A refusal that ends a request: the status and the ApiError body (`code`, `message`,
// `metadata`) the client maps to a text. Thrown inside handlers and turned into the answer by
// the router, so an operation can stop at any depth without threading results back.
class ApiError : public std::runtime_error
{
public:
    ApiError(int status, QString code, QString message, QJsonObject metadata = {})
        : std::runtime_error("api error")
        , m_status(status)
        , m_code(std::move(code))
        , m_message(std::move(message))
        , m_metadata(std::move(metadata))
    {}

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    http::HttpResponse toResponse() const;

    static ApiError badRequest(const QString &message,
                               const QString &code = QStringLiteral("messages.request_invalid"))
    {
        return ApiError(400, code, message);
    }
    static ApiError unauthorized()
    {
        return ApiError(401, QStringLiteral("auth.authentication_required"),
                        QStringLiteral("Sign in to continue."));
    }
    static ApiError forbidden(
        const QString &message = QStringLiteral("You do not have permission for this action."))
    {
        return ApiError(403, QStringLiteral("messages.operation_forbidden"), message);
    }
    static ApiError notFound(const QString &code, const QString &message)
    {
        return ApiError(404, code, message);
    }

private:
    int m_status;
    QString m_code;
    QString m_message;
    QJsonObject m_metadata;
};

// The body of answers the HTTP layer makes by itself (malformed request, unknown route, ...).
http::HttpResponse apiErrorResponse(int status, const QString &message);

} // namespace corvane::service
