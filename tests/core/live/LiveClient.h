#pragma once

#include "api/Catalogue.h"
#include "presence/PresenceController.h"
#include "realtime/RealtimeService.h"
#include "realtime/events/RealtimeEventHandlers.h"
#include "session/AuthorizedFetch.h"
#include "session/RestClient.h"
#include "session/Session.h"
#include "session/SessionAuthPersistence.h"
#include "session/SessionStorage.h"
#include "session/StoredSession.h"
#include "stores/Stores.h"
#include "tests/core/realtime/events/EventDoubles.h"
#include "tests/core/session/SessionDoubles.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

namespace corvane::test {

class LiveService;

// The wall clock, moved by a number of seconds when a test wants the client to believe its
// tokens expired.
class ShiftedClock final : public Clock
{
public:
    qint64 nowMsecsSinceEpoch() const override
    {
        return Clock::system().nowMsecsSinceEpoch() + shiftSeconds * 1000;
    }
    qint64 shiftSeconds = 0;
};

// The client's session stack against a live service, built the way the application builds
// it: stored session in memory, Session, the REST client and catalogue, the stores, and on
// request the realtime service with the real event handlers and presence publishing.
class LiveClient
{
public:
    struct Options
    {
        bool realtime = false;
        // Timers of the hub connection, the latency probe and typing; Qt timers when empty.
        std::shared_ptr<realtime::HubTimerFactory> timers;
        // Network back, machine awake, raised by the test; none when it needs neither.
        realtime::ResumeSignals *resumeSignals = nullptr;
        // What the hub's voice events call; none: they are skipped.
        realtime::VoiceActions *voice = nullptr;
    };

    explicit LiveClient(const LiveService &service)
        : LiveClient(service, Options{})
    {}
    LiveClient(const LiveService &service, Options options);
    ~LiveClient();

    // Signs in with the demo password "<name>-demo-pass" through authApi.login and stores the
    // session. False, with a warning naming the service's code, when it refused.
    bool signIn(const QString &username);
    QString userId() const { return m_userId; }
    QString accessToken() const;
    // Requests this client sent to a path ending in `pathSuffix`, counted as they finished.
    int requestsTo(const QString &pathSuffix) const;
    // A request outside the REST client, through authorizedFetch: `path` (already encoded)
    // below the REST base, with the session's token.
    QFuture<std::optional<HttpResponse>> authorizedRequest(const QByteArray &method,
                                                           const QString &path);

    ShiftedClock clock;
    MemoryCredentialStore credentials;
    MemoryStorage localStorage;
    SessionStorage sessionStorage;
    StoredSession stored{credentials, localStorage, sessionStorage};
    QNetworkAccessManager network;
    RecordingReloader reloader;
    SessionAuthPersistence authPersistence{stored};

private:
    class Forwarders;
    // Before the event handlers, which hold on to it.
    std::unique_ptr<Forwarders> m_forwarders;

public:
    std::unique_ptr<Session> session;
    std::unique_ptr<RestClient> rest;
    std::unique_ptr<api::Catalogue> api;
    std::unique_ptr<Stores> stores;
    std::unique_ptr<realtime::RealtimeEventHandlers> handlers;
    std::unique_ptr<presence::PresenceController> presence;
    std::unique_ptr<realtime::RealtimeService> realtime; // only with Options::realtime

private:
    QList<QUrl> m_finished;
    QString m_userId;
};

// Waits on the event loop; false when the future did not finish in time.
template<typename T>
bool finishes(const QFuture<T> &future, int timeoutMs = 15000)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// The result of a call, waited for. A call that never finishes ends the test run: waiting on
// the result would block the event loop its answer needs.
template<typename T>
T await(QFuture<T> future)
{
    if (!finishes(future))
        qFatal("a call to the live service did not finish in time");
    return future.result();
}

} // namespace corvane::test
