#pragma once

#include "session/ServiceEndpoints.h"
#include "session/SessionAnswer.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace corvane {

class AuthStore;
class Clock;
class InterfaceReloader;
class StoredSession;

struct TokenOptions
{
    bool forceRefresh = false;
    double minValiditySeconds = 60;
    bool restartRealtime = false;
};

// The session helpers of one interface instance: a valid access token on demand, the
// single-flight refresh and the forced sign-out. It knows nothing of the connections that use
// its tokens: it tells them by signal (the composition root connects the hub). Everything runs
// on the GUI thread.
class Session : public QObject
{
    Q_OBJECT
public:
    Session(ServiceEndpoints endpoints, StoredSession &storage, QNetworkAccessManager &network,
            const Clock &clock, InterfaceReloader &reloader, QObject *parent = nullptr);
    ~Session() override;

    // The stored access token when it stays valid for `minValiditySeconds`, else the token of a
    // refresh. None without a stored access token (no refresh is tried then) or when the
    // refresh fails.
    QFuture<std::optional<QString>> getValidAccessToken(TokenOptions options = {});

    // Exchanges the refresh token for a new session. One POST at a time: callers that arrive
    // while it runs share its result, and accessTokenRefreshed is emitted once, after the new
    // tokens are stored, asking for a realtime reconnect when any of them did. None without a
    // refresh token or on any failure, in which case the stored tokens stay as they are.
    QFuture<std::optional<SessionAnswer>> refreshSession(bool restartRealtime = false);

    // endSession() once, however many callers ask. The future never completes (it is cancelled
    // when this object goes away with the old interface).
    QFuture<void> forceSignOut();

    // Announces signingOut, clears the stored session and reloads the interface: the session
    // cannot go on (renewal failed for good, platform access revoked).
    void endSession();

    // The auth store that storeSession signs in; none in tests of the session alone.
    void setAuthStore(AuthStore *authStore) { m_authStore = authStore; }

    // Writes the session, then sets the auth store's user and marks it signed in.
    void storeSession(const SessionAnswer &answer);
    void clearStoredSession();
    std::optional<QString> readStoredUserId() const;

    const ServiceEndpoints &endpoints() const { return m_endpoints; }
    StoredSession &storage() const { return m_storage; }
    QNetworkAccessManager &network() const { return m_network; }
    const Clock &clock() const { return m_clock; }

signals:
    // A session was stored: the auth store sets this user and counts as signed in.
    void sessionStored(const QJsonObject &user);
    // A refresh stored new tokens. `reconnectRealtime`: a caller asked that connections holding
    // the old access token (the hub keeps the one it connected with) reconnect with the new one.
    void accessTokenRefreshed(bool reconnectRealtime);
    // The stored session is about to be cleared and the interface reloaded: whatever still
    // talks to the service with its tokens stops now, while the user's id is still readable.
    void signingOut();

private:
    void finishRefresh(std::optional<SessionAnswer> answer);

    ServiceEndpoints m_endpoints;
    StoredSession &m_storage;
    QNetworkAccessManager &m_network;
    const Clock &m_clock;
    InterfaceReloader &m_reloader;
    AuthStore *m_authStore = nullptr;

    bool m_refreshInFlight = false;
    bool m_reconnectAsked = false;
    std::vector<std::shared_ptr<QPromise<std::optional<SessionAnswer>>>> m_refreshWaiters;
    std::unique_ptr<QPromise<void>> m_signOut;
};

} // namespace corvane
