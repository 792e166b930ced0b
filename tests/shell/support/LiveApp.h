#pragma once

// One interface instance against the local service in-process (LiveService, with the demo data:
// users ada, bora, cem, deniz, eli, password "<name>-demo-pass"): what the shell's tests drive.
// The instance is the application's own AppContext with the machine's parts replaced by memory
// (credential store, local storage) and a recording host.

#include "api/AuthApi.h"
#include "api/Catalogue.h"
#include "net/NetworkPolicy.h"
#include "session/Session.h"
#include "session/SessionStorage.h"
#include "session/StoredSession.h"
#include "shell/app/AppContext.h"
#include "stores/Stores.h"
#include "tests/core/live/LiveService.h"
#include "tests/core/realtime/events/EventDoubles.h"
#include "tests/core/session/SessionDoubles.h"
#include "tests/shell/support/RecordingHost.h"

#include <QTest>

#include <memory>

namespace corvane::test {

// What an interface instance is built from in tests: the service at `endpoints` (loopback
// allowed), and the machine's storage replaced by the given ones.
inline shell::AppConfig memoryAppConfig(const ServiceEndpoints &endpoints,
                                        CredentialStore &credentials, KeyValueStorage &local,
                                        SessionStorage &session)
{
    shell::AppConfig config;
    config.endpoints = endpoints;
    config.networkPolicy = std::make_shared<const net::NetworkPolicy>(
        net::NetworkPolicyConfig{endpoints.webOrigin, true});
    config.credentials = &credentials;
    config.localStorage = &local;
    config.sessionStorage = &session;
    return config;
}

// The texts of the toasts of one type ("success", "error", "info") on the stack, oldest first.
inline QStringList toastsOf(const Stores &stores, const QString &type)
{
    QStringList texts;
    for (const Toast &toast : stores.toast.state().toasts) {
        if (toast.type == type)
            texts.append(toast.message);
    }
    return texts;
}

// An interface instance of one person against a LiveService.
class LiveApp
{
public:
    // `startNow` false: the test sets the host up first, then calls build().
    explicit LiveApp(const ServiceEndpoints &endpoints, bool startNow = true)
        : m_endpoints(endpoints)
    {
        if (startNow)
            build();
    }

    // Builds the instance and reads its (empty) stored session, as at launch. `withHost` false:
    // a run outside the desktop shell.
    void build(bool withHost = true)
    {
        shell::AppConfig config =
            memoryAppConfig(m_endpoints, credentials, localStorage, sessionStorage);
        config.host = !withHost ? nullptr : realHost ? realHost : &host;
        config.voice = voice;
        config.voiceSession = voiceSession;
        context = std::make_unique<shell::AppContext>(config, reloader);
        context->locale().setLocalePreference(QStringLiteral("en"));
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
    shell::HostChannel *realHost = nullptr; // set before build(): a host that really acts
    RecordingReloader reloader;
    shell::VoiceControl *voice = nullptr; // set before build(); none: no voice service
    bool voiceSession = false;            // set before build(): the real voice session
    std::unique_ptr<shell::AppContext> context;

private:
    ServiceEndpoints m_endpoints;
};

} // namespace corvane::test
