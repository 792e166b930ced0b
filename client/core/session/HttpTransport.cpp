#include "HttpTransport.h"

#include "FutureWatch.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPromise>

#include <memory>

namespace corvane {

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
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.networkError = reply->error();
        response.headers = reply->rawHeaderPairs();
        response.body = reply->readAll();
        promise->addResult(std::move(response));
        promise->finish();
        reply->deleteLater();
    });
    whenCancelled(future, reply, [reply] { reply->abort(); });
    return future;
}

} // namespace corvane
