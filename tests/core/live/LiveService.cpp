#include "tests/core/live/LiveService.h"

#include "service/core/DemoSeed.h"
#include "service/core/Service.h"
#include "service/hub/HubServer.h"

#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace corvane::test {

LiveService::LiveService(Storage storage)
{
    QObject::connect(&m_portHolder, &QTcpServer::newConnection, &m_portHolder, [this] {
        while (QTcpSocket *connection = m_portHolder.nextPendingConnection()) {
            connection->abort();
            connection->deleteLater();
        }
    });
    if (storage == Storage::Folder) {
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid()) {
            m_error = m_folder->errorString();
            return;
        }
    }
    if (!startService(0))
        return;
    service::seedDemo(m_service->context());
}

bool LiveService::restart()
{
    m_service.reset();
    m_portHolder.close();
    return startService(m_port);
}

bool LiveService::startService(quint16 port)
{
    service::ServiceOptions options;
    options.inMemory = !m_folder;
    if (m_folder)
        options.dataDir = m_folder->path();
    options.port = port;
    options.api.passwordHashing = service::crypto::HashStrength::Fast;
    options.clock = [shift = m_clockShiftSeconds] {
        return QDateTime::currentDateTimeUtc().addSecs(*shift);
    };
    auto started = std::make_unique<service::Service>();
    if (!started->start(options)) {
        m_error = started->errorString();
        return false;
    }
    started->hub().setInvocationObserver(
        [this](const QString &userId, const QString &target, const QJsonArray &arguments) {
            m_invocations.append({userId, target, arguments});
        });
    started->http().setRequestGate(
        [this](const service::http::HttpRequest &request, std::function<void()> handle) {
            m_requests.append({request.method, request.target, request.path, request.body});
            const bool held =
                std::any_of(m_holdPrefixes.cbegin(), m_holdPrefixes.cend(),
                            [&](const QString &prefix) { return request.path.startsWith(prefix); });
            if (held)
                m_held.append(std::move(handle));
            else
                handle();
        });
    started->http().setAnswerGate([this](const service::http::HttpRequest &request,
                                         service::http::HttpResponse answer,
                                         std::function<void(service::http::HttpResponse)> send) {
        const auto matches = [&](const QString &prefix) {
            return request.path.startsWith(prefix);
        };
        for (auto failing = m_failing.begin(); failing != m_failing.end(); ++failing) {
            if (matches(failing.key()) && failing.value() > 0) {
                --failing.value();
                send(service::http::HttpResponse::json(
                    503, QJsonObject{
                             {QStringLiteral("code"), QStringLiteral("unavailable")},
                             {QStringLiteral("message"), QStringLiteral("The service is busy.")}}));
                return;
            }
        }
        const auto held = [&](const AnswerHold &hold) {
            return matches(hold.pathPrefix) &&
                   (hold.method.isEmpty() || hold.method == request.method);
        };
        if (std::any_of(m_holdAnswers.cbegin(), m_holdAnswers.cend(), held))
            m_heldAnswers.append([send, answer] { send(answer); });
        else
            send(std::move(answer));
    });
    m_port = started->port();
    m_service = std::move(started);
    return true;
}

LiveService::~LiveService() = default;

void LiveService::releaseHeldRequests()
{
    m_holdPrefixes.clear();
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const std::function<void()> &handle : held)
        handle();
}

void LiveService::releaseHeldAnswers()
{
    m_holdAnswers.clear();
    const QList<std::function<void()>> held = std::exchange(m_heldAnswers, {});
    for (const std::function<void()> &send : held)
        send();
}

void LiveService::banPlatformWide(const QString &username)
{
    if (m_service)
        m_service->database().exec(
            QStringLiteral("UPDATE users SET platform_banned = 1 WHERE username = ?"), {username});
}

ServiceEndpoints LiveService::endpoints() const
{
    const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
    return ServiceEndpoints{origin, origin};
}

bool LiveService::addChannelHistory(const QString &channelId, int count)
{
    return m_service && service::seedChannelHistory(m_service->context(), channelId, count);
}

QString LiveService::lookup(const QString &sql, const QString &value) const
{
    if (!m_service)
        return {};
    return m_service->database().scalar(sql, {value}).toString();
}

QString LiveService::userId(const QString &username) const
{
    return lookup(QStringLiteral("SELECT id FROM users WHERE username = ?"), username);
}

QString LiveService::serverId(const QString &name) const
{
    return lookup(QStringLiteral("SELECT id FROM servers WHERE name = ?"), name);
}

QString LiveService::channelId(const QString &name) const
{
    return lookup(QStringLiteral("SELECT id FROM channels WHERE name = ?"), name);
}

QString LiveService::conversationId(const QString &name) const
{
    return lookup(QStringLiteral("SELECT id FROM conversations WHERE name = ?"), name);
}

QString LiveService::userStatus(const QString &userId) const
{
    return lookup(QStringLiteral("SELECT status FROM users WHERE id = ?"), userId);
}

QSet<QString> LiveService::hubGroupsOf(const QString &userId) const
{
    return m_service ? m_service->hub().groupsOfUser(userId) : QSet<QString>{};
}

qsizetype LiveService::openHubConnections(const QString &userId) const
{
    return m_service ? m_service->hub().openConnectionCount(userId) : 0;
}

qsizetype LiveService::requestsTo(const QString &path) const
{
    return std::count_if(m_requests.cbegin(), m_requests.cend(),
                         [&](const Request &request) { return request.path == path; });
}

QStringList LiveService::invocationLines(const QString &userId) const
{
    QStringList lines;
    for (const Invocation &invocation : m_invocations) {
        if (invocation.userId != userId || invocation.target == QStringLiteral("Ping"))
            continue;
        lines.append(invocation.target + QLatin1Char(' ') + invocation.arguments.at(0).toString());
    }
    return lines;
}

void LiveService::dropHubConnections()
{
    if (m_service)
        m_service->hub().dropAllConnections();
}

void LiveService::stop()
{
    m_service.reset();
    if (!m_portHolder.isListening() && !m_portHolder.listen(QHostAddress::LocalHost, m_port))
        m_error = m_portHolder.errorString();
}

} // namespace corvane::test
