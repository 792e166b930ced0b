#pragma once

#include "service/hub/HubAccess.h"
#include "service/hub/HubCodec.h"
#include "service/hub/HubServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace corvane::service::hub::test {

// Memberships held in sets, standing in for the stored data the service checks.
class TestDirectory : public HubDirectory
{
public:
    QSet<QString> servers;       // "user/server"
    QSet<QString> channels;      // "user/channel"
    QSet<QString> conversations; // "user/conversation"

    bool canJoinServer(const QString &userId, const QString &serverId) override
    {
        return servers.contains(userId + QLatin1Char('/') + serverId);
    }
    bool canJoinChannel(const QString &userId, const QString &channelId) override
    {
        return channels.contains(userId + QLatin1Char('/') + channelId);
    }
    bool canJoinConversation(const QString &userId, const QString &conversationId) override
    {
        return conversations.contains(userId + QLatin1Char('/') + conversationId);
    }
    std::optional<Typist> typist(const QString &userId) override
    {
        return Typist{userId + QStringLiteral("_name"), userId.toUpper()};
    }
};

class TestPresence : public HubPresence
{
public:
    QStringList events;
    void userConnected(const QString &userId) override
    {
        events.append(QStringLiteral("+") + userId);
    }
    void userDisconnected(const QString &userId) override
    {
        events.append(QStringLiteral("-") + userId);
    }
};

// A raw WebSocket peer that speaks the hub protocol by hand, so tests control every byte.
class RawHubClient : public QObject
{
    Q_OBJECT
public:
    explicit RawHubClient(QObject *parent = nullptr);

    bool open(const QUrl &url, const QByteArray &authorization = {});
    void sendRaw(const QByteArray &text) { m_socket.sendTextMessage(QString::fromUtf8(text)); }
    void sendHandshake() { sendRaw(QByteArray(R"({"protocol":"json","version":1})") + '\x1e'); }
    void invoke(const QString &target, const QJsonArray &arguments,
                const QString &invocationId = {});
    // Waits for the next record not yet taken; nothing on time-out.
    std::optional<QJsonObject> next(int timeoutMs = 5000);
    // Waits for the next record of this type, skipping pings.
    std::optional<QJsonObject> nextOfType(int type, int timeoutMs = 5000);
    // Waits for a completion of this invocation.
    std::optional<QJsonObject> completion(const QString &invocationId, int timeoutMs = 5000);
    bool waitForDisconnect(int timeoutMs = 5000);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Records received and not taken yet, without waiting.
    QList<QJsonObject> pending();
    // Invokes "Ping" and waits for its completion: true when nothing else came first. The hub
    // writes to one connection in order, so whatever it sent this client before it answered
    // the ping arrives before the answer; no fixed wait can be too short for that.
    bool receivesNothingBeforeAPing();
    QWebSocket &socket() { return m_socket; }
    bool receivedInvalidRecord() const { return m_invalid; }

private:
    QWebSocket m_socket;
    RecordReader m_reader{1 << 20};
    int m_fences = 0;
    QList<QJsonObject> m_records;
    bool m_invalid = false;
};

// A hub behind a real WebSocket server on loopback, with a clock the test moves by hand.
class HubFixture
{
public:
    explicit HubFixture(HubSettings settings = testSettings());

    static HubSettings testSettings();
    // Tokens "token-<user>" belong to <user>; anything else is refused.
    static std::optional<QString> verify(const QString &token);

    // negotiate as the user; the connection token, or empty when refused.
    QString negotiate(const QString &user);
    QUrl socketUrl(const QString &connectionToken, const QString &accessToken) const;
    // A client that negotiated, connected and finished the handshake.
    std::unique_ptr<RawHubClient> connect(const QString &user);
    void advance(qint64 ms)
    {
        clock += ms;
        hub->tick();
    }

    qint64 clock = 0;
    TestDirectory directory;
    TestPresence presence;
    std::unique_ptr<HubServer> hub;
    QWebSocketServer server{QStringLiteral("hub-test"), QWebSocketServer::NonSecureMode};
};

} // namespace corvane::service::hub::test
