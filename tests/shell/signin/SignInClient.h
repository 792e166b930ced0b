#pragma once

// The sign-in view model on the application's own context (LiveApp: session, REST client,
// catalogue, stores and language as the program wires them), pointed at any origin: the local
// service with its demo people, a scripted server, or a port that refuses every connection.

#include "shell/signin/SignInViewModel.h"
#include "tests/core/net/support/RefusingPort.h"
#include "tests/shell/support/LiveApp.h"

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

// An origin that refuses every connection, for requests that never get an answer. Its port
// stays held for the whole run, so no other test's server can start answering there.
inline QUrl deadOrigin()
{
    static const test::RefusingPort refusing;
    return refusing.origin();
}

} // namespace corvane::shell::testing
