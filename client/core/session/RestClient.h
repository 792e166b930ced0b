#pragma once

#include "session/ApiClient.h"

#include <QObject>

#include <memory>

namespace corvane {

class Session;

// The shared REST client `api`: JSON requests under the REST base URL with the bearer token,
// one refresh and one retry on a 401, and the platform-wide revocation on a 403.
class RestClient final : public QObject, public ApiClient
{
    Q_OBJECT
public:
    explicit RestClient(Session &session, QObject *parent = nullptr);

    QFuture<ApiReply> send(ApiRequest request) override;

    // Tokens that expire within this many seconds are renewed before a request goes out.
    static constexpr double minValiditySeconds = 45;

private:
    struct Call;
    static void finish(const std::shared_ptr<Call> &call, ApiReply reply);
    static void abandon(const std::shared_ptr<Call> &call);
    void dispatch(const std::shared_ptr<Call> &call, const std::optional<QString> &token);
    void handleFailure(const std::shared_ptr<Call> &call, ApiReply reply);
    void retryAfterRefresh(const std::shared_ptr<Call> &call, ApiReply unauthorized);
    void revokePlatformAccess(const std::shared_ptr<Call> &call, ApiReply forbidden);

    Session &m_session;
};

} // namespace corvane
