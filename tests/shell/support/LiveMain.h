/*
 * Starts the service, an interface instance and the main view's models in one process, and lets a
 * test act as other users beside them. The order of LiveMain's members is the start order: the
 * service, the voice double, the instance built on both, then references into that instance.
 * startAs() signs in and runs the main view's start; after that a test drives the models directly,
 * while call() and callAs() bypass them over HTTP.
 */
#pragma once

// The main view's models on the application's own interface instance (LiveApp) against the
// service in-process with the demo community. Another user's actions go straight to the
// service over HTTP.

#include "presence/PresenceController.h"
#include "realtime/RealtimeService.h"
#include "shell/main/MainViewModel.h"
#include "shell/main/Navigator.h"
#include "shell/main/ServerDockModel.h"
#include "shell/main/UserPanelModel.h"
#include "shell/main/VoiceControl.h"
#include "tests/core/live/LiveService.h"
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

// The voice service is not there yet: a double that records what navigation asked of it.
class RecordingVoice final : public shell::VoiceControl
{
public:
    // In call order: joining channel "7" adds "join:7", leaving adds a bare "leave".
    QStringList calls;
    std::optional<shell::VoiceResume> record;

    QFuture<bool> joinVoiceChannel(const QString &id) override
    {
        calls.append(QStringLiteral("join:") + id);
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<bool> joinConversationVoice(const QString &id) override
    {
        calls.append(QStringLiteral("joinConversation:") + id);
        return QtFuture::makeReadyFuture(true);
    }
    void leaveVoiceRoom() override { calls.append(QStringLiteral("leave")); }
    std::optional<shell::VoiceResume> resumeRecord() const override { return record; }
};

// Turns the event loop while waiting and gives false on timeout. True says only that the future
// ended, so a caller that needs success checks the result too, as signIn() does with ok().
template<typename T>
bool finishes(const QFuture<T> &future, int timeoutMs = 15000)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// Waits until a view model's busy flag (a bool property) is down again.
inline bool settles(const QObject &model, const char *busyProperty = "busy")
{
    return QTest::qWaitFor([&] { return !model.property(busyProperty).toBool(); }, 15000);
}

// One REST answer of a direct call.
struct Reply
{
    int status = 0;
    // An empty or unreadable body ends up as an empty array here, and object() is then an empty
    // object.
    QJsonValue json;
    QJsonObject object() const { return json.toObject(); }
    QJsonArray array() const { return json.toArray(); }
};

struct LiveMain
{
    LiveMain() = default;
    // The models are still alive here: main refers into the context that app owns, and members are
    // destroyed only after this body.
    ~LiveMain() { main.stop(); }

    bool signIn(const QString &username) { return app.signIn(username); }
    // Signs `user` in and runs the main view's start to its end.
    bool startAs(const QString &user = QStringLiteral("ada"))
    {
        return service.isRunning() && signIn(user) && finishes(main.start(), 30000);
    }
    bool signIn(const QString &username, const QString &password)
    {
        auto login = app.context->catalogue().authApi.login(username, password);
        if (!finishes(login) || !login.result().ok())
            return false;
        app.context->session().storeSession(login.result().value());
        return stores.auth.state().isAuthenticated;
    }

    // A REST call made straight against the service, as `username` (a demo user).
    Reply callAs(const QString &username, const QByteArray &method, const QString &path,
                 const QJsonObject &body = {})
    {
        // Logs in afresh on each call. If that fails, the token is empty and call() sends the
        // request without an Authorization header. Accounts from registerUser() have another
        // password, so they can't be used here.
        const QJsonObject login =
            call("POST", QStringLiteral("/auth/login"),
                 QJsonObject{{QStringLiteral("identifier"), username},
                             {QStringLiteral("password"), username + QStringLiteral("-demo-pass")}})
                .object();
        return call(method, path, body, login.value(QStringLiteral("accessToken")).toString());
    }

    Reply call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
               const QString &token = {})
    {
        QUrl url = service.endpoints().restBaseUrl();
        // Appended to the base path, so `path` starts with a slash; a "?" in it would be encoded
        // as part of the path and start no query.
        url.setPath(url.path() + path);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = m_network.sendCustomRequest(
            request, method, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // No event loop turns between sending and making this spy, so the signal can't be missed.
        // After 20 seconds without it the reply is read as it stands, with status 0 if no answer
        // came.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(20000);
        Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        result.json =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        reply->deleteLater();
        return result;
    }

    // Registers a new account with the password "correct horse battery"; answers its id.
    QString registerUser(const QString &username)
    {
        QJsonArray documents;
        for (const QString &slug :
             {QStringLiteral("terms-of-service"), QStringLiteral("privacy-policy")})
            documents.append(
                QJsonObject{{QStringLiteral("slug"), slug},
                            {QStringLiteral("version"), QStringLiteral("2026-01-01")}});
        return call("POST", QStringLiteral("/auth/register"),
                    QJsonObject{
                        {QStringLiteral("username"), username},
                        {QStringLiteral("email"), username + QStringLiteral("@example.test")},
                        {QStringLiteral("password"), QStringLiteral("correct horse battery")},
                        {QStringLiteral("acceptedLegalDocuments"), documents}})
            .object()
            .value(QStringLiteral("user"))
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }

    LiveService service;
    RecordingVoice voice;
    LiveApp app{service.endpoints(), false};
    // The comma expression sets the voice double, builds the instance and yields true, all during
    // member initialization. It has to stand between app and context, because app.context is null
    // until build() has run.
    const bool built = (app.voice = &voice, app.build(), true);
    // This and the references below point into this one context; a second app.build() would
    // replace it and leave them dangling.
    shell::AppContext &context = *app.context;
    Stores &stores = context.stores();
    realtime::RealtimeService &realtime = context.realtime();
    l10n::LocaleController &locale = context.locale();
    // The instance's own view models, as the views get them.
    shell::Navigator &navigator = *context.navigator();
    shell::MainViewModel &main = *context.mainView();
    shell::ServerDockModel &dock = *context.dock();
    int signOuts = 0;
    // Built here instead of taken from the context, with a callback that only counts in signOuts.
    shell::UserPanelModel userPanel{stores, context.presence(), locale, [this] {
                                        ++signOuts;
                                    }};

private:
    QNetworkAccessManager m_network;
};

} // namespace corvane::test
