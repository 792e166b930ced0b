#pragma once

// A signed-in interface against the service in-process: the demo community on a free loopback
// port, the real session, REST client, catalogue, hub connection with its event handlers, and
// the main view's models on top.

#include "Catalogue.h"
#include "DemoSeed.h"
#include "HubServer.h"
#include "KeyValueStorage.h"
#include "LocaleController.h"
#include "MainViewModel.h"
#include "Navigator.h"
#include "PresenceController.h"
#include "RealtimeEventHandlers.h"
#include "RealtimeService.h"
#include "RestClient.h"
#include "ServerDockModel.h"
#include "ServerSnapshot.h"
#include "ServiceFixture.h"
#include "Session.h"
#include "SessionAuthPersistence.h"
#include "SessionDoubles.h"
#include "SessionStorage.h"
#include "StoredSession.h"
#include "Stores.h"
#include "UserPanelModel.h"
#include "VoiceControl.h"

#include <QNetworkAccessManager>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace corvane::test {

// A failed REST call inside a snapshot load.
struct ApiFailure : std::runtime_error
{
    // The base gets a fixed text, so what() reads the same for every failure; the details are in
    // the error member.
    explicit ApiFailure(const ApiError &error)
        : std::runtime_error("request failed")
        , error(error)
    {}
    ApiError error;
};

// The snapshot's nine requests over the catalogue; a failed request fails its future.
class CatalogueSnapshotApi final : public ServerSnapshotApi
{
public:
    // Keeps a reference only, so the catalogue that owns the ServerApi has to outlive this object.
    explicit CatalogueSnapshotApi(api::ServerApi &servers)
        : m_servers(servers)
    {}

    QFuture<Server> getServer(const QString &id) override
    {
        return unwrap(m_servers.getServer(id));
    }
    QFuture<QList<ChannelCategory>> getChannelCategories(const QString &id) override
    {
        return unwrap(m_servers.getChannelCategories(id));
    }
    QFuture<QList<Channel>> getChannels(const QString &id) override
    {
        return unwrap(m_servers.getChannels(id));
    }
    QFuture<QList<ServerMember>> getMembers(const QString &id) override
    {
        return unwrap(m_servers.getMembers(id));
    }
    QFuture<MemberDirectoryPage> getMemberDirectoryPage(const QString &id) override
    {
        return unwrap(m_servers.getMemberDirectoryPage(id));
    }
    QFuture<QList<ChannelReadState>> getChannelReadStates(const QString &id) override
    {
        return unwrap(m_servers.getChannelReadStates(id));
    }
    QFuture<QList<Role>> getRoles(const QString &id) override
    {
        return unwrap(m_servers.getRoles(id));
    }
    QFuture<QList<SlashCommand>> getCommands(const QString &id) override
    {
        return unwrap(m_servers.getCommands(id));
    }
    QFuture<QList<VoiceChannelState>> getVoiceState(const QString &id) override
    {
        return unwrap(m_servers.getVoiceState(id));
    }

private:
    // Turns a call that reports failure in its result into one that fails its future. A good
    // result passes its value on; a bad one throws, and QFuture stores the exception and rethrows
    // it when the result is read.
    template<class T>
    static QFuture<T> unwrap(QFuture<api::ApiResult<T>> call)
    {
        // With Launch::Sync the continuation runs where the call finishes, without a thread pool
        // in between.
        return call.then(QtFuture::Launch::Sync, [](const api::ApiResult<T> &result) {
            if (!result.ok())
                throw ApiFailure(result.error());
            return result.value();
        });
    }

    api::ServerApi &m_servers;
};

// The session needs the hub's control before the hub service exists.
class RealtimeForward final : public RealtimeControl
{
public:
    // Not owned. LiveMain sets it once the hub service exists and clears it before that service is
    // destroyed.
    realtime::RealtimeService *target = nullptr;
    QFuture<void> stopSignalR() override
    {
        // Without a target the future is already finished, so a session waiting for the hub to
        // stop does not hang.
        return target ? target->stopSignalR() : QtFuture::makeReadyFuture();
    }
    QFuture<void> restartSignalR() override
    {
        return target ? target->restartSignalR() : QtFuture::makeReadyFuture();
    }
};

// The voice service is not there yet: a double that records what navigation asked of it.
class RecordingVoice final : public shell::VoiceControl
{
public:
    // The requests in the order they came, as prefix and id: joining channel "c1" adds "join:c1",
    // and leaving adds a plain "leave".
    QStringList calls;
    // What resumeRecord answers. A test that wants a room resumed fills it before the main view
    // starts.
    std::optional<shell::VoiceResume> record;

    // Answers true at once, so navigation carries on as after a successful join although no room
    // exists.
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

// Hands back the key itself and drops the parameters, so a text made through it shows up in a test
// as its key.
inline QString englishText(const QString &key, const QVariantMap &params)
{
    Q_UNUSED(params);
    return key;
}

// Runs the event loop until the future is finished or the time is up. True means finished, not
// successful: a future that failed with an exception counts too, so callers check the result
// themselves.
template<typename T>
bool finishes(const QFuture<T> &future, int timeoutMs = 15000)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// Member order is part of the design here: each initialiser uses members declared above it, and
// destruction runs the other way round. Moving a member can leave another holding a reference to
// something not yet built or already gone.
struct LiveMain
{
    LiveMain()
    {
        // Leaves seeded false and the forward without a target, so a test can see that there is
        // nothing to talk to.
        if (!service.started)
            return;
        seeded = !service::seedDemo(service.service->context()).isEmpty();
        // The fixture's recorder would swallow the hub's events; the real hub takes them.
        service.service->setRealtimeEvents(&service.service->hub());
        // Set in the body, when all members exist; from here on the session's stop and restart
        // requests reach the hub service.
        forward.target = &realtime;
    }
    ~LiveMain()
    {
        // Stops the view while everything it uses is still alive.
        main.stop();
        // The hub service is destroyed before the session, so the session must not reach it
        // through the forward any more.
        forward.target = nullptr;
    }

