#pragma once

#include "Catalogue.h"
#include "Clock.h"
#include "KeyValueStorage.h"
#include "LocaleController.h"
#include "PresenceController.h"
#include "RealtimeService.h"
#include "RecordingHost.h"
#include "RestClient.h"
#include "RootController.h"
#include "ServerSnapshot.h"
#include "ServiceFixture.h"
#include "Session.h"
#include "SessionAuthPersistence.h"
#include "SessionDoubles.h"
#include "SessionStorage.h"
#include "StoredSession.h"
#include "Stores.h"
#include "Translate.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace corvane::test {

// The session is built before the realtime service it restarts; this forwards to it later.
class LateRealtime final : public RealtimeControl
{
public:
    realtime::RealtimeService *target = nullptr;
    QFuture<void> stopSignalR() override { return target->stopSignalR(); }
    QFuture<void> restartSignalR() override { return target->restartSignalR(); }
};

// loadServerSnapshot's requests over the REST catalogue; a refused request fails its future
// with the service's error.
class CatalogueSnapshotApi final : public ServerSnapshotApi
{
public:
    explicit CatalogueSnapshotApi(api::ServerApi &servers)
        : m_servers(servers)
    {}

    QFuture<Server> getServer(const QString &id) override { return value(m_servers.getServer(id)); }
    QFuture<QList<ChannelCategory>> getChannelCategories(const QString &id) override
    {
        return value(m_servers.getChannelCategories(id));
    }
    QFuture<QList<Channel>> getChannels(const QString &id) override
    {
        return value(m_servers.getChannels(id));
    }
    QFuture<QList<ServerMember>> getMembers(const QString &id) override
    {
        return value(m_servers.getMembers(id));
    }
    QFuture<MemberDirectoryPage> getMemberDirectoryPage(const QString &id) override
    {
        return value(m_servers.getMemberDirectoryPage(id));
    }
    QFuture<QList<ChannelReadState>> getChannelReadStates(const QString &id) override
    {
        return value(m_servers.getChannelReadStates(id));
    }
    QFuture<QList<Role>> getRoles(const QString &id) override
    {
        return value(m_servers.getRoles(id));
    }
    QFuture<QList<SlashCommand>> getCommands(const QString &id) override
    {
        return value(m_servers.getCommands(id));
    }
    QFuture<QList<VoiceChannelState>> getVoiceState(const QString &id) override
    {
        return value(m_servers.getVoiceState(id));
    }

private:
    template<typename T>
    static QFuture<T> value(QFuture<api::ApiResult<T>> future)
    {
        return future.then([](const api::ApiResult<T> &result) {
            if (!result.ok())
                throw result.error();
            return result.value();
        });
    }

    api::ServerApi &m_servers;
};

// The interface's client objects against the in-process service over loopback, nobody
// signed in, with a recording desktop host. The root controller is created by start().
struct RootFixture
{
    service::testing::ServiceFixture service;
    QTemporaryDir dir;
    MemoryCredentialStore credentials;
    SettingsFileStorage local{dir.filePath(QStringLiteral("local.ini"))};
    SessionStorage sessionStorage;
    StoredSession stored{credentials, local, sessionStorage};
    QNetworkAccessManager network;
    LateRealtime late;
    RecordingReloader reloader;
    std::unique_ptr<Session> session;
    std::unique_ptr<RestClient> rest;
    std::unique_ptr<api::Catalogue> catalogue;
    std::unique_ptr<CatalogueSnapshotApi> snapshots;
    SessionAuthPersistence persistence{stored};
    Stores stores{&persistence, &local};
    std::unique_ptr<realtime::RealtimeService> realtime;
    std::unique_ptr<presence::PresenceController> presence;
    l10n::LocaleController locale{[] {
        return QStringLiteral("en");
    }};
    RecordingHost host;
    int signOuts = 0;
    std::unique_ptr<shell::RootController> root;

    RootFixture()
    {
        ServiceEndpoints endpoints;
        endpoints.apiOrigin =
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(service.service->port()));
        endpoints.webOrigin = endpoints.apiOrigin;
        session =
            std::make_unique<Session>(endpoints, stored, network, Clock::system(), late, reloader);
        session->setAuthStore(&stores.auth);
        stored.initialise();
        rest = std::make_unique<RestClient>(*session);
        catalogue = std::make_unique<api::Catalogue>(
            *rest, [](const QString &key, const QVariantMap &params) {
                return l10n::translate(QStringLiteral("en"), key, params);
            });
        snapshots = std::make_unique<CatalogueSnapshotApi>(catalogue->serverApi);

        realtime::RealtimeService::Options options;
        options.connection.hubUrl = endpoints.hubUrl();
        options.connection.network = &network;
        realtime = std::make_unique<realtime::RealtimeService>(*session, stores, options);
        late.target = realtime.get();

        presence::PresenceController::Options presenceOptions;
        presenceOptions.stores = &stores;
        presenceOptions.localStorage = &local;
        presence = std::make_unique<presence::PresenceController>(presenceOptions);
    }

    // `withHost` false: a run outside the desktop shell.
    shell::RootController &start(bool withHost = true)
    {
        root = std::make_unique<shell::RootController>(shell::RootController::Collaborators{
            .authApi = catalogue->authApi,
            .inviteApi = catalogue->inviteApi,
            .snapshotApi = *snapshots,
            .stores = stores,
            .realtime = *realtime,
            .presence = *presence,
            .locale = locale,
            .host = withHost ? &host : nullptr,
            .signOut = [this] { ++signOuts; },
        });
        root->start();
        return *root;
    }

    // An account of the service and its access token.
    QString registerUser(const QString &name)
    {
        return service::testing::tokenOf(service.registerUser(name));
    }

    // A one-time code that signs `token`'s owner in.
    QString handoffCode(const QString &token)
    {
        return service.call("POST", QStringLiteral("/auth/handoff"), QByteArray("{}"), token)
            .object()
            .value(QStringLiteral("code"))
            .toString();
    }

    // A server owned by `token`'s owner; answers its id.
    QString createServer(const QString &token, const QString &name)
    {
        return service
            .call("POST", QStringLiteral("/servers"), QJsonObject{{QStringLiteral("name"), name}},
                  token)
            .object()
            .value(QStringLiteral("id"))
            .toString();
    }

    QString createInvite(const QString &token, const QString &serverId)
    {
        return service
            .call("POST", QStringLiteral("/servers/%1/invites").arg(serverId),
                  QJsonObject{{QStringLiteral("isUnlimited"), true}}, token)
            .object()
            .value(QStringLiteral("code"))
            .toString();
    }

    // Signs `token`'s owner in through a hand-off code, as the sign-in view would store it.
    bool signIn(const QString &token)
    {
        QFuture<void> done = root->exchangeHandoffCode(handoffCode(token));
        return QTest::qWaitFor([&] { return done.isFinished(); }, 10000) &&
               stores.auth.state().isAuthenticated;
    }

    QStringList toasts(const QString &type) const
    {
        QStringList texts;
        for (const Toast &toast : stores.toast.state().toasts) {
            if (toast.type == type)
                texts.append(toast.message);
        }
        return texts;
    }

    std::optional<QString> activeServer() const { return stores.server.state().activeServerId; }
};

template<typename T>
bool finishes(const QFuture<T> &future, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

} // namespace corvane::test
