/*
 * Turns refusals into JSON answers. An ApiError serialises itself, while an error known only by
 * its HTTP status gets a code picked for it and then takes the same path, so both kinds share one
 * body shape.
 */
#include "service/core/ApiError.h"

namespace corvane::service {

http::HttpResponse ApiError::toResponse() const
{
    return http::HttpResponse::json(m_status,
                                    QJsonObject{{QStringLiteral("code"), m_code},
                                                {QStringLiteral("message"), m_message},
                                                {QStringLiteral("metadata"), m_metadata}});
}

http::HttpResponse apiErrorResponse(int status, const QString &message)
{
    QString code;
    switch (status) {
    case 404:
        code = QStringLiteral("common.resource_not_found");
        break;
    case 413:
        code = QStringLiteral("common.payload_too_large");
        break;
    case 500:
        code = QStringLiteral("common.unexpected");
        break;
    default:
        code = QStringLiteral("messages.request_invalid");
        // A status without its own case, such as 405, keeps its number and gets this general code.
        break;
    }
    return ApiError(status, code, message).toResponse();
}

} // namespace corvane::service
