#pragma once

#include "ApiClient.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace corvane::test {

// Bare HTTP transport for the catalogue's tests: JSON in and out, no tokens, no refresh.
// It keeps the contract of the real client that matters here: paths are sent exactly as
// encoded, error answers become ApiError, and cancelling the returned future aborts the request.
class LoopbackApiClient : public ApiClient
{
public:
    explicit LoopbackApiClient(QUrl restBase);

    QFuture<ApiReply> send(ApiRequest request) override;

private:
    QUrl m_restBase;
    QNetworkAccessManager m_network;
};

} // namespace corvane::test
