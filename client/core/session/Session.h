#pragma once

#include "ServiceEndpoints.h"
#include "SessionAnswer.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace corvane {

class Clock;
class InterfaceReloader;
class RealtimeControl;
class StoredSession;

struct TokenOptions
{
    bool forceRefresh = false;
    double minValiditySeconds = 60;
    bool restartRealtime = false;
};

// The session helpers of one interface instance: a valid access token on demand, the
// single-flight refresh and the forced sign-out. Everything runs on the GUI thread.
class Session : public QObject
{
    Q_OBJECT
public:
    Session(ServiceEndpoints endpoints, StoredSession &storage, QNetworkAccessManager &network,
            const Clock &clock, RealtimeControl &realtime, InterfaceReloader &reloader,
            QObject *parent = nullptr);
    ~Session() override;

    // The stored access token when it stays valid for `minValiditySeconds`, else the token of a
    // refresh. None without a stored access token (no refresh is tried then) or when the
    // refresh fails.
    QFuture<std::optional<QString>> getValidAccessToken(TokenOptions options = {});

    // Exchanges the refresh token for a new session. One POST at a time: callers that arrive
    // while it runs share its result. A realtime restart asked for by any of them runs once,
    // after the new tokens are stored. None without a refresh token or on any failure, in which
    // case the stored tokens stay as they are.
    QFuture<std::optional<SessionAnswer>> refreshSession(bool restartRealtime = false);

    // Stops realtime, clears the stored session and reloads the interface. The future never
    // completes (it is cancelled when this object goes away with the old interface).
    QFuture<void> forceSignOut();

    // Writes the session and tells the auth store (through sessionStored).
    void storeSession(const SessionAnswer &answer);
    void clearStoredSession();
    std::optional<QString> readStoredUserId() const;

    const ServiceEndpoints &endpoints() const { return m_endpoints; }
    StoredSession &storage() const { return m_storage; }
    QNetworkAccessManager &network() const { return m_network; }
    const Clock &clock() const { return m_clock; }
    RealtimeControl &realtime() const { return m_realtime; }
    InterfaceReloader &reloader() const { return m_reloader; }

signals:
    // A session was stored: the auth store sets this user and counts as signed in.
    void sessionStored(const QJsonObject &user);

private:
    void finishRefresh(std::optional<SessionAnswer> answer);

    ServiceEndpoints m_endpoints;
    StoredSession &m_storage;
    QNetworkAccessManager &m_network;
    const Clock &m_clock;
    RealtimeControl &m_realtime;
    InterfaceReloader &m_reloader;

    bool m_refreshInFlight = false;
    bool m_pendingRealtimeRestart = false;
    std::vector<std::shared_ptr<QPromise<std::optional<SessionAnswer>>>> m_refreshWaiters;
    std::unique_ptr<QPromise<void>> m_signOut;
};

} // namespace corvane
