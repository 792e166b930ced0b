#pragma once

#include "service/api/ApiContext.h"
#include "service/core/ApiError.h"
#include "service/http/HttpServer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace corvane::service {

// One REST call as a handler sees it: the request, the signed-in user and the JSON body.
class ApiCall
{
public:
    ApiCall(const http::HttpRequest &request, ApiContext &context)
        : request(request)
        , ctx(context)
    {}

    const http::HttpRequest &request;
    ApiContext &ctx;
    QString userId; // empty on routes open without a session

    QString param(const QString &name) const { return request.param(name); }
    // The body as an object; an empty body counts as {}. Malformed JSON or another type: 400.
    const QJsonObject &body();

private:
    std::optional<QJsonObject> m_body;
};

using ApiHandler = std::function<http::HttpResponse(ApiCall &)>;

// Mounts REST operations under /api. Handlers throw ApiError to refuse; anything else they
// throw becomes a 500 without details.
class ApiRouter
{
public:
    ApiRouter(http::HttpServer &server, ApiContext &context)
        : m_server(server)
        , m_context(context)
    {}

    void get(const QString &path, ApiHandler handler)
    {
        add("GET", path, std::move(handler), true);
    }
    void post(const QString &path, ApiHandler handler)
    {
        add("POST", path, std::move(handler), true);
    }
    void put(const QString &path, ApiHandler handler)
    {
        add("PUT", path, std::move(handler), true);
    }
    void patch(const QString &path, ApiHandler handler)
    {
        add("PATCH", path, std::move(handler), true);
    }
    void del(const QString &path, ApiHandler handler)
    {
        add("DELETE", path, std::move(handler), true);
    }
    // Operations that work without a session (sign-in, registration, the legal catalogue...).
    void open(const QByteArray &method, const QString &path, ApiHandler handler)
    {
        add(method, path, std::move(handler), false);
    }

    ApiContext &context() { return m_context; }

private:
    void add(const QByteArray &method, const QString &path, ApiHandler handler, bool authenticated);
    QString authenticate(const http::HttpRequest &request) const;

    http::HttpServer &m_server;
    ApiContext &m_context;
};

// Answers.
inline http::HttpResponse ok(const QJsonValue &value)
{
    return http::HttpResponse::json(200, value);
}
inline http::HttpResponse created(const QJsonValue &value)
{
    return http::HttpResponse::json(201, value);
}
inline http::HttpResponse noContent()
{
    return http::HttpResponse::noContent();
}

// Reading bodies: absent or null gives the default / none; a value of the wrong type is a 400.
namespace body {
QString requiredString(const QJsonObject &object, const QString &key, bool trim = true);
std::optional<QString> optionalString(const QJsonObject &object, const QString &key,
                                      bool trim = true);
bool boolean(const QJsonObject &object, const QString &key, bool fallback);
std::optional<double> number(const QJsonObject &object, const QString &key);
QStringList stringList(const QJsonObject &object, const QString &key, bool required = true);
QJsonArray array(const QJsonObject &object, const QString &key);
} // namespace body

} // namespace corvane::service
