#pragma once

#include "session/HttpTransport.h"

#include <QFuture>

#include <optional>

namespace corvane {

class Session;

struct AuthorizedFetchOptions
{
    double minValiditySeconds = 60;
    bool retryUnauthorized = true;
    bool restartRealtimeOnRefresh = true;
};

// A plain HTTP request to the API with the bearer token, for the few calls made outside the
// REST client. On a 401 it forces one refresh and sends once more. None, with nothing sent,
// when no token could be had. Cancelling the future aborts the request.
QFuture<std::optional<HttpResponse>> authorizedFetch(Session &session, HttpRequest request,
                                                     AuthorizedFetchOptions options = {});

} // namespace corvane
