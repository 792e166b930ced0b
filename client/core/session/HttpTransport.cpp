#include "session/HttpTransport.h"

#include "async/Async.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPromise>

#include <memory>

namespace corvane {

namespace {
// The connection or the protocol broke: whatever status line arrived, the answer did not
// (a body cut short must not pass for a complete one).
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Qt's name for an HTTP 400 answer: the service answered, with its error body.
    if (error == QNetworkReply::ProtocolInvalidOperationError)
        return false;
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}
} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QFuture<HttpResponse> sendHttp(QNetworkAccessManager &network, const HttpRequest &request)
{
    QNetworkRequest wire(request.url);
    // Requests carry the bearer token: a redirect must never take it to another origin.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        wire.setRawHeader(name, value);

    auto promise = std::make_shared<QPromise<HttpResponse>>();
    promise->start();
    QFuture<HttpResponse> future = promise->future();

    QNetworkReply *reply = request.body.isEmpty() && request.method == "GET"
                               ? network.get(wire)
                               : network.sendCustomRequest(wire, request.method, request.body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
        HttpResponse response;
        response.networkError = reply->error();
        if (!isTransportFailure(response.networkError)) {
            response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            response.headers = reply->rawHeaderPairs();
            response.body = reply->readAll();
        }
        promise->addResult(std::move(response));
        promise->finish();
        reply->deleteLater();
    });
    async::whenCancelled(future, reply, [reply] { reply->abort(); });
    return future;
}

} // namespace corvane
