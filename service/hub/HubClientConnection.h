#pragma once

#include "service/hub/HubCodec.h"

#include <QObject>
#include <QPointer>
#include <QWebSocket>

#include <chrono>
#include <functional>

namespace corvane::service::hub {

class HubClientConnection;

// The side of the server that a connection reports to.
class HubClientConnectionHost
{
public:
    virtual ~HubClientConnectionHost() = default;
    virtual void handshakeCompleted(HubClientConnection &connection) = 0;
    virtual void invocationReceived(HubClientConnection &connection, const HubMessage &message) = 0;
    // Called once, when the connection can send nothing more; its groups must go now.
    virtual void connectionEnded(HubClientConnection &connection) = 0;
};

// Milliseconds on a monotonic clock; tests pass their own.
using HubClock = std::function<qint64()>;

struct HubTimings
{
    std::chrono::milliseconds keepAliveInterval{15000};
    std::chrono::milliseconds clientTimeout{30000};
    std::chrono::milliseconds handshakeTimeout{15000};
};

// One client on the WebSocket transport: handshake, framing, keep-alive and time-outs.
// Time comes from the server's clock, so tests drive it without waiting.
class HubClientConnection : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        AwaitingHandshake,
        Open,
        Ended
    };

    // Takes ownership of the socket.
    HubClientConnection(QWebSocket *socket, QString connectionId, QString userId,
                        HubClientConnectionHost &host, qsizetype maxRecordSize, HubClock clock);
    ~HubClientConnection() override;

    const QString &connectionId() const { return m_connectionId; }
    const QString &userId() const { return m_userId; }
    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    // Whether the handshake ever completed, also after the connection ended.
    bool wasOpened() const { return m_wasOpened; }

    // Sends one or more encoded records; ignored unless the handshake has completed.
    void send(const QByteArray &records) { send(QString::fromUtf8(records)); }
    // The same, for records already decoded once for many connections.
    void send(const QString &records);
    void sendCompletion(const QString &invocationId, const std::optional<QJsonValue> &result,
                        const std::optional<QString> &error);
    // Sends a Close message (when open) and ends the connection.
    void close(const std::optional<QString> &error, bool allowReconnect = false);
    // Drops the socket at once, without a Close message or a close handshake.
    void abort();
    // Pings when idle, ends a connection whose client fell silent or never shook hands.
    void tick(qint64 nowMs, const HubTimings &timings);

private:
    void receive(QByteArrayView chunk);
    bool handleRecord(const QByteArray &record);
    void completeHandshake(const QByteArray &record);
    void end();

    QPointer<QWebSocket> m_socket;
    QString m_connectionId;
    QString m_userId;
    HubClientConnectionHost &m_host;
    RecordReader m_reader;
    State m_state = State::AwaitingHandshake;
    bool m_wasOpened = false;
    qint64 m_openedAt;
    qint64 m_lastReceived;
    qint64 m_lastSent;
    HubClock m_clock;
};

} // namespace corvane::service::hub
