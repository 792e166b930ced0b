/*
 * Sends a request with a bearer token and, after a 401, at most once more with a refreshed one.
 * The steps are chained callbacks sharing one FetchCall, which holds the request as given, the
 * caller's promise and the send now in flight. Each path has to end in finish(), or the caller's
 * future would stay open.
 */
#include "session/AuthorizedFetch.h"

#include "async/Async.h"
#include "session/Session.h"

#include <QPromise>

#include <memory>

namespace corvane {

namespace {
struct FetchCall
{
    HttpRequest request;
    AuthorizedFetchOptions options;
    QPromise<std::optional<HttpResponse>> promise;
    QFuture<HttpResponse> onWire;
};

HttpRequest withToken(HttpRequest request, const QString &token)
{
    // Header names ignore case, so a caller's "authorization" is dropped too and a single header
    // remains. This works on a copy, which leaves call->request without a token for the retry.
    request.headers.removeIf([](const HttpHeader &h) {
        return h.first.compare("Authorization", Qt::CaseInsensitive) == 0;
    });
    request.headers.append(HttpHeader("Authorization", "Bearer " + token.toUtf8()));
    return request;
}

// Always finishes, so a cancelled call releases what it holds.
void finish(const std::shared_ptr<FetchCall> &call, std::optional<HttpResponse> response)
{
    if (!call->promise.isCanceled())
        call->promise.addResult(std::move(response));
    call->promise.finish();
}

void retryAfterRefresh(Session &session, const std::shared_ptr<FetchCall> &call,
                       HttpResponse unauthorized)
{
    TokenOptions refresh;
    refresh.forceRefresh = true;
    refresh.minValiditySeconds = 0;
    refresh.restartRealtime = call->options.restartRealtimeOnRefresh;
    async::whenFinished(
        session.getValidAccessToken(refresh), &session,
        [&session, call, unauthorized](std::optional<std::optional<QString>> token) {
            // Without a new token the caller gets the first 401 answer, not none. Both optional
            // layers must be filled before **token is read.
            if (call->promise.isCanceled() || !token || !*token) {
                finish(call, unauthorized);
                return;
            }
            call->onWire = sendHttp(session.network(), withToken(call->request, **token));
            async::whenFinished(call->onWire, &session,
                                [call](std::optional<HttpResponse> response) {
                                    // A second 401 is handed over as it is, which keeps the retry
                                    // from looping.
                                    finish(call, std::move(response));
                                });
        });
}
} // namespace

QFuture<std::optional<HttpResponse>> authorizedFetch(Session &session, HttpRequest request,
                                                     AuthorizedFetchOptions options)
{
    auto call = std::make_shared<FetchCall>();
    call->request = std::move(request);
    call->options = options;
    call->promise.start();
    QFuture<std::optional<HttpResponse>> future = call->promise.future();
    // onWire is looked up at the moment of cancelling, so this reaches the first send or the
    // retry, whichever is current.
    async::whenCancelled(future, &session, [call] { call->onWire.cancel(); });

    TokenOptions first;
    first.minValiditySeconds = options.minValiditySeconds;
    async::whenFinished(
        session.getValidAccessToken(first), &session,
        [&session, call](std::optional<std::optional<QString>> token) {
            if (call->promise.isCanceled() || !token || !*token) {
                finish(call, std::nullopt);
                return;
            }
            call->onWire = sendHttp(session.network(), withToken(call->request, **token));
            async::whenFinished(
                call->onWire, &session, [&session, call](std::optional<HttpResponse> response) {
                    if (response && response->status == 401 && call->options.retryUnauthorized) {
                        retryAfterRefresh(session, call, std::move(*response));
                        return;
                    }
                    // Status 0 also ends here, so a network failure gives a response while a
                    // missing token gives none.
                    finish(call, std::move(response));
                });
        });
    return future;
}

} // namespace corvane
