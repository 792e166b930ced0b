#pragma once

// One interface instance against the local service in-process: what the shell's tests drive.
// The service runs on a free loopback port with the demo data (users ada, bora, cem, deniz, eli,
// password "<name>-demo-pass"); the instance is the application's own AppContext with the
// machine's parts replaced by memory (credential store, local storage) and a recording host.

#include "AppContext.h"
#include "AuthApi.h"
#include "Catalogue.h"
#include "DemoSeed.h"
#include "NetworkPolicy.h"
#include "RecordingHost.h"
#include "Service.h"
#include "Session.h"
#include "SessionDoubles.h"
#include "SessionStorage.h"
#include "StoredSession.h"
#include "Stores.h"

#include <QHash>
#include <QTest>

#include <memory>

namespace corvane::test {

class MemoryLocalStorage final : public KeyValueStorage
{
public:
    QHash<QString, QString> items;
    bool isAvailable() const override { return true; }
    std::optional<QString> item(const QString &key) const override
    {
        return items.contains(key) ? std::optional<QString>(items.value(key)) : std::nullopt;
    }
    bool setItem(const QString &key, const QString &value) override
    {
        items.insert(key, value);
        return true;
    }
    bool removeItem(const QString &key) override
    {
        items.remove(key);
        return true;
    }
};

// The local service with the demo data, in memory, on a free loopback port.
class LiveService
{
public:
    LiveService()
    {
        service::ServiceOptions options;
        options.inMemory = true;
        options.port = 0;
        options.api.passwordHashing = service::crypto::HashStrength::Fast;
        service = std::make_unique<service::Service>();
        started = service->start(options);
        if (started)
            service::seedDemo(service->context());
    }

    ServiceEndpoints endpoints() const
    {
        const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(service->port()));
        return ServiceEndpoints{origin, origin};
    }

    std::unique_ptr<service::Service> service;
    bool started = false;
};

// An interface instance of one person against a LiveService.
class LiveApp
{
public:
    explicit LiveApp(const ServiceEndpoints &endpoints)
    {
        shell::AppConfig config;
        config.endpoints = endpoints;
        config.networkPolicy = std::make_shared<const net::NetworkPolicy>(
            net::NetworkPolicyConfig{endpoints.webOrigin, true});
        config.credentials = &credentials;
        config.localStorage = &localStorage;
        config.sessionStorage = &sessionStorage;
        config.host = &host;
        context = std::make_unique<shell::AppContext>(config, reloader);
        const QFuture<void> started = context->start();
        QTRY_VERIFY(started.isFinished());
    }

    // Signs in with the demo password through the REST client, as the sign-in view does.
    bool signIn(const QString &username)
    {
        auto login =
            context->catalogue().authApi.login(username, username + QStringLiteral("-demo-pass"));
        if (!QTest::qWaitFor([&] { return login.isFinished(); }, 10000) || !login.result().ok())
            return false;
        context->session().storeSession(login.result().value());
        return context->stores().auth.state().isAuthenticated;
    }

    MemoryCredentialStore credentials;
    MemoryLocalStorage localStorage;
    SessionStorage sessionStorage;
    RecordingHost host;
    RecordingReloader reloader;
    std::unique_ptr<shell::AppContext> context;
};

} // namespace corvane::test
