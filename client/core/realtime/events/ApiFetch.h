#pragma once

#include "AuthorizedFetch.h"
#include "HttpTransport.h"

#include <QFuture>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace corvane {

class Session;

// A request to the REST API outside the REST client: `request.url` holds only the path (and
// query) below the API base. None when no token could be had.
using ApiFetch = std::function<QFuture<std::optional<HttpResponse>>(
    HttpRequest request, AuthorizedFetchOptions options)>;

// The fetch of a signed-in interface: the path resolved against the REST base, sent through
// authorizedFetch with the session's token.
ApiFetch sessionApiFetch(Session &session);

// A JSON request for `path` (already encoded), with `body` when given.
HttpRequest jsonRequest(const QByteArray &method, const QString &path,
                        const std::optional<QJsonObject> &body = std::nullopt);

} // namespace corvane
