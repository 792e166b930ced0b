#pragma once

// One interface instance against the local service in-process (LiveService, with the demo data:
// users ada, bora, cem, deniz, eli, password "<name>-demo-pass"): what the shell's tests drive.
// The instance is the application's own AppContext with the machine's parts replaced by memory
// (credential store, local storage) and a recording host.

#include "AppContext.h"
#include "AuthApi.h"
#include "Catalogue.h"
#include "EventDoubles.h"
#include "LiveService.h"
#include "NetworkPolicy.h"
#include "RecordingHost.h"
#include "Session.h"
#include "SessionDoubles.h"
#include "SessionStorage.h"
#include "StoredSession.h"
#include "Stores.h"

#include <QTest>

#include <memory>

namespace corvane::test {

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
    MemoryStorage localStorage;
    SessionStorage sessionStorage;
    RecordingHost host;
    RecordingReloader reloader;
    std::unique_ptr<shell::AppContext> context;
};

} // namespace corvane::test
