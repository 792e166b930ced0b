/*
 * Connects the object service to the HTTP server: both routes pass the pieces of a request on and
 * turn the reply into a response. The handlers hold `objects` by reference, so it must outlive the
 * routes.
 */
#include "service/objects/ObjectRoutes.h"

#include "service/http/HttpServer.h"

namespace corvane::service::objects {

namespace {

http::HttpResponse toResponse(const ObjectReply &reply)
{
    // For 204 the reply's body and content type are left out.
    http::HttpResponse response =
        reply.status == 204
            ? http::HttpResponse::noContent()
            : http::HttpResponse::bytes(reply.status, reply.body, reply.contentType);
    for (const auto &[name, value] : reply.headers)
        response.withHeader(name, value);
    return response;
}

} // namespace

void mountObjects(http::HttpServer &server, ObjectService &objects, const QString &path)
{
    server.route(
        "POST", path,
        [&objects](const http::HttpRequest &request) {
            return toResponse(objects.upload(request.header("content-type"), request.body));
        },
        http::RouteOptions{ObjectService::maxFormSize});
    // Keys contain a slash, so the parameter has to span path segments.
    server.route("GET", path + QStringLiteral("/{key...}"),
                 [&objects](const http::HttpRequest &request) {
                     return toResponse(objects.download(request.param(QStringLiteral("key"))));
                 });
}

} // namespace corvane::service::objects
