#pragma once

// The client side of the sign-in view as the application wires it: stored session, session,
// REST client, the two REST modules, the auth store and the language, pointed at a service on
// loopback. Only the operating system's parts (credential store, hub, interface reload) are
// doubles.

#include "SignInViewModel.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QUrl>

#include <AuthApi.h>
#include <KeyValueStorage.h>
#include <LocaleController.h>
#include <RestClient.h>
#include <Session.h>
#include <SessionAuthPersistence.h>
#include <SessionDoubles.h>
#include <SessionStorage.h>
#include <StoredSession.h>
#include <Stores.h>

namespace corvane::shell::testing {

struct SignInClient
{
    explicit SignInClient(const QUrl &origin)
        : session(ServiceEndpoints{origin, origin}, stored, network, Clock::system(), realtime,
                  reloader)
    {
        stored.initialise();
        session.setAuthStore(&stores.auth);
        locale.setLocalePreference(QStringLiteral("en"));
    }

    QTemporaryDir dir;
    test::MemoryCredentialStore credentials;
    SettingsFileStorage local{dir.filePath(QStringLiteral("local.ini"))};
    SessionStorage sessionStorage;
    StoredSession stored{credentials, local, sessionStorage};
    QNetworkAccessManager network;
    test::RecordingRealtime realtime;
    test::RecordingReloader reloader;
    SessionAuthPersistence persistence{stored};
    Stores stores{&persistence, &local};
    Session session;
    RestClient api{session};
    api::AuthApi authApi{api};
    api::LegalApi legalApi{api};
    l10n::LocaleController locale{[] {
        return QStringLiteral("en-US");
    }};
    SignInViewModel model{authApi, legalApi, session, locale};

    bool signedIn() const { return stores.auth.state().isAuthenticated; }
};

} // namespace corvane::shell::testing
