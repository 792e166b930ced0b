/*
 * Builds the client's objects in dependency order and joins them where that order runs in a
 * circle. The event handlers need something to leave groups through before the realtime service
 * exists, so they get a forwarder whose target is set once the service is built and cleared before
 * it is destroyed. signIn then fills the stored session and the auth store, which the user id
 * callbacks and later requests draw on. Every reply finished on `network` is recorded, which is
 * what requestsTo counts.
 */
#include "tests/core/live/LiveClient.h"

#include "l10n/Translate.h"
#include "tests/core/live/LiveService.h"

#include <QNetworkReply>

namespace corvane::test {

// The handlers are built before the realtime service they leave groups through.
class LiveClient::Forwarders final : public realtime::RealtimeSubscriptions
{
public:
    // Not owned. It stays null while no realtime service exists, and leave calls then do nothing.
    realtime::RealtimeService *target = nullptr;

    void leaveChannel(const QString &channelId) override
    {
        if (target)
            target->leaveChannel(channelId);
    }
    void leaveServer(const QString &serverId) override
    {
        if (target)
            target->leaveServer(serverId);
    }
};

namespace {

// Fixed to English, so expected texts do not depend on the machine's language.
QString english(const QString &key, const QVariantMap &params)
{
    return l10n::translate(QStringLiteral("en"), key, params);
}

} // namespace

LiveClient::LiveClient(const LiveService &service, Options options)
    : m_forwarders(std::make_unique<Forwarders>())
{
    stored.initialise();
    QObject::connect(&network, &QNetworkAccessManager::finished, &network,
                     [this](QNetworkReply *reply) { m_finished.append(reply->url()); });
    session = std::make_unique<Session>(service.endpoints(), stored, network, clock, reloader);
    rest = std::make_unique<RestClient>(*session);
    api = std::make_unique<api::Catalogue>(*rest);
    stores = std::make_unique<Stores>(&authPersistence, &localStorage);
    // The stores are built after the session, so its auth store is handed over in a second step.
    session->setAuthStore(&stores->auth);

    // Reads the stored id on each call, so the handlers and presence built here, before any
    // sign-in, still see the account that signs in later.
    auto ownUserId = [this]() {
        return stored.readStoredUserId();
    };

    realtime::RealtimeEventHandlers::Options handlerOptions;
    handlerOptions.stores = stores.get();
    handlerOptions.ownUserId = ownUserId;
    handlerOptions.catalogue = api.get();
    handlerOptions.translate = english;
    handlerOptions.timers = options.timers;
    handlerOptions.subscriptions = m_forwarders.get();
    handlerOptions.voice = options.voice;
    handlers = std::make_unique<realtime::RealtimeEventHandlers>(handlerOptions);

    presence::PresenceController::Options presenceOptions;
    presenceOptions.stores = stores.get();
    presenceOptions.localStorage = &localStorage;
    presenceOptions.userApi = &api->userApi;
    presenceOptions.ownUserId = ownUserId;
    presenceOptions.translate = english;
    presence = std::make_unique<presence::PresenceController>(presenceOptions);

    // Handlers and presence exist either way; only `realtime` and the forwarder's target stay
    // null.
    if (!options.realtime)
        return;
    realtime::RealtimeService::Options realtimeOptions;
    realtimeOptions.connection.hubUrl = service.endpoints().hubUrl();
    realtimeOptions.connection.network = &network;
    realtimeOptions.connection.timers = options.timers;
    realtimeOptions.resumeSignals = options.resumeSignals;
    realtimeOptions.registerEventHandlers = [this](realtime::HubConnection &connection) {
        handlers->registerOn(connection);
    };
    realtimeOptions.publishPresence = [this] {
        presence->publishPresence();
    };
    realtime = std::make_unique<realtime::RealtimeService>(*session, *stores, realtimeOptions);
    m_forwarders->target = realtime.get();
    // As the application wires them: the session tells the hub when its tokens change or go.
    QObject::connect(session.get(), &Session::accessTokenRefreshed, realtime.get(),
                     [hub = realtime.get()](bool reconnectRealtime) {
                         // A refresh restarts the hub only when it asks for that. The service is
                         // also the connection's context object, so this lambda is not called once
                         // the service is gone.
                         if (reconnectRealtime)
                             hub->restartSignalR();
                     });
    QObject::connect(session.get(), &Session::signingOut, realtime.get(),
                     &realtime::RealtimeService::stopSignalR);
}

LiveClient::~LiveClient()
{
    // The realtime service goes first: its connection still calls into the handlers.
    m_forwarders->target = nullptr;
    // With the target already null, a leave request raised during this teardown is dropped instead
    // of reaching a service that is being destroyed.
    realtime.reset();
}

bool LiveClient::signIn(const QString &username)
{
    const auto answer =
        await(api->authApi.login(username, username + QStringLiteral("-demo-pass")));
    if (!answer.ok()) {
        qWarning().noquote() << "signing in as" << username << "failed:" << answer.error().code;
        return false;
    }
    session->storeSession(answer.value());
    m_userId = answer.value().user.value(QStringLiteral("id")).toString();
    // Success needs both an id in the answer and a user in the auth store, so storeSession has to
    // run before this check.
    return !m_userId.isEmpty() && stores->auth.state().user.has_value();
}

QString LiveClient::accessToken() const
{
    return stored.readStoredToken(StoredSession::accessTokenEntry).value_or(QString());
}

QFuture<std::optional<HttpResponse>> LiveClient::authorizedRequest(const QByteArray &method,
                                                                   const QString &path)
{
    QUrl url = session->endpoints().restBaseUrl();
    // StrictMode takes `path` as already encoded; DecodedMode would turn "%2F" into "%252F".
    url.setPath(url.path() + path, QUrl::StrictMode);
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers.append(HttpHeader("Accept", "application/json"));
    return authorizedFetch(*session, std::move(request));
}

int LiveClient::requestsTo(const QString &pathSuffix) const
{
    int count = 0;
    for (const QUrl &url : m_finished) {
        // The query is not part of the path, so "/users/me" also matches a request to
        // "/users/me?full=1". Repeated requests count separately.
        if (url.path().endsWith(pathSuffix))
            ++count;
    }
    return count;
}

} // namespace corvane::test
