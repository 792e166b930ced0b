#pragma once

#include "session/ServiceEndpoints.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace corvane::service {
class Service;
}

namespace corvane::test {

// The local reference service in-process on a free loopback port, in memory, with the demo
// community seeded (ada, bora, cem, deniz, eli; servers "Corvane Studio" and "Game Night").
// Its headers stay out of this one: tests see the service only through the client and the
// few questions below.
class LiveService
{
public:
    // One hub method a client invoked, as the service received it.
    struct Invocation
    {
        QString userId;
        QString target;
        QJsonArray arguments;
    };

    // Where the service keeps its data: in memory, or in a folder of its own that outlives a
    // restart (slower; for tests that stop the service and start it again).
    enum class Storage
    {
        Memory,
        Folder
    };

    explicit LiveService(Storage storage = Storage::Memory);
    ~LiveService();
    LiveService(const LiveService &) = delete;
    LiveService &operator=(const LiveService &) = delete;

    bool isRunning() const { return m_service != nullptr; }
    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    ServiceEndpoints endpoints() const;

    // Moves the service's clock (token issue and expiry) by this many seconds from real time.
    void shiftClock(qint64 seconds) { *m_clockShiftSeconds = seconds; }

    // Ids of the seeded data, looked up by user name, server name, channel name and
    // conversation name. Empty when unknown.
    QString userId(const QString &username) const;
    QString serverId(const QString &name) const;
    QString channelId(const QString &name) const;
    QString conversationId(const QString &name) const;

    // Adds `count` messages to a server's channel after what it holds (see seedChannelHistory
    // of the service): a busy channel for the benchmarks.
    bool addChannelHistory(const QString &channelId, int count);

    // The presence the service holds for the user ("online", "dnd", "offline", ...).
    QString userStatus(const QString &userId) const;

    // The hub groups ("server:<id>", "channel:<id>", ...) the user's open connections are in.
    QSet<QString> hubGroupsOf(const QString &userId) const;
    qsizetype openHubConnections(const QString &userId) const;
    // Every hub method invocation so far, in the order the service received them.
    const QList<Invocation> &invocations() const { return m_invocations; }
    // "JoinChannel <id>" lines of one user's invocations, without pings.
    QStringList invocationLines(const QString &userId) const;

    // One HTTP request as the service received it, before it was routed or answered.
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QString path;      // decoded, without the query
        QByteArray body;
    };
    // Every request so far, in the order the service received them.
    const QList<Request> &requests() const { return m_requests; }
    // How many requests with exactly this path ("/api/auth/handoff/exchange") it received.
    qsizetype requestsTo(const QString &path) const;

    // Holds back the answers to requests whose path starts with `pathPrefix` ("/api/servers/")
    // until releaseHeldRequests(), so that a test can act while they are in flight.
    void holdRequests(const QString &pathPrefix) { m_holdPrefixes.append(pathPrefix); }
    qsizetype heldRequests() const { return m_held.size(); }
    void releaseHeldRequests();
    // Handles requests whose path starts with `pathPrefix` at once but holds their answers
    // back until releaseHeldAnswers(): an answer made now reaches the client after later ones.
    // With a method ("GET"), only requests of that method.
    void holdAnswers(const QString &pathPrefix, const QByteArray &method = {})
    {
        m_holdAnswers.append({pathPrefix, method});
    }
    qsizetype heldAnswers() const { return m_heldAnswers.size(); }
    void releaseHeldAnswers();

    // Answers the next `times` requests whose path starts with `pathPrefix` with a 503, after
    // handling them: a failure of the network or of the service's host, not of the request.
    void failAnswers(const QString &pathPrefix, int times) { m_failing.insert(pathPrefix, times); }

    // Bans the account from the whole platform, as the platform's moderators do.
    void banPlatformWide(const QString &username);

    // Cuts every hub socket without a Close message, as a failing network would.
    void dropHubConnections();
    // Stops the service. Its port stays held while it is down, by a listener that cuts every
    // connection at once, so no other test's server can take it and answer in its place.
    void stop();
    // Starts a stopped service again on the same port with the same data (Storage::Folder),
    // as a service back after an outage.
    bool restart();

private:
    bool startService(quint16 port);
    QString lookup(const QString &sql, const QString &value) const;

    std::unique_ptr<QTemporaryDir> m_folder; // Storage::Folder only
    std::unique_ptr<service::Service> m_service;
    QTcpServer m_portHolder; // listening only while the service is stopped
    std::shared_ptr<qint64> m_clockShiftSeconds = std::make_shared<qint64>(0);
    QList<Invocation> m_invocations;
    QList<Request> m_requests;
    QStringList m_holdPrefixes;
    QList<std::function<void()>> m_held;
    struct AnswerHold
    {
        QString pathPrefix;
        QByteArray method; // empty: any
    };
    QList<AnswerHold> m_holdAnswers;
    QList<std::function<void()>> m_heldAnswers;
    QHash<QString, int> m_failing;
    QString m_error;
    quint16 m_port = 0;
};

} // namespace corvane::test
