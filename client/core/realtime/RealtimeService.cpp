/*
 * Brings the hub groups the client wants in line with those it has joined, over one connection
 * that is replaced rather than repaired. A start waits for a token, tears down what is left,
 * builds a connection and runs it; once connected, group calls go out one at a time until both
 * sides agree. Callbacks of a start or a reconciliation carry the connection generation they began
 * under and check it before acting on shared state. When a start ends without a connection, the
 * retry loop is armed again for as long as one is wanted.
 */
#include "realtime/RealtimeService.h"

#include "async/Async.h"
#include "session/Session.h"
#include "session/StoredSession.h"
#include "stores/Stores.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcHub)

namespace corvane::realtime {
namespace {

const QString statusConnected = QStringLiteral("connected");
const QString statusConnecting = QStringLiteral("connecting");
const QString statusDisconnected = QStringLiteral("disconnected");
const QString statusError = QStringLiteral("error");
const QString presenceOffline = QStringLiteral("offline");

// The error arrives as plain text, so a refused token is told from other failures by two phrases,
// matched with case.
bool isUnauthorised(const QString &error)
{
    return error.contains(QStringLiteral("Unauthorized")) ||
           error.contains(QStringLiteral("Status code '401'"));
}

QFuture<void> finished()
{
    return QtFuture::makeReadyFuture();
}

// The timer starts on the first call and runs on for the process, so a value has meaning only as a
// difference from another one.
qint64 elapsedNowNs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.nsecsElapsed();
}

// A QSet has no fixed order, so the smallest id is taken to make the order of hub calls
// repeatable: "b" and "a" give "a". The set must not be empty, as the result of min_element is
// dereferenced.
QString sortedFirst(const QSet<QString> &ids)
{
    return *std::min_element(ids.cbegin(), ids.cend());
}

} // namespace

RealtimeService::RealtimeService(Session &session, Stores &stores, Options options, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_stores(stores)
    , m_options(std::move(options))
{
    // The factory has to exist before the latency timer and the loop are made from it. The loop
    // gets a bare pointer, which stays valid because m_options is declared before m_retry and so
    // is destroyed after it.
    if (!m_options.connection.timers)
        m_options.connection.timers = std::make_shared<QtHubTimerFactory>();
    if (!m_options.monotonicNowNs)
        m_options.monotonicNowNs = elapsedNowNs;
    m_latencyTimer = m_options.connection.timers->createTimer();
    m_retry = std::make_unique<HubRetryLoop>(HubRetryLoop::Options{
        .intervalMs = m_options.retryIntervalMs,
        .timers = m_options.connection.timers.get(),
        .resumeSignals = m_options.resumeSignals,
        .wanted = [this] { return wantsAnotherStart(); },
        .start = [this] { startSignalR(); },
    });
    connect(m_retry.get(), &HubRetryLoop::trying, this, &RealtimeService::retrying);
}

RealtimeService::~RealtimeService()
{
    // The signals are cut before the stop, so that a closing connection cannot reach the handler
    // that writes to the stores and arms the retry loop during destruction.
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->stop();
    }
}

bool RealtimeService::isConnected() const
{
    return m_connection && m_connection->state() == HubConnection::State::Connected;
}

// Tells only that an entry is stored, not that the token in it is still accepted.
bool RealtimeService::hasStoredAccessToken() const
{
    return m_session.storage().readStoredToken(StoredSession::accessTokenEntry).has_value();
}

// A connection in its own automatic reconnect counts as down: a resume replaces its remaining
// delays with a start now.
bool RealtimeService::wantsAnotherStart() const
{
    return m_wanted && !isConnected() && !m_startInProgress && hasStoredAccessToken();
}

void RealtimeService::setStatus(const QString &status)
{
    m_stores.realtime.setStatus(status);
}

void RealtimeService::setLatency(std::optional<int> latency)
{
    m_stores.realtime.setLatency(latency);
}

