/*
 * Provides both ends of a hub connection: a hub fed by a WebSocket server on loopback, and clients
 * that talk to it. Incoming text is cut into records and queued as it arrives. The waiting methods
 * run the event loop and take records from the front of that queue, so a record is handed out
 * once, in order of arrival. Taking is final, so a test has to ask for records in the order the
 * hub sends them.
 */
#include "tests/service/hub/HubTestSupport.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace corvane::service::hub::test {

RawHubClient::RawHubClient(QObject *parent)
    : QObject(parent)
{
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        QList<QByteArray> records;
        m_reader.append(text.toUtf8(), records);
        // One message may complete several records or none. A record that is not an object is
        // queued as an empty object, which looks like a good handshake answer; only m_invalid
        // tells them apart, and it stays set.
        for (const QByteArray &record : records) {
            const QJsonDocument document = QJsonDocument::fromJson(record);
            if (!document.isObject())
                m_invalid = true;
            m_records.append(document.object());
        }
    });
}

bool RawHubClient::open(const QUrl &url, const QByteArray &authorization)
{
    QNetworkRequest request(url);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QSignalSpy connected(&m_socket, &QWebSocket::connected);
    m_socket.open(request);
    // wait() reports only signals that arrive while it runs, so the size check covers a connection
    // made before it.
    return connected.wait(5000) || connected.size() > 0;
}

void RawHubClient::invoke(const QString &target, const QJsonArray &arguments,
                          const QString &invocationId)
{
    QJsonObject message{{QStringLiteral("type"), 1},
                        {QStringLiteral("target"), target},
                        {QStringLiteral("arguments"), arguments}};
    // Without an id the key is left out altogether, so there is nothing for completion() to match.
    if (!invocationId.isEmpty())
        message.insert(QStringLiteral("invocationId"), invocationId);
    sendRaw(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\x1e');
}

std::optional<QJsonObject> RawHubClient::next(int timeoutMs)
{
    if (m_records.isEmpty()) {
        (void)QTest::qWaitFor([this] { return !m_records.isEmpty(); }, timeoutMs);
    }
    if (m_records.isEmpty())
        return std::nullopt;
    return m_records.takeFirst();
}

// The time-out applies to each record, so pings can stretch the total: with 5000 ms and a ping
// every 3 seconds, the wait goes on. A record of another type ends it with nothing, and that
// record is lost to later calls.
std::optional<QJsonObject> RawHubClient::nextOfType(int type, int timeoutMs)
{
    while (auto record = next(timeoutMs)) {
        if (record->value(QLatin1String("type")).toInt() == type)
            return record;
        if (record->value(QLatin1String("type")).toInt() != int(MessageType::Ping))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QJsonObject> RawHubClient::completion(const QString &invocationId, int timeoutMs)
{
    auto record = nextOfType(int(MessageType::Completion), timeoutMs);
    // A completion for another invocation is consumed too, so overlapping calls must be awaited in
    // the order their answers come.
    if (!record || record->value(QLatin1String("invocationId")).toString() != invocationId)
        return std::nullopt;
    return record;
}

bool RawHubClient::receivesNothingBeforeAPing()
{
    // A fresh id for each fence, "fence-1" then "fence-2", keeps a late answer to an earlier one
    // from passing for this one. Since next() does not skip pings, a ping record also makes the
    // result false, and the record that came first is consumed.
    const QString id = QStringLiteral("fence-%1").arg(++m_fences);
    invoke(QStringLiteral("Ping"), {}, id);
    const auto record = next();
    return record && record->value(QLatin1String("type")).toInt() == int(MessageType::Completion) &&
           record->value(QLatin1String("invocationId")).toString() == id;
}

bool RawHubClient::waitForDisconnect(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
}

// Handles only what has already reached this process, so an empty list does not prove that the hub
// sent nothing; receivesNothingBeforeAPing() is the check for that.
QList<QJsonObject> RawHubClient::pending()
{
    QCoreApplication::processEvents();
    return std::exchange(m_records, {});
}

HubFixture::HubFixture(HubSettings settings)
{
    // The hub reads the time through this object's address, so the fixture must not move. The
    // clock, directory and presence are declared before the hub and so outlive it.
    hub = std::make_unique<HubServer>(&HubFixture::verify, directory, &presence, settings,
                                      [this] { return clock; });
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QWebSocketServer::newConnection, hub.get(), [this] {
        // Several connections may be waiting by the time the signal is handled, so the queue is
        // emptied until it returns null.
        while (QWebSocket *socket = server.nextPendingConnection())
            hub->acceptWebSocket(socket);
    });
}

HubSettings HubFixture::testSettings()
{
    HubSettings settings;
    settings.tickInterval = std::chrono::milliseconds(0);
    return settings;
}

std::optional<QString> HubFixture::verify(const QString &token)
{
    // "token-ada" gives "ada", while a bare "token-" is exactly 6 characters long and is refused,
    // so a user is never empty.
    if (token.startsWith(QLatin1String("token-")) && token.size() > 6)
        return token.sliced(6);
    return std::nullopt;
}

QString HubFixture::negotiate(const QString &user)
{
    const HubHttpReply reply = hub->negotiate(QUrlQuery(QStringLiteral("negotiateVersion=1")),
                                              "Bearer token-" + user.toUtf8());
    if (reply.status != 200)
        return {};
    return QJsonDocument::fromJson(reply.body)
        .object()
        .value(QLatin1String("connectionToken"))
        .toString();
}

// An empty argument leaves its query item out, which lets a test connect without an id or a token.
QUrl HubFixture::socketUrl(const QString &connectionToken, const QString &accessToken) const
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server.serverPort());
    url.setPath(QStringLiteral("/hubs/chat"));
    QUrlQuery query;
    if (!connectionToken.isEmpty())
        query.addQueryItem(QStringLiteral("id"), connectionToken);
    if (!accessToken.isEmpty())
        query.addQueryItem(QStringLiteral("access_token"), accessToken);
    url.setQuery(query);
    return url;
}

std::unique_ptr<RawHubClient> HubFixture::connect(const QString &user)
{
    auto client = std::make_unique<RawHubClient>();
    const QString token = negotiate(user);
    if (token.isEmpty() || !client->open(socketUrl(token, QStringLiteral("token-") + user)))
        return nullptr;
    client->sendHandshake();
    const auto answer = client->next();
    // Success is an empty object; any field in it, such as an error, counts as refusal. The answer
    // is taken off the queue here, so the caller's first next() sees what follows the handshake.
    if (!answer || !answer->isEmpty())
        return nullptr;
    return client;
}

} // namespace corvane::service::hub::test
