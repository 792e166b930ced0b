#pragma once

#include "presence/PresenceController.h"
#include "realtime/RealtimeService.h"
#include "shell/root/RootController.h"
#include "tests/shell/support/LiveApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace corvane::test {

// What the service's web site and other people do meanwhile, spoken to over plain HTTP.
class ServiceCalls
{
public:
    explicit ServiceCalls(const ServiceEndpoints &endpoints)
        : m_base(endpoints.restBaseUrl().toString())
    {}

    QJsonValue call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                    const QString &token = {}, int *status = nullptr)
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = m_network.sendCustomRequest(
            request, method, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(20000);
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        reply->deleteLater();
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }

    // A demo user's access token.
    QString signIn(const QString &username)
    {
        return call("POST", QStringLiteral("/auth/login"),
                    {{QStringLiteral("identifier"), username},
                     {QStringLiteral("password"), username + QStringLiteral("-demo-pass")}})
            .toObject()
            .value(QStringLiteral("accessToken"))
            .toString();
    }

    // A one-time code of the web site that signs `username` in on the desktop.
    QString handoffCode(const QString &username)
    {
        return call("POST", QStringLiteral("/auth/handoff"), {}, signIn(username))
            .toObject()
            .value(QStringLiteral("code"))
            .toString();
    }

    // A new server of `owner` and a permanent invite to it.
    QPair<QString, QString> serverWithInvite(const QString &owner, const QString &name)
    {
        const QString token = signIn(owner);
        const QString serverId =
            call("POST", QStringLiteral("/servers"), {{QStringLiteral("name"), name}}, token)
                .toObject()
                .value(QStringLiteral("id"))
                .toString();
        const QString code = call("POST", QStringLiteral("/servers/%1/invites").arg(serverId),
                                  {{QStringLiteral("isUnlimited"), true}}, token)
                                 .toObject()
                                 .value(QStringLiteral("code"))
                                 .toString();
        return {serverId, code};
    }

private:
    QString m_base;
    QNetworkAccessManager m_network;
};

// The application's interface instance against the local service with the demo data, nobody
// signed in, and its root controller.
struct RootFixture
{
    LiveService service;
    ServiceCalls web{service.endpoints()};
    LiveApp app{service.endpoints(), false};
    shell::RootController *root = nullptr;

    shell::AppContext &context() { return *app.context; }
    Stores &stores() { return app.context->stores(); }
    RecordingHost &host() { return app.host; }

    // Starts the interface instance, whose root starts with it. `withHost` false: a run outside
    // the desktop shell.
    shell::RootController &start(bool withHost = true)
    {
        app.build(withHost);
        root = app.context->root();
        return *root;
    }

    // Signs in the way a link from the web site does.
    bool signIn(const QString &username)
    {
        QFuture<void> done = root->exchangeHandoffCode(web.handoffCode(username));
        return QTest::qWaitFor([&] { return done.isFinished(); }, 10000) &&
               stores().auth.state().isAuthenticated;
    }

    QStringList toasts(const QString &type)
    {
        QStringList texts;
        for (const Toast &toast : stores().toast.state().toasts) {
            if (toast.type == type)
                texts.append(toast.message);
        }
        return texts;
    }

    std::optional<QString> activeServer() { return stores().server.state().activeServerId; }
};

template<typename T>
bool finishes(const QFuture<T> &future, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

} // namespace corvane::test