// Changes the local member entry only; nothing is sent to the hub, and without a stored user id
// nothing happens.
void RealtimeService::showOwnPresence(const QString &status)
{
    if (const auto ownId = m_session.readStoredUserId())
        m_stores.server.updateMemberStatus(*ownId, status);
}

QFuture<void> RealtimeService::startSignalR()
{
    // Set before the token is asked for, because the failure branch below calls scheduleNext,
    // which arms nothing unless a start is wanted.
    m_wanted = true;
    auto promise = async::startedPromise<void>();
    QFuture<void> result = promise->future();
    // The token request is the session's shared refresh: others may wait for it too.
    async::whenFinished(m_session.getValidAccessToken({.minValiditySeconds = 60}), this,
                        [this, promise](std::optional<std::optional<QString>> token) {
                            // The outer optional is empty when the request ended without a result,
                            // the inner one when it brought no token. Both count as being
                            // disconnected for now.
                            if (!token || !*token) {
                                setStatus(statusDisconnected);
                                setLatency(std::nullopt);
                                // A refresh the network cut short leaves the session stored.
                                m_retry->scheduleNext();
                                promise->finish();
                                return;
                            }
                            // A start or reconciliation cut short by a teardown ends this start
                            // unfinished: the promise going with it reports "cancelled", as before.
                            if (isConnected()) {
                                // With a live connection a start comes down to a reconciliation.
                                // Its outcome is not looked at beyond being there, so a failed
                                // group call finishes this promise too.
                                async::whenFinished(reconcileSubscriptions(), this,
                                                    [promise](std::optional<HubOutcome> outcome) {
                                                        if (outcome)
                                                            promise->finish();
                                                    });
                                return;
                            }
                            // Looked at after the token has come, not before: two callers may wait
                            // for the same token, the first then builds the connection and sets
                            // the mark, and the second finds it here and joins that start instead
                            // of tearing it down.
                            if (m_startInProgress) {
                                async::whenFinished(m_startInProgress->future(), this,
                                                    [promise](bool ok) {
                                                        if (ok)
                                                            promise->finish();
                                                    });
                                return;
                            }
                            // The wanted groups are kept, since the reconciliation after the start
                            // joins them from there.
                            teardown(true);
                            buildConnection();
                            auto start = async::startedPromise<void>();
                            // Each caller has a promise of its own and waits on this shared one.
                            // The mark is set before runStart, so that calls coming in from then
                            // on find the start.
                            m_startInProgress = start;
                            async::whenFinished(start->future(), this, [promise](bool ok) {
                                if (ok)
                                    promise->finish();
                            });
                            setStatus(statusConnecting);
                            runStart(start, false);
                        });
    return result;
}

