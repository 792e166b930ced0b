#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace corvane {

using HttpHeader = QPair<QByteArray, QByteArray>;

struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<HttpHeader> headers;
    QByteArray body;
};

struct HttpResponse
{
    int status = 0; // 0 when no answer arrived
    QList<HttpHeader> headers;
    QByteArray body;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;

    bool hasAnswer() const { return status != 0; }
    bool isSuccess() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray &name) const;
};

// Sends one request. The future always finishes with a response (status 0 when no answer
// arrived); cancelling it aborts the request on the wire.
QFuture<HttpResponse> sendHttp(QNetworkAccessManager &network, const HttpRequest &request);

} // namespace corvane
