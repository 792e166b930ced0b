/*
 * Hands out access tokens, renews them and ends the session when it cannot go on. An expiring
 * token leads to refreshSession, which runs one POST and answers the callers gathered in
 * m_refreshWaiters. A good answer is stored, then announced by signal, then handed to the waiters,
 * so they find the new tokens in place. The flags and the waiter list have no lock and rely on a
 * single thread.
 */
#include "session/Session.h"

#include "async/Async.h"
#include "session/HttpTransport.h"
#include "session/InterfaceReloader.h"
#include "session/SessionLog.h"
#include "session/StoredSession.h"
#include "session/TokenExpiry.h"
#include "stores/AuthStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {

Session::Session(ServiceEndpoints endpoints, StoredSession &storage, QNetworkAccessManager &network,
                 const Clock &clock, InterfaceReloader &reloader, QObject *parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_storage(storage)
    , m_network(network)
    , m_clock(clock)
    , m_reloader(reloader)
{}

Session::~Session() = default;

QFuture<std::optional<QString>> Session::getValidAccessToken(TokenOptions options)
{
    const auto token = m_storage.readStoredToken(StoredSession::accessTokenEntry);
    if (!token)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    if (!options.forceRefresh && !isTokenExpiring(*token, m_clock, options.minValiditySeconds))
        return QtFuture::makeReadyFuture(token);

    // Reduces the refresh's answer to its access token. A failed refresh, or one without a result,
    // gives an empty optional, so this future still finishes with a value.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    async::whenFinished(refreshSession(options.restartRealtime), this,
                        [promise](std::optional<std::optional<SessionAnswer>> answer) {
                            std::optional<QString> refreshed;
                            if (answer && *answer)
                                refreshed = (*answer)->accessToken;
                            promise->addResult(refreshed);
                            promise->finish();
                        });
    return promise->future();
}

QFuture<std::optional<SessionAnswer>> Session::refreshSession(bool restartRealtime)
{
    const auto refreshToken = m_storage.readStoredToken(StoredSession::refreshTokenEntry);
    if (!refreshToken)
        return QtFuture::makeReadyFuture(std::optional<SessionAnswer>());
    // Set before the in-flight check, so a caller who joins a running refresh still counts: if the
    // first asks with false and the second with true, they share one POST and the signal carries
    // true.
    if (restartRealtime)
        m_reconnectAsked = true;

    auto waiter = std::make_shared<QPromise<std::optional<SessionAnswer>>>();
    waiter->start();
    m_refreshWaiters.push_back(waiter);
    if (m_refreshInFlight)
        return waiter->future();
    m_refreshInFlight = true;

    // A plain request: no Authorization header and none of the REST client's error steps.
    HttpRequest request;
    request.method = "POST";
    request.url = m_endpoints.restBaseUrl();
    // With the base path "/api" this gives "/api/auth/refresh".
    request.url.setPath(request.url.path() + QStringLiteral("/auth/refresh"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QJsonDocument(QJsonObject{{QLatin1String("token"), *refreshToken}})
                       .toJson(QJsonDocument::Compact);

    async::whenFinished(
        sendHttp(m_network, request), this, [this](std::optional<HttpResponse> response) {
            std::optional<SessionAnswer> answer;
            if (response && response->isSuccess())
                answer = SessionAnswer::fromJson(QJsonDocument::fromJson(response->body).object());
            // No response, an error status and a success body without a usable session all end
            // here. The reconnect wish is dropped with the failure, so it does not carry over to a
            // later refresh.
            if (!answer) {
                qCWarning(lcSession)
                    << "session refresh failed with status" << (response ? response->status : 0);
                m_reconnectAsked = false;
                finishRefresh(std::nullopt);
                return;
            }
            storeSession(*answer);
            emit accessTokenRefreshed(std::exchange(m_reconnectAsked, false));
            finishRefresh(answer);
        });
    return waiter->future();
}

void Session::finishRefresh(std::optional<SessionAnswer> answer)
{
    // The list is emptied and the flag lowered before any waiter finishes: a continuation that
    // asks for another refresh then starts a new POST instead of adding itself to the list being
    // walked.
    auto waiters = std::exchange(m_refreshWaiters, {});
    m_refreshInFlight = false;
    for (const auto &waiter : waiters) {
        waiter->addResult(answer);
        waiter->finish();
    }
}

QFuture<void> Session::forceSignOut()
{
    // Ten requests failing together must not reload the interface ten times.
    if (m_signOut)
        return m_signOut->future();
    // Created before endSession runs, so a call made from a signingOut handler finds it and
    // returns without a second reload.
    m_signOut = std::make_unique<QPromise<void>>();
    m_signOut->start();
    qCInfo(lcSession) << "signing out: the session could not be renewed";
    endSession();
    return m_signOut->future();
}

void Session::endSession()
{
    emit signingOut();
    clearStoredSession();
    m_reloader.reloadInterface();
}

void Session::storeSession(const SessionAnswer &answer)
{
    m_storage.write(answer);
    // A user the auth store cannot take leaves the session stored; the caller's flow goes on.
    if (m_authStore) {
        if (const auto user = User::fromJson(answer.user))
            m_authStore->setAuth(*user, answer.accessToken, answer.refreshToken);
        else
            qCWarning(lcSession) << "the session's user record is malformed";
    }
    // Emitted even without an auth store or with a malformed user record; listeners get the raw
    // user object.
    emit sessionStored(answer.user);
}

void Session::clearStoredSession()
{
    m_storage.clear();
}

std::optional<QString> Session::readStoredUserId() const
{
    return m_storage.readStoredUserId();
}

} // namespace corvane