void RealtimeService::buildConnection()
{
    HubConnectionOptions options = m_options.connection;
    // Asked of the session whenever the connection calls it, so a later reconnect is not tied to
    // the token of the first start. No token turns into an empty string.
    options.accessTokenFactory = [this] {
        return async::continueWith(
            m_session.getValidAccessToken({.minValiditySeconds = 60}), this,
            [](const std::optional<QString> &token) { return token.value_or(QString()); });
    };
    m_connection = std::make_unique<HubConnection>(options);
    // Raised here and in teardown, so no two connections share a number: the first has 1, its
    // teardown makes it 2, the next connection has 3. A callback that kept 1 never matches again.
    const quint64 generation = ++m_connectionGeneration;
    // Done before runStart, so that the handlers are in place for the first event the hub sends.
    if (m_options.registerEventHandlers)
        m_options.registerEventHandlers(*m_connection);

    connect(m_connection.get(), &HubConnection::reconnecting, this, [this] {
        // Makes the answer to a ping still under way stale, so that it can neither write a latency
        // nor arm the timer again.
        ++m_probeGeneration;
        m_latencyTimer->stop();
        setStatus(statusConnecting);
        setLatency(std::nullopt);
        // While connecting the own entries show the chosen presence.
        showOwnPresence(m_stores.presence.state().preference);
    });
    connect(m_connection.get(), &HubConnection::reconnected, this, [this, generation] {
        m_retry->cancel();
        // Hub groups belong to one connection id and do not survive a reconnect. With the joined
        // records emptied, the reconciliation sees each wanted group as missing and joins it
        // again; left filled, it would send nothing.
        m_joinedServers.clear();
        m_joinedChannel.reset();
        m_joinedConversation.reset();
        setStatus(statusConnected);
        if (m_options.publishPresence)
            m_options.publishPresence();
        async::whenFinished(
            reconcileSubscriptions(), this, [this, generation](std::optional<HubOutcome> outcome) {
                if (!outcome || generation != m_connectionGeneration)
                    return;
                // The connection stays open here and only the status shows the failure. After a
                // reconnect the probe waits for a complete rejoin, unlike after a first start.
                if (!outcome->ok()) {
                    qCWarning(lcHub) << "rejoining hub groups failed:" << outcome->error;
                    setStatus(statusError);
                    setLatency(std::nullopt);
                    return;
                }
                startLatencyProbe();
            });
    });
    // Runs only for a close the service did not ask for, as teardown and the destructor disconnect
    // this handler first. The wanted groups are left alone, so the next start joins them again.
    connect(m_connection.get(), &HubConnection::closed, this, [this] {
        m_joinedServers.clear();
        m_joinedChannel.reset();
        m_joinedConversation.reset();
        ++m_probeGeneration;
        m_latencyTimer->stop();
        setStatus(statusDisconnected);
        setLatency(std::nullopt);
        showOwnPresence(presenceOffline);
        // The connection's own retries are used up: the loop takes over.
        m_retry->scheduleNext();
    });
}

// Starts the current connection and allows one token refresh: a first unauthorised answer
// refreshes the session and calls this again with afterRefresh set, and a second one ends the
// start as disconnected. Without the flag a token the hub keeps refusing would loop between
// refresh and start.
void RealtimeService::runStart(std::shared_ptr<QPromise<void>> promise, bool afterRefresh)
{
    // Taken before the start goes out, to tell later whether the connection that answers is still
    // the current one.
    const quint64 generation = m_connectionGeneration;
    async::whenFinished(
        m_connection->start(), this,
        [this, promise, afterRefresh, generation](std::optional<HubOutcome> started) {
            if (!started)
                return; // the connection went with its start
            const HubOutcome &outcome = *started;
            if (generation != m_connectionGeneration) {
                finishStart(promise); // torn down meanwhile: whoever did that set the status
                return;
            }
            if (outcome.ok()) {
                onStarted(promise);
                return;
            }
            setLatency(std::nullopt);
            // A failure that a new token would not cure ends here. The promise still finishes
            // normally, so callers learn the result from the status, not from the future.
            if (!isUnauthorised(outcome.error)) {
                qCWarning(lcHub) << "hub start failed:" << outcome.error;
                setStatus(statusError);
                finishStart(promise);
                return;
            }
            if (afterRefresh) {
                setStatus(statusDisconnected);
                finishStart(promise);
                return;
            }
            // The session's single-flight refresh: shared, so it is left running.
            async::whenFinished(
                m_session.refreshSession(false), this,
                [this, promise, generation](std::optional<std::optional<SessionAnswer>> answer) {
                    if (!answer)
                        return;
                    if (generation != m_connectionGeneration) {
                        finishStart(promise);
                        return;
                    }
                    // No answer from the refresh ends this start, but finishStart arms another try
                    // if an access token is still stored.
                    if (!*answer) {
                        setStatus(statusDisconnected);
                        finishStart(promise);
                        return;
                    }
                    // The same connection object is started again, so the generation is unchanged
                    // and the event handlers need no second registration.
                    runStart(promise, true);
                });
        });
}

