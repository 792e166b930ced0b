#pragma once

#include "Catalogue.h"
#include "LoopbackApiClient.h"
#include "ScriptedHttpServer.h"

#include <QFuture>
#include <QJsonDocument>
#include <QTest>

#include <functional>
#include <memory>

namespace corvane::test {

// English texts for the two localisation keys the catalogue uses.
QString englishText(const QString &key, const QVariantMap &params);

// The catalogue over a real HTTP client talking to a scripted server on loopback.
struct CatalogueFixture
{
    CatalogueFixture();

    ScriptedHttpServer server;
    std::unique_ptr<LoopbackApiClient> client;
    std::unique_ptr<api::Catalogue> api;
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
