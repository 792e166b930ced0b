/*
 * Builds response values from JSON or raw bytes and supplies the text for the status line. Nothing
 * is sent here; HttpConnection turns the result into bytes and adds the length and connection
 * headers.
 */
#include "service/http/HttpResponse.h"

#include <QJsonDocument>

namespace corvane::service::http {

HttpResponse HttpResponse::json(int status, const QJsonValue &value)
{
    QByteArray body;
    if (value.isObject()) {
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else if (value.isArray()) {
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // A document holds only objects and arrays: write the scalar inside one and unwrap it.
        body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Drops the surrounding brackets: the number 5 is written as "[5]" and leaves "5", and
        // null leaves "null".
        body = body.mid(1, body.size() - 2);
    }
    return HttpResponse{status, "application/json; charset=utf-8", body, {}};
}

// Takes both arrays by value and moves them, so a caller can hand over a large body without a
// copy. With an empty contentType, HttpConnection sends no Content-Type header.
HttpResponse HttpResponse::bytes(int status, QByteArray body, QByteArray contentType)
{
    return HttpResponse{status, std::move(contentType), std::move(body), {}};
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    // A code not listed still gives a complete status line, such as "HTTP/1.1 418 Status"; clients
    // go by the number.
    default:
        return "Status";
    }
}

} // namespace corvane::service::http