// The status turns connected and the probe begins before any group is joined. The start itself
// counts as finished only after the joins have been tried, so callers waiting on it do not go on
// too early.
void RealtimeService::onStarted(std::shared_ptr<QPromise<void>> promise)
{
    const quint64 generation = m_connectionGeneration;
    m_retry->cancel();
    setStatus(statusConnected);
    startLatencyProbe();
    if (m_options.publishPresence)
        m_options.publishPresence();
    async::whenFinished(reconcileSubscriptions(), this,
                        [this, promise, generation](std::optional<HubOutcome> outcome) {
                            if (!outcome)
                                return;
                            // A failure from an older connection must not overwrite the status of
                            // its successor, but its promise still has to be finished below.
                            if (!outcome->ok() && generation == m_connectionGeneration) {
                                qCWarning(lcHub) << "joining hub groups failed:" << outcome->error;
                                setStatus(statusError);
                                setLatency(std::nullopt);
                            }
                            finishStart(promise);
                        });
}

void RealtimeService::finishStart(std::shared_ptr<QPromise<void>> promise)
{
    // Only the start that is still the current one clears the mark; a teardown already did.
    if (m_startInProgress == promise)
        m_startInProgress.reset();
    // Must come after the mark is cleared: wantsAnotherStart is false while a start is in
    // progress, and the loop would then stop its timer instead of arming it. After a successful
    // start the live connection makes this call a plain stop.
    m_retry->scheduleNext();
    promise->finish();
}

QFuture<void> RealtimeService::stopSignalR()
{
    // Cleared first, so that nothing below can arm another try.
    m_wanted = false;
    m_retry->cancel();
    // Forgets the wanted groups as well, so a later start joins only what is asked for anew. The
    // status and presence are set by hand because teardown cuts off the closed handler that would
    // otherwise do it.
    teardown(false);
    setStatus(statusDisconnected);
    setLatency(std::nullopt);
    showOwnPresence(presenceOffline);
    return finished();
}

QFuture<void> RealtimeService::restartSignalR()
{
    return async::continueWith(m_session.getValidAccessToken({.minValiditySeconds = 30}), this,
                               [this](const std::optional<QString> &token) {
                                   // Without a token the restart becomes a full stop, which drops
                                   // the wanted groups and ends the retries.
                                   if (!token)
                                       return stopSignalR();
                                   // Needed before the start: with the old connection still up,
                                   // startSignalR would only reconcile the groups and the hub
                                   // would keep the old token.
                                   teardown(true);
                                   return startSignalR();
                               });
}

// Drops the connection and what is known of it, and leaves the shown status to the caller. With
// keepDesired the wanted groups survive for the next connection. The joined groups and the probe
// are reset even when there is no connection.
void RealtimeService::teardown(bool keepDesired)
{
    m_joinedServers.clear();
    m_joinedChannel.reset();
    m_joinedConversation.reset();
    ++m_probeGeneration;
    m_latencyTimer->stop();
    setLatency(std::nullopt);
    if (!keepDesired) {
        m_desiredServers.clear();
        m_desiredChannel.reset();
        m_desiredConversation.reset();
    }
    if (!m_connection)
        return;
    // Detach first, so callbacks of the old connection while it stops find no current one.
    std::unique_ptr<HubConnection> old = std::move(m_connection);
    // From here callbacks of the old connection fail their generation check.
    ++m_connectionGeneration;
    // Gives up this service's hold on the shared start; finishStart, should it still run for that
    // start, finds another mark or none and leaves it alone.
    m_startInProgress.reset();
    old->disconnect(this);
    if (old->state() != HubConnection::State::Disconnected)
        old->stop();
    // Ownership passes to the event loop, so the object outlives this call and any of its own
    // functions still on the stack.
    old.release()->deleteLater();
}

QFuture<HubOutcome> RealtimeService::reconcileSubscriptions()
{
    // Being down counts as success, as the next start or reconnect runs a reconciliation of its
    // own.
    if (!isConnected())
        return QtFuture::makeReadyFuture(HubOutcome::success());
    auto promise = std::make_shared<QPromise<HubOutcome>>();
    promise->start();
    QFuture<HubOutcome> result = promise->future();
    runReconcileStep(promise, m_connectionGeneration);
    return result;
}

