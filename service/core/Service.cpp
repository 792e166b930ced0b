#include "Service.h"

#include "ApiError.h"
#include "ApiRouter.h"
#include "Crypto.h"
#include "Routes.h"

#include <QDir>
#include <QFileInfo>

namespace corvane::service {

Service::Service(QObject *parent)
    : QObject(parent)
{
    m_http.setErrorResponder(apiErrorResponse);
    http::HttpServerLimits limits;
    limits.maxBodySize = 2 * 1024 * 1024;
    m_http.setLimits(limits);
}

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
        key = crypto::randomBytes(32);
    } else {
        const QString dir = QDir::cleanPath(options.dataDir);
        if (dir.isEmpty() || !QDir().mkpath(dir)) {
            m_error = QStringLiteral("cannot create the data folder %1").arg(dir);
            return false;
        }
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
    m_error = m_db.open(databasePath);
    if (!m_error.isEmpty())
        return false;

    m_tokens =
        std::make_unique<AccessTokens>(key, options.accessTokenLifetimeSeconds, options.clock);
    m_context = std::make_unique<ApiContext>(m_db, *m_tokens, options.clock, options.api);
    m_router = std::make_unique<ApiRouter>(m_http, *m_context);
    registerAllRoutes(*m_router);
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
    return true;
}

void Service::setRealtimeEvents(RealtimeEvents *events)
{
    m_context->events = events;
}

void Service::setUploadStorage(UploadStorage *storage)
{
    m_context->uploads = storage;
}

} // namespace corvane::service
