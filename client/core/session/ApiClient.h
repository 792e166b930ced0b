#pragma once

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace corvane {

// What a failed REST call reports to its caller.
struct ApiError
{
    int status = 0;       // HTTP status; 0 when no answer arrived (network failure, refused policy)
    QString code;         // the answer body's `code`, empty when the body had none
    QString message;      // the answer body's `message`, empty when the body had none
    QJsonObject metadata; // the answer body's `metadata`, empty when the body had none

    bool hasAnswer() const { return status != 0; }
};

// One request to the REST API, relative to the REST base URL (API origin + "/api").
struct ApiRequest
{
    QByteArray method = "GET";
    QString path;                   // starts with "/", every segment already percent-encoded
    QUrlQuery query;                // encoded by the client
    std::optional<QJsonValue> body; // sent as JSON when present
};

// The outcome of one request: a JSON answer (Null for an empty body) or an error.
struct ApiReply
{
    int status = 0;
    QJsonValue body;
    std::optional<ApiError> error;

    bool ok() const { return !error.has_value(); }
};

// The shared REST client. Every REST call of the interface goes through one instance, which
// adds the access token, refreshes it once on a 401 and handles platform-wide revocation.
// Futures finish on the GUI thread and never throw. A caller that cancels the returned future
// aborts the request. After a forced sign-out the future is cancelled and never completes.
class ApiClient
{
public:
    virtual ~ApiClient() = default;
    virtual QFuture<ApiReply> send(ApiRequest request) = 0;
};

} // namespace corvane