    QUrl origin() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(service.service->port()));
    }

    // Signs a user in the way the sign-in view does; demo users by default.
    bool signIn(const QString &username, QString password = {})
    {
        // For "ada" this gives "ada-demo-pass". Other accounts need their password passed in.
        if (password.isEmpty())
            password = username + QStringLiteral("-demo-pass");
        auto answer = catalogue.authApi.login(username, password);
        // The result is read only after the future has finished; a timeout returns false first.
        if (!finishes(answer) || !answer.result().ok())
            return false;
        // The session knows the auth store through authAttached, and the return value is read from
        // that same store.
        session.storeSession(answer.result().value());
        return stores.auth.state().isAuthenticated;
    }

    // Another user's REST call, made straight against the service.
    service::testing::Reply callAs(const QString &username, const QByteArray &method,
                                   const QString &path, const QJsonObject &body = {})
    {
        // Logs the user in anew for each call, so it works only for accounts with the demo
        // password pattern.
        return service.call(method, path, body, tokenOf(username));
    }
    QString tokenOf(const QString &username)
    {
        const QJsonObject login = service
                                      .call("POST", QStringLiteral("/auth/login"),
                                            QJsonObject{{QStringLiteral("identifier"), username},
                                                        {QStringLiteral("password"),
                                                         username + QStringLiteral("-demo-pass")}})
                                      .object();
        return service::testing::tokenOf(login);
    }
    // Gives an empty string when the reply has no id.
    QString idOf(const QString &username)
    {
        return callAs(username, "GET", QStringLiteral("/users/me"))
            .object()
            .value(QStringLiteral("id"))
            .toString();
    }

    // First, because origin() reads its port while the members below are being initialised.
    service::testing::ServiceFixture service;
    bool seeded = false;
    // Declared before the storage whose file lies in it, so the directory is removed after that
    // storage is gone.
    QTemporaryDir dir;
    MemoryCredentialStore credentials;
    SettingsFileStorage local{dir.filePath(QStringLiteral("storage.ini"))};
    SessionStorage sessionStorage;
    StoredSession stored{credentials, local, sessionStorage};
    QNetworkAccessManager network;
    RealtimeForward forward;
    RecordingReloader reloader;
    Session session{
        ServiceEndpoints{origin(), origin()}, stored, network, Clock::system(), forward, reloader};
    SessionAuthPersistence authPersistence{stored};
    Stores stores{&authPersistence, &local};
    // A member only for its side effect: the comma expression hands the session its auth store
    // after stores is built and before the REST client is. The value is always true.
    const bool authAttached = (session.setAuthStore(&stores.auth), true);
    RestClient client{session};
    api::Catalogue catalogue{client, englishText};
    CatalogueSnapshotApi snapshots{catalogue.serverApi};
    RecordingVoice voice;
    realtime::RealtimeEventHandlers handlers{realtime::RealtimeEventHandlers::Options{
        .stores = &stores,
        .ownUserId = [this] { return session.readStoredUserId(); },
        .fetch = sessionApiFetch(session),
        .snapshotApi = &snapshots,
        .translate = englishText,
        .timers = {},
        .desktopNotifier = nullptr,
        .voice = nullptr,
        .subscriptions = nullptr,
        .signOut = nullptr}};
    // The lambda is called on the spot to fill in the options. The one inside it is kept and
    // registers the handlers on the connection it is given, so handlers is declared above.
    realtime::RealtimeService realtime{
        session, stores, [this] {
            realtime::RealtimeService::Options options;
            options.connection.hubUrl = ServiceEndpoints{origin(), origin()}.hubUrl();
            options.connection.network = &network;
            options.registerEventHandlers = [this](realtime::HubConnection &connection) {
                handlers.registerOn(connection);
            };
            return options;
        }()};
    l10n::LocaleController locale{[] {
        return QStringLiteral("en");
    }};
    presence::PresenceController presenceController{presence::PresenceController::Options{
        .stores = &stores,
        .localStorage = &local,
        .updateMe =
            [this](const QJsonObject &body) {
                // Sends only the status field of the body and reduces the answer to whether it
                // succeeded.
                return catalogue.userApi
                    .updateStatus(body.value(QStringLiteral("status")).toString())
                    .then(QtFuture::Launch::Sync,
                          [](const api::ApiResult<User> &result) { return result.ok(); });
            },
        .fetch = sessionApiFetch(session),
        .ownUserId = [this] { return session.readStoredUserId(); },
        .translate = englishText}};
    shell::Navigator navigator{stores, catalogue, snapshots, realtime, voice};
    shell::MainViewModel main{stores, catalogue, navigator, realtime, locale};
    shell::ServerDockModel dock{stores, navigator, locale};
    // Counts the panel's sign-out requests; the session itself is not signed out by them.
    int signOuts = 0;
    shell::UserPanelModel userPanel{stores, presenceController, locale, [this] {
                                        ++signOuts;
                                    }};
};

} // namespace corvane::test
