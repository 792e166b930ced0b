#pragma once

#include "api/Catalogue.h"
#include "session/RestClient.h"
#include "session/Session.h"
#include "session/SessionStorage.h"
#include "session/StoredSession.h"
#include "stores/KeyValueStorage.h"
#include "tests/core/api/ScriptedApiServer.h"
#include "tests/core/session/SessionDoubles.h"

#include <QFuture>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace corvane::test {

// The catalogue over the real REST client of the session, talking to a scripted server on
// loopback. No one is signed in, so requests go out without a token.
struct CatalogueFixture
{
    CatalogueFixture();

    ScriptedApiServer server;
    const bool listening = server.start(); // before the session takes the server's address
    QTemporaryDir dir;
    ManualClock clock;
    MemoryCredentialStore credentials;
    SettingsFileStorage local{dir.filePath(QStringLiteral("storage.ini"))};
    SessionStorage sessionStorage;
    StoredSession stored{credentials, local, sessionStorage};
    QNetworkAccessManager network;
    RecordingReloader reloader;
    Session session{ServiceEndpoints{server.origin(), server.origin()}, stored, network, clock,
                    reloader};
    RestClient client{session};
    api::Catalogue api{client};
};

template<typename T>
QFuture<void> settled(QFuture<T> future)
{
    return future.then([](const T &) {});
}

// Waits for a future on the event loop; false when it did not finish in time.
template<typename T>
bool finishes(const QFuture<T> &future, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

inline QJsonValue jsonOf(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

} // namespace corvane::test
