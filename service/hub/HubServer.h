#pragma once

#include "service/core/RealtimeEvents.h"
#include "service/hub/HubAccess.h"
#include "service/hub/HubClientConnection.h"
#include "service/hub/HubGroups.h"
#include "service/hub/HubMethods.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <variant>

class QWebSocket;

namespace corvane::service::hub {

struct HubSettings
{
    HubTimings timings;
    // How long a connection token from negotiate stays usable for opening the WebSocket.
    std::chrono::milliseconds negotiationLifetime{60000};
    // How often the keep-alive and time-out checks run; zero leaves them to calls of tick().
    std::chrono::milliseconds tickInterval{1000};
    qsizetype maxMessageSize = 64 * 1024;
};

struct HubHttpReply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};

// A WebSocket request that passed the checks and may be attached.
struct HubAdmission
{
    QString connectionId;
    QString userId;
};

struct HubRefusal
{
    int status;
    QString reason;
};

// The realtime hub at /hubs/chat: negotiate, the WebSocket transport with the JSON hub
// protocol, groups and the delivery of the events the REST side publishes.
class HubServer : public QObject, public RealtimeEvents, private HubClientConnectionHost
{
    Q_OBJECT
public:
    // `presence` may be null.
    HubServer(TokenVerifier verifier, HubDirectory &directory, HubPresence *presence,
              HubSettings settings = {}, HubClock clock = {}, QObject *parent = nullptr);
    ~HubServer() override;

    // POST {hub}/negotiate. `authorization` is the raw Authorization header value.
    HubHttpReply negotiate(const QUrlQuery &query, const QByteArray &authorization);
    // The checks on the WebSocket request: the access token, and the connection token from
    // negotiate, which only the user it was issued to may use.
    std::variant<HubAdmission, HubRefusal> admit(const QUrlQuery &query,
                                                 const QByteArray &authorization);
    // The same checks without using up the connection token, for refusing an upgrade
    // request with a plain HTTP answer before the WebSocket handshake.
    std::optional<HubRefusal> precheck(const QUrlQuery &query,
                                       const QByteArray &authorization) const;
    // Takes ownership of an upgraded socket that `admit` let through.
    void attach(const HubAdmission &admission, QWebSocket *socket);
    // For servers that upgrade before anything can be checked: admits by the socket's own
    // request and closes it with a policy-violation code when refused.
    void acceptWebSocket(QWebSocket *socket);

    void publish(const QStringList &groups, const QString &target,
                 const QJsonArray &arguments) override;

    // Runs the keep-alive, time-out and expiry checks at the clock's current time.
    void tick();

    qsizetype connectionCount() const { return m_connections.size(); }
    qsizetype openConnectionCount(const QString &userId) const;
    HubGroups &groups() { return m_groups; }

    // For tests of clients. Every group the user's open connections are in.
    QSet<QString> groupsOfUser(const QString &userId) const;
    // Cuts every connection's socket without a Close message, as a failing network would.
    void dropAllConnections();
    // Sees every invocation a client makes, before it runs.
    using InvocationObserver = std::function<void(const QString &userId, const QString &target,
                                                  const QJsonArray &arguments)>;
    void setInvocationObserver(InvocationObserver observer) { m_observer = std::move(observer); }

private:
    void handshakeCompleted(HubClientConnection &connection) override;
    void invocationReceived(HubClientConnection &connection, const HubMessage &message) override;
    void connectionEnded(HubClientConnection &connection) override;
    void deliver(const QList<HubClientConnection *> &connections, const QByteArray &records,
                 const QString &exceptUserId);
    std::variant<HubAdmission, HubRefusal> check(const QUrlQuery &query,
                                                 const QByteArray &authorization) const;
    std::optional<QString> authenticate(const QUrlQuery &query,
                                        const QByteArray &authorization) const;
    qint64 now() const { return m_clock(); }

    struct PendingConnection
    {
        QString connectionId;
        QString userId;
        qint64 expiresAt;
    };

    TokenVerifier m_verifier;
    HubPresence *m_presence;
    HubSettings m_settings;
    HubClock m_clock;
    HubGroups m_groups;
    HubMethods m_methods;
    QHash<QString, PendingConnection> m_pending; // by connection token
    QSet<HubClientConnection *> m_connections;   // children of this server
    QHash<QString, int> m_openByUser;
    QTimer m_ticker;
    InvocationObserver m_observer;
};

} // namespace corvane::service::hub
