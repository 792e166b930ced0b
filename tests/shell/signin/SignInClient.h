#pragma once

// The sign-in view model on the application's own context (LiveApp: session, REST client,
// catalogue, stores and language as the program wires them), pointed at any origin: the local
// service with its demo people, a scripted server, or a port where nothing listens.

#include "shell/signin/SignInViewModel.h"
#include "tests/shell/support/LiveApp.h"

#include <QTcpServer>
#include <QUrl>

namespace corvane::shell::testing {

struct SignInClient
{
    explicit SignInClient(const ServiceEndpoints &endpoints)
        : app(endpoints)
        , model(context().catalogue().authApi, context().catalogue().legalApi, context().session(),
                context().locale())
    {
        context().locale().setLocalePreference(QStringLiteral("en"));
    }
    explicit SignInClient(const QUrl &origin)
        : SignInClient(ServiceEndpoints{origin, origin})
    {}

    AppContext &context() { return *app.context; }
    l10n::LocaleController &locale() { return context().locale(); }
    const AuthState &auth() { return context().stores().auth.state(); }
    bool signedIn() { return auth().isAuthenticated; }

    test::LiveApp app;
    SignInViewModel model;
};

// An origin where nothing listens, for requests that never get an answer.
inline QUrl deadOrigin()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
}

} // namespace corvane::shell::testing
