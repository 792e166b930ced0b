/*
 * Ties a method and a path pattern to the handler and options that serve them.
 */
#pragma once

#include "service/http/HttpServer.h"
#include "service/http/RoutePattern.h"

namespace corvane::service::http {

struct HttpServer::Route
{
    QByteArray method;
    RoutePattern pattern;
    AsyncHandler handler;
    WebSocketHandler webSocketHandler;
    RouteOptions options;
};

} // namespace corvane::service::http
