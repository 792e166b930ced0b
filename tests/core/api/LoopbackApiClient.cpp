/*
 * Sends one HTTP request per call and turns its outcome into an ApiReply delivered through a
 * future. A promise shared with the finished handler carries the result, while a watcher on the
 * same future carries cancellation back to the network reply. HTTP and network failures arrive as
 * an error inside the result, not as a failed future.
 */
#include "LoopbackApiClient.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPromise>

#include <memory>

namespace corvane::test {

namespace {

// Without an HTTP answer, as when the connection is refused, the status attribute is missing and
// reads as 0, which ends in the error branch.
ApiReply replyFrom(QNetworkReply *reply)
{
    ApiReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const bool json = parseError.error == QJsonParseError::NoError;
    if (json) {
        result.body =
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    const bool success = result.status >= 200 && result.status < 300;
    // Empty bytes do not parse as JSON, so they are allowed separately; a 204 without a body is a
    // success.
    if (success && (json || bytes.isEmpty())) {
        return result;
    }
    ApiError error;
    error.status = result.status;
    if (success) {
        error.message = QStringLiteral("Answer is not JSON");
    } else {
        // If the body is not a JSON object this is an empty object, leaving code, message and
        // metadata empty beside the status.
        const QJsonObject object = document.object();
        error.code = object.value(QStringLiteral("code")).toString();
        error.message = object.value(QStringLiteral("message")).toString();
        error.metadata = object.value(QStringLiteral("metadata")).toObject();
    }
    result.error = error;
    return result;
}

} // namespace

LoopbackApiClient::LoopbackApiClient(QUrl restBase)
    : m_restBase(std::move(restBase))
{}

QFuture<ApiReply> LoopbackApiClient::send(ApiRequest request)
{
    // The path is already percent-encoded segment by segment: it must reach the wire as is.
    QUrl url(m_restBase.toString() + request.path, QUrl::StrictMode);
    url.setQuery(request.query);
    QNetworkRequest networkRequest(url);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QByteArrayLiteral("application/json"));
    QByteArray body;
    if (request.body) {
        // QJsonDocument holds only an array or an object at the top, so any other value goes out
        // as the literal null.
        body = request.body->isArray()    ? QJsonDocument(request.body->toArray()).toJson()
               : request.body->isObject() ? QJsonDocument(request.body->toObject()).toJson()
                                          : QByteArray("null");
    }
    QNetworkReply *reply = request.body
                               ? m_network.sendCustomRequest(networkRequest, request.method, body)
                               : m_network.sendCustomRequest(networkRequest, request.method);

    auto promise = std::make_shared<QPromise<ApiReply>>();
    promise->start();
    QFuture<ApiReply> future = promise->future();
    // As a child of the reply, the watcher lives exactly as long as there is something to abort.
    auto *watcher = new QFutureWatcher<ApiReply>(reply);
    // Connected before setFuture so that an early cancellation is not missed.
    QObject::connect(watcher, &QFutureWatcher<ApiReply>::canceled, reply, &QNetworkReply::abort);
    watcher->setFuture(future);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
        // Aborting also makes the reply emit finished, so a cancelled request passes here too: it
        // gets no result, but its future still finishes.
        if (!promise->isCanceled()) {
            promise->addResult(replyFrom(reply));
        }
        promise->finish();
        // Deletion is deferred because this handler runs inside the reply's own signal.
        reply->deleteLater();
    });
    return future;
}

} // namespace corvane::test
