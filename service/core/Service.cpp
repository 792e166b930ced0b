/*
 * Assembles the service from an HTTP server, a database and a set of objects that refer to each
 * other, and starts it listening. start() obtains the keys and opens storage, creates each object
 * after the ones it depends on, mounts the routes, and opens the port last, so a request finds the
 * whole service in place. The shared state is the API context: it holds plain pointers to uploads,
 * events and media, while the Service owns the objects that start() puts behind them. A failed
 * step ends start() with false.
 */
#include "service/core/Service.h"

#include "service/api/ApiRouter.h"
#include "service/api/Routes.h"
#include "service/core/ApiError.h"
#include "service/core/Crypto.h"
#include "service/core/HubBridge.h"
#include "service/core/ObjectUploads.h"
#include "service/hub/HubEndpoint.h"
#include "service/hub/HubServer.h"
#include "service/objects/ObjectRoutes.h"
#include "service/objects/ObjectService.h"
#include "service/voice/VoiceRelay.h"

#include <QDir>
#include <QFileInfo>

namespace corvane::service {

Service::Service(QObject *parent)
    : QObject(parent)
{
    m_http.setErrorResponder(apiErrorResponse);
    http::HttpServerLimits limits;
    // 2 MiB, or 2,097,152 bytes, for routes that set no body limit of their own.
    limits.maxBodySize = 2 * 1024 * 1024;
    m_http.setLimits(limits);
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares. Members go in reverse order of declaration, so the relay and hub are destroyed before
// the context, tokens and database they use.
Service::~Service() = default;

bool Service::start(const ServiceOptions &options)
{
    if (!crypto::initialise()) {
        m_error = QStringLiteral("the cryptography library could not start");
        return false;
    }
    QByteArray key;
    QString databasePath;
    if (options.inMemory) {
        // A new random key per start means tokens signed in an earlier in-memory run no longer
        // verify.
        key = crypto::randomBytes(32);
    } else {
        const QString dir = QDir::cleanPath(options.dataDir);
        if (dir.isEmpty() || !QDir().mkpath(dir)) {
            m_error = QStringLiteral("cannot create the data folder %1").arg(dir);
            return false;
        }
        // mkpath() also succeeds for a folder that already exists, even a read-only one, so
        // writability needs its own check.
        const QFileInfo info(dir);
        if (!info.isDir() || !info.isWritable()) {
            m_error = QStringLiteral("the data folder %1 is not writable").arg(dir);
            return false;
        }
        key = AccessTokens::loadOrCreateKey(dir + QStringLiteral("/signing.key"), &m_error);
        if (key.isEmpty())
            return false;
        databasePath = dir + QStringLiteral("/corvane.sqlite3");
    }
    // open() returns an error text, and an empty one means success. The assignment also clears the
    // error of an earlier attempt.
    m_error = m_db.open(databasePath);
    if (!m_error.isEmpty())
        return false;
    if (!startObjects(options))
        return false;

    // The order matters from here on: the context takes the tokens by reference, the router and
    // bridge take the context, and the hub takes the bridge.
    m_tokens =
        std::make_unique<AccessTokens>(key, options.accessTokenLifetimeSeconds, options.clock);
    m_context = std::make_unique<ApiContext>(m_db, *m_tokens, options.clock, options.api);
    m_router = std::make_unique<ApiRouter>(m_http, *m_context);
    registerAllRoutes(*m_router);
    m_uploads = std::make_unique<ObjectUploads>(*m_objects);
    m_context->uploads = m_uploads.get();
    m_bridge = std::make_unique<HubBridge>(*m_context);
    m_hub = std::make_unique<hub::HubServer>(
        [this](const QString &token) -> std::optional<QString> {
            // Only a session of an existing account that is not banned opens the hub (a voice
            // media token carries the same signature but names no account).
            const auto userId = m_tokens->verify(token.toLatin1());
            if (!userId)
                return std::nullopt;
            try {
                // Looked up each time a token is checked, so a ban or a deleted account counts
                // even while the token itself is still valid.
                const auto user = m_db.one(
                    QStringLiteral("SELECT platform_banned FROM users WHERE id = ?"), {*userId});
                if (!user || user->value(0).toBool())
                    return std::nullopt;
            } catch (const ApiError &) {
                // A failed lookup refuses the connection instead of letting it in unchecked.
                return std::nullopt;
            }
            return userId;
        },
        *m_bridge, m_bridge.get());
    m_context->events = m_hub.get();
    mountHubAndObjects();
    // Answers requests that match no route: GET /nope gives a 404 with "No operation at GET
    // /nope."
    m_http.setFallback([](const http::HttpRequest &request) {
        return ApiError(404, QStringLiteral("common.resource_not_found"),
                        QStringLiteral("No operation at %1 %2.")
                            .arg(QString::fromLatin1(request.method), request.path))
            .toResponse();
    });

    if (!m_http.listen(options.bind, options.port)) {
        m_error = QStringLiteral("cannot listen on %1:%2: %3")
                      .arg(options.bind.toString())
                      .arg(options.port)
                      .arg(m_http.errorString());
        return false;
    }
    // Loopback for a wildcard bind: the address is handed to clients on this machine.
    const QString host = options.bind == QHostAddress::AnyIPv4 || options.bind == QHostAddress::Any
                             ? QStringLiteral("127.0.0.1")
                             : options.bind.toString();
    m_objects->setBaseUrl(QUrl(QStringLiteral("http://%1:%2/objects").arg(host).arg(port())));
    if (m_context->settings.mediaServerUrl.isEmpty())
        m_context->settings.mediaServerUrl =
            QStringLiteral("ws://%1:%2/media").arg(host).arg(port());
    return true;
}

// Creates the object service with its own upload key, separate from the token signing key. Must
// run before ObjectUploads is built, which takes a reference to the result.
bool Service::startObjects(const ServiceOptions &options)
{
    QByteArray key;
    std::unique_ptr<objects::ObjectStorage> storage;
    if (options.inMemory) {
        key = objects::UploadSigner::randomKey();
        storage = objects::ObjectStorage::inMemory();
    } else {
        const QString dir = QDir::cleanPath(options.dataDir);
        const auto stored = objects::UploadSigner::loadOrCreateKey(dir);
        if (!stored) {
            m_error = QStringLiteral("cannot read or write the upload key in %1").arg(dir);
            return false;
        }
        key = *stored;
        storage = objects::ObjectStorage::inFolder(dir + QStringLiteral("/objects"));
    }
    m_objects = std::make_unique<objects::ObjectService>(
        std::move(storage), std::make_unique<objects::UploadSigner>(key),
        QUrl(QStringLiteral("http://127.0.0.1/objects")));
    return true;
}

// Needs the hub, the object service and the context to exist already, and runs before listen() so
// these routes are there for the first connection.
void Service::mountHubAndObjects()
{
    objects::mountObjects(m_http, *m_objects);
    m_hubEndpoint = std::make_unique<hub::HubEndpoint>(*m_hub);
    m_hubEndpoint->mount(m_http);
    m_relay = std::make_unique<voice::VoiceRelay>(*m_context);
    m_relay->mount(m_http);
    m_context->media = m_relay.get();
}

// Call only after a successful start(), which creates the context and sets the hub as receiver; an
// earlier call would have no context to write to. The pointer is not owned here.
void Service::setRealtimeEvents(RealtimeEvents *events)
{
    m_context->events = events;
}

void Service::setUploadStorage(UploadStorage *storage)
{
    m_context->uploads = storage;
}

} // namespace corvane::service
