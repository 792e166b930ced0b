#pragma once

#include "realtime/HubRetryLoop.h"
#include "realtime/hub/HubConnection.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class Session;
struct Stores;

namespace realtime {

// Owns the interface's one hub connection: starting it (sharing a start in progress),
// reconnect callbacks, stopping and restarting, the wanted and joined hub groups and their
// reconciliation, typing signals and the latency probe. Status and latency go to the realtime
// store; the user's own member entries follow the connection state. Between a start and a stop,
// while the user is signed in, a connection that is down is tried again for as long as it
// takes (HubRetryLoop), not only during the connection's own five retries.
class RealtimeService : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // Everything but the token factory, which this service supplies.
        HubConnectionOptions connection;
        // Registers the event handlers on each new connection before it starts.
        std::function<void(HubConnection &)> registerEventHandlers;
        // Sends the presence preference after each start and reconnect.
        std::function<void()> publishPresence;
        // Monotonic time in nanoseconds, for the latency probe.
        std::function<qint64()> monotonicNowNs;
        int latencyProbeIntervalMs = 20000;
        // Between two tries once the connection's own retries are used up or a start failed.
        int retryIntervalMs = 30000;
        // Network back, machine awake: tried at once. None: the timed tries only.
        ResumeSignals *resumeSignals = nullptr;
    };

    RealtimeService(Session &session, Stores &stores, Options options, QObject *parent = nullptr);
    ~RealtimeService() override;

    QFuture<void> startSignalR();
    QFuture<void> stopSignalR();
    // Reconnects so the hub picks up a new access token; finishes once the restart is done.
    QFuture<void> restartSignalR();

    QFuture<void> joinServer(const QString &serverId);
    QFuture<void> leaveServer(const QString &serverId);
    QFuture<void> joinChannel(const QString &channelId);
    QFuture<void> leaveChannel(const QString &channelId);
    QFuture<void> joinConversation(const QString &conversationId);
    QFuture<void> leaveConversation(const QString &conversationId);
    void sendTyping(const QString &channelId);
    void sendConversationTyping(const QString &conversationId);

    // Brings the joined groups in line with the wanted ones; fails on the first failed method.
    QFuture<realtime::HubOutcome> reconcileSubscriptions();

    HubConnection *connection() const { return m_connection.get(); }
    QSet<QString> desiredServerIds() const { return m_desiredServers; }
    QSet<QString> joinedServerIds() const { return m_joinedServers; }
    std::optional<QString> joinedChannelId() const { return m_joinedChannel; }
    std::optional<QString> joinedConversationId() const { return m_joinedConversation; }

signals:
    // A start of the retry loop is about to run (its interval is over, or a resume came).
    void retrying();

private:
    bool isConnected() const;
    bool hasStoredAccessToken() const;
    bool wantsAnotherStart() const;
    void setStatus(const QString &status);
    void setLatency(std::optional<int> latency);
    void showOwnPresence(const QString &status);
    void teardown(bool keepDesired);
    void buildConnection();
    void runStart(std::shared_ptr<QPromise<void>> promise, bool afterRefresh);
    void onStarted(std::shared_ptr<QPromise<void>> promise);
    void finishStart(std::shared_ptr<QPromise<void>> promise);
    void startLatencyProbe();
    void runReconcileStep(std::shared_ptr<QPromise<HubOutcome>> promise, quint64 generation);
    QFuture<void> reconcileAndWait();
    QFuture<void> joinWanted();

    Session &m_session;
    Stores &m_stores;
    Options m_options;
    std::unique_ptr<HubConnection> m_connection;
    std::shared_ptr<QPromise<void>> m_startInProgress; // the start callers share
    std::unique_ptr<HubTimer> m_latencyTimer;
    std::unique_ptr<HubRetryLoop> m_retry;
    bool m_wanted = false; // started and not stopped since
    quint64 m_probeGeneration = 0;
    quint64 m_connectionGeneration = 0;

    QSet<QString> m_desiredServers;
    QSet<QString> m_joinedServers;
    std::optional<QString> m_desiredChannel;
    std::optional<QString> m_joinedChannel;
    std::optional<QString> m_desiredConversation;
    std::optional<QString> m_joinedConversation;
};

} // namespace realtime
} // namespace corvane