// One hub method at a time, chosen afresh from the sets after each completes, in the order:
// leave the stale channel, leave the stale conversation, leave unwanted servers, join wanted
// servers, join the channel, join the conversation.
void RealtimeService::runReconcileStep(std::shared_ptr<QPromise<HubOutcome>> promise,
                                       quint64 generation)
{
    auto done = [promise](HubOutcome outcome) {
        promise->addResult(std::move(outcome));
        promise->finish();
    };
    // A pass whose connection was replaced or lost ends as a success and leaves the remaining work
    // to the next connection.
    if (generation != m_connectionGeneration || !isConnected()) {
        done(HubOutcome::success());
        return;
    }

    QString method;
    QString id;
    // The change to the joined records waits until the hub has accepted the call. After a failure
    // they still show the old state, so the next pass picks the same step again.
    std::function<void()> apply;
    // With a and b joined and b and c wanted, a is to leave and c to join. The first step leaves
    // a, the second joins c, and the third finds no difference and ends the pass.
    const QSet<QString> toLeave = m_joinedServers - m_desiredServers;
    const QSet<QString> toJoin = m_desiredServers - m_joinedServers;
    // True both when another channel is wanted and when none is. In a move from x to y this step
    // leaves x and empties the record, and a later step joins y.
    if (m_joinedChannel && m_joinedChannel != m_desiredChannel) {
        method = QStringLiteral("LeaveChannel");
        id = *m_joinedChannel;
        apply = [this] {
            m_joinedChannel.reset();
        };
    } else if (m_joinedConversation && m_joinedConversation != m_desiredConversation) {
        method = QStringLiteral("LeaveConversation");
        id = *m_joinedConversation;
        apply = [this] {
            m_joinedConversation.reset();
        };
    } else if (!toLeave.isEmpty()) {
        method = QStringLiteral("LeaveServer");
        id = sortedFirst(toLeave);
        apply = [this, id] {
            m_joinedServers.remove(id);
        };
    } else if (!toJoin.isEmpty()) {
        method = QStringLiteral("JoinServer");
        id = sortedFirst(toJoin);
        apply = [this, id] {
            m_joinedServers.insert(id);
        };
    } else if (m_desiredChannel && m_desiredChannel != m_joinedChannel) {
        method = QStringLiteral("JoinChannel");
        id = *m_desiredChannel;
        apply = [this, id] {
            m_joinedChannel = id;
        };
    } else if (m_desiredConversation && m_desiredConversation != m_joinedConversation) {
        method = QStringLiteral("JoinConversation");
        id = *m_desiredConversation;
        apply = [this, id] {
            m_joinedConversation = id;
        };
    } else {
        done(HubOutcome::success());
        return;
    }

    async::whenFinished(
        m_connection->invoke(method, {id}), this,
        [this, promise, generation, apply, done](std::optional<HubOutcome> outcome) {
            if (!outcome)
                return;
            // The first failure ends the pass, and the steps that would have followed are not
            // tried.
            if (!outcome->ok()) {
                done(*outcome);
                return;
            }
            // An answer that belongs to a replaced connection must not mark a group as joined or
            // left on the new one. The next step then sees the changed generation and ends the
            // pass.
            if (generation == m_connectionGeneration)
                apply();
            runReconcileStep(promise, generation);
        });
}

// Drops the outcome: the caller learns that the pass is over, not whether it worked.
QFuture<void> RealtimeService::reconcileAndWait()
{
    return async::continueWith(reconcileSubscriptions(), this, [](const HubOutcome &) {});
}

// After a join was wished for: with a session, a connection that is down is started (its
// reconciliation joins), a live one reconciles now.
QFuture<void> RealtimeService::joinWanted()
{
    // The wish is already recorded by the caller, so a start after sign-in still joins the group.
    if (!hasStoredAccessToken())
        return finished();
    // The start is not waited for, so the join finishes at once. A connection that is still
    // connecting goes to the last line instead, where the reconciliation does nothing yet and the
    // start joins the group later.
    if (!m_connection || m_connection->state() == HubConnection::State::Disconnected) {
        startSignalR();
        return finished();
    }
    return reconcileAndWait();
}

