#pragma once

#include "service/api/ApiContext.h"
#include "service/core/AccessTokens.h"
#include "service/http/HttpServer.h"
#include "service/storage/Database.h"

#include <QHostAddress>
#include <QObject>

#include <memory>

namespace corvane::service {

class ApiRouter;
class HubBridge;
class ObjectUploads;
namespace hub {
class HubEndpoint;
class HubServer;
} // namespace hub
namespace objects {
class ObjectService;
}
namespace voice {
class VoiceRelay;
}

struct ServiceOptions
{
    QString dataDir;       // where the database and the signing key live
    bool inMemory = false; // no files at all: a fresh database and key per start
    QHostAddress bind = QHostAddress::LocalHost;
    quint16 port = 8787; // 0: any free port, read back with port()
    int accessTokenLifetimeSeconds = 15 * 60;
    ApiSettings api;
    Clock clock = [] {
        return QDateTime::currentDateTimeUtc();
    };
};

// The REST side of the service on its HTTP server. The hub and object storage mount their
// routes on http() and plug into the REST side through setRealtimeEvents/setUploadStorage.
class Service : public QObject
{
    Q_OBJECT
public:
    explicit Service(QObject *parent = nullptr);
    ~Service() override;

    bool start(const ServiceOptions &options);
    QString errorString() const { return m_error; }
    quint16 port() const { return m_http.serverPort(); }

    http::HttpServer &http() { return m_http; }
    ApiContext &context() { return *m_context; }
    Database &database() { return m_db; }
    // The hub receives the events unless a test puts its own recorder here.
    void setRealtimeEvents(RealtimeEvents *events);
    void setUploadStorage(UploadStorage *storage);
    hub::HubServer &hub() { return *m_hub; }
    objects::ObjectService &objects() { return *m_objects; }
    voice::VoiceRelay &relay() { return *m_relay; }

private:
    bool startObjects(const ServiceOptions &options);
    void mountHubAndObjects();

    QString m_error;
    http::HttpServer m_http;
    Database m_db;
    std::unique_ptr<AccessTokens> m_tokens;
    std::unique_ptr<ApiContext> m_context;
    std::unique_ptr<ApiRouter> m_router;
    std::unique_ptr<objects::ObjectService> m_objects;
    std::unique_ptr<ObjectUploads> m_uploads;
    std::unique_ptr<HubBridge> m_bridge;
    std::unique_ptr<hub::HubServer> m_hub;
    std::unique_ptr<hub::HubEndpoint> m_hubEndpoint;
    std::unique_ptr<voice::VoiceRelay> m_relay;
};

} // namespace corvane::service
