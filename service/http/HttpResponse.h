/*
 * Holds one HTTP answer as plain data: status, content type, body and extra headers. Static
 * factories build it, and chained calls add to it.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>

namespace corvane::service::http {

struct HttpResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers besides length and type

    static HttpResponse json(int status, const QJsonValue &value);
    static HttpResponse json(const QJsonValue &value) { return json(200, value); }
    static HttpResponse bytes(int status, QByteArray body, QByteArray contentType);
    static HttpResponse noContent() { return HttpResponse{204, {}, {}, {}}; }

    // Appends without looking for an earlier header of that name, so two calls with one name leave
    // two entries.
    HttpResponse &withHeader(QByteArray name, QByteArray value)
    {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }
    static QByteArray reasonPhrase(int status);
};

} // namespace corvane::service::http