// Wishes for servers add up in a set, so asking twice for one changes nothing.
QFuture<void> RealtimeService::joinServer(const QString &serverId)
{
    m_desiredServers.insert(serverId);
    return joinWanted();
}

QFuture<void> RealtimeService::leaveServer(const QString &serverId)
{
    m_desiredServers.remove(serverId);
    // With the connection down there is nothing to tell the hub, so removing both records is
    // enough.
    if (!m_connection || m_connection->state() == HubConnection::State::Disconnected) {
        m_joinedServers.remove(serverId);
        return finished();
    }
    return reconcileAndWait();
}

// One channel is wanted at a time: a new wish replaces the last, and the reconciliation leaves the
// old channel before it joins this one.
QFuture<void> RealtimeService::joinChannel(const QString &channelId)
{
    m_desiredChannel = channelId;
    return joinWanted();
}

QFuture<void> RealtimeService::leaveChannel(const QString &channelId)
{
    // Only the wish for this same channel is withdrawn. If y was wished for after x, a late leave
    // of x keeps y, and the reconciliation leaves x and joins y.
    if (m_desiredChannel == channelId)
        m_desiredChannel.reset();
    // A channel not recorded as joined needs no call to the hub.
    if (m_joinedChannel != channelId)
        return finished();
    return reconcileAndWait();
}

QFuture<void> RealtimeService::joinConversation(const QString &conversationId)
{
    m_desiredConversation = conversationId;
    return joinWanted();
}

QFuture<void> RealtimeService::leaveConversation(const QString &conversationId)
{
    // As with channels, a late leave must not withdraw a newer wish for another conversation.
    if (m_desiredConversation == conversationId)
        m_desiredConversation.reset();
    if (m_joinedConversation != conversationId)
        return finished();
    return reconcileAndWait();
}

// A signal for the moment only: without a connection it is dropped, not kept for later, and its
// outcome is ignored.
void RealtimeService::sendTyping(const QString &channelId)
{
    if (isConnected())
        m_connection->invoke(QStringLiteral("StartTyping"), {channelId});
}

void RealtimeService::sendConversationTyping(const QString &conversationId)
{
    if (isConnected())
        m_connection->invoke(QStringLiteral("StartConversationTyping"), {conversationId});
}

// Sends one ping and arms the timer only when the answer is in, so a slow hub does not gather
// overlapping pings. The new generation ends an earlier chain of probes, which keeps calling this
// twice from leaving two running.
void RealtimeService::startLatencyProbe()
{
    const quint64 generation = ++m_probeGeneration;
    m_latencyTimer->stop();
    if (!isConnected()) {
        setLatency(std::nullopt);
        return;
    }
    const qint64 started = m_options.monotonicNowNs();
    async::whenFinished(
        m_connection->invoke(QStringLiteral("Ping")), this,
        [this, generation, started](std::optional<HubOutcome> outcome) {
            if (!outcome || generation != m_probeGeneration)
                return;
            if (outcome->ok()) {
                // Nanoseconds to milliseconds, rounded to the nearest: 41,600,000 gives 41.6 and
                // is shown as 42. The lower bound of 0 covers a supplied clock that steps back.
                const double elapsedMs = double(m_options.monotonicNowNs() - started) / 1e6;
                setLatency(std::max(0, int(std::lround(elapsedMs))));
            } else {
                setLatency(std::nullopt);
            }
            // Armed after a failed ping too, so the latency comes back once the hub answers again.
            m_latencyTimer->start(m_options.latencyProbeIntervalMs, [this, generation] {
                if (generation == m_probeGeneration)
                    startLatencyProbe();
            });
        });
}

} // namespace corvane::realtime
