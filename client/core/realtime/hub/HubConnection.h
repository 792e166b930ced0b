#pragma once

#include "realtime/hub/HubProtocol.h"
#include "realtime/hub/HubTimers.h"

#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QWebSocket;

namespace corvane::realtime {

// The answer of a hub operation: a result value, or the reason it failed. Operations never
// throw; a caller checks ok().
struct HubOutcome
{
    QJsonValue result;
    QString error;

    bool ok() const { return error.isEmpty(); }
    static HubOutcome success(QJsonValue value = {}) { return {std::move(value), {}}; }
    static HubOutcome failure(QString reason) { return {{}, std::move(reason)}; }
};

struct HubConnectionOptions
{
    QUrl hubUrl;
    // Asked at the start of every connection attempt, reconnects included. An empty text
    // means no token: the requests then carry none.
    std::function<QFuture<QString>()> accessTokenFactory;
    QList<int> reconnectDelaysMs{0, 1000, 3000, 5000, 10000};
    int handshakeTimeoutMs = 15000;
    int keepAliveIntervalMs = 15000;
    int serverTimeoutMs = 30000;
    int maxNegotiateRedirects = 10;
    std::shared_ptr<HubTimerFactory> timers;  // Qt timers when empty
    QNetworkAccessManager *network = nullptr; // carries the negotiate request; required
    // Checked before any request or socket is opened; refused addresses fail the attempt.
    std::function<bool(const QUrl &)> isUrlAllowed;
};

// A client of a hub speaking the JSON hub protocol over WebSockets, with negotiation,
// keep-alive, server time-out and automatic reconnect on a list of delays.
class HubConnection : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Disconnected,
        Connecting,
        Connected,
        Reconnecting
    };
    Q_ENUM(State)

    using Handler = std::function<void(const QJsonArray &arguments)>;

    explicit HubConnection(HubConnectionOptions options, QObject *parent = nullptr);
    ~HubConnection() override;

    // Negotiates, opens the transport and completes the handshake. A failed start does not
    // reconnect by itself; its error text names the cause ("Unauthorized", "Status code '401'"
    // for a refused token).
    QFuture<HubOutcome> start();
    // Ends the connection (and any reconnect in progress); `closed` follows.
    void stop();
    // Invokes a hub method and waits for its completion.
    QFuture<HubOutcome> invoke(const QString &method, const QJsonArray &arguments = {});
    // Registers a handler for a server-to-client method; several may share a target.
    void on(const QString &target, Handler handler);

    State state() const { return m_state; }
    QString connectionId() const { return m_connectionId; }

signals:
    void stateChanged(corvane::realtime::HubConnection::State state);
    void reconnecting(const QString &error);
    void reconnected(const QString &connectionId);
    void closed(const QString &error);

private:
    using AttemptDone = std::function<void(const QString &error)>;

    void setState(State state);
    void beginAttempt(AttemptDone done);
    void negotiate(quint64 generation, QUrl url, QString token, int redirects);
    void openTransport(quint64 generation, const QUrl &url, const QString &connectionToken,
                       const QString &token);
    void finishAttempt(const QString &error);
    void onTextFrame(const QString &frame);
    void onRecord(const QByteArray &record);
    void onMessage(const HubMessage &message);
    void onTransportClosed();
    void connectionLost(const QString &error, bool allowReconnect);
    void scheduleReconnect(const QString &error);
    void sendRecord(const QByteArray &record);
    void restartKeepAlive();
    void restartServerTimeout();
    void stopTimers();
    void dropTransport();
    void failPendingInvocations(const QString &reason);

    HubConnectionOptions m_options;
    State m_state = State::Disconnected;
    QString m_connectionId;
    quint64 m_generation = 0; // bumped whenever an attempt or connection is abandoned
    QWebSocket *m_socket = nullptr;
    bool m_handshakeDone = false;
    RecordFramer m_framer;
    AttemptDone m_attemptDone;
    int m_reconnectAttempt = 0;
    quint64 m_nextInvocationId = 0;
    QHash<QString, std::shared_ptr<QPromise<HubOutcome>>> m_pending;
    QHash<QString, QList<Handler>> m_handlers;
    std::unique_ptr<HubTimer> m_handshakeTimer;
    std::unique_ptr<HubTimer> m_keepAliveTimer;
    std::unique_ptr<HubTimer> m_serverTimeoutTimer;
    std::unique_ptr<HubTimer> m_reconnectTimer;
};

} // namespace corvane::realtime
