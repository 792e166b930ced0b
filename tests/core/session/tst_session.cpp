#include "session/AuthorizedFetch.h"
#include "session/RestClient.h"
#include "session/Session.h"
#include "session/SessionAuthPersistence.h"
#include "session/SessionStorage.h"
#include "session/StoredSession.h"
#include "session/TokenExpiry.h"
#include "stores/KeyValueStorage.h"
#include "stores/Stores.h"
#include "tests/core/session/SessionDoubles.h"
#include "tests/core/session/support/ScriptedHttpServer.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString refreshPath = QStringLiteral("/api/auth/refresh");

QJsonObject sessionAnswer(const QString &access, const QString &refresh)
{
    return {
        {QStringLiteral("accessToken"), access},
        {QStringLiteral("refreshToken"), refresh},
        {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("user-1")},
                                             {QStringLiteral("username"), QStringLiteral("ada")}}}};
}

ApiRequest get(const QString &path)
{
    ApiRequest request;
    request.path = path;
    return request;
}

// One interface instance against a scripted service on loopback.
struct Fixture
{
    QTemporaryDir dir;
    ScriptedHttpServer server;
    const bool listening = server.listen(); // before the session takes the server's address
    ManualClock clock;
    MemoryCredentialStore credentials;
    SettingsFileStorage local{dir.filePath(QStringLiteral("storage.ini"))};
    SessionStorage sessionStorage;
    StoredSession stored{credentials, local, sessionStorage};
    QNetworkAccessManager network;
    RecordingRealtime realtime;
    RecordingReloader reloader;
    Session session{ServiceEndpoints{server.origin(), server.origin()}, stored, network, clock,
                    reloader};
    RestClient api{session};

    // Tokens handed out by the scripted refresh.
    QString freshAccess;
    QString freshRefresh = QStringLiteral("refresh-2");
    int refreshStatus = 200;
    bool holdRefresh = false;
    // Answer of every other request; by default 200 and the Authorization it carried.
    std::function<ScriptedResponse(const RecordedRequest &)> answer;

    Fixture()
    {
        QVERIFY(listening);
        realtime.follow(session);
        freshAccess = jwtExpiringAt(clock.nowSeconds() + 3600, "fresh");
        server.setHandler([this](
                              const RecordedRequest &request) -> std::optional<ScriptedResponse> {
            if (request.path == refreshPath) {
                if (holdRefresh)
                    return std::nullopt;
                return refreshStatus == 200
                           ? ScriptedResponse::json(200, sessionAnswer(freshAccess, freshRefresh))
                           : ScriptedResponse::json(
                                 refreshStatus,
                                 QJsonObject{{QStringLiteral("code"),
                                              QStringLiteral("auth.refresh_token_invalid")}});
            }
            if (answer)
                return answer(request);
            return ScriptedResponse::json(
                200, QJsonObject{{QStringLiteral("authorization"),
                                  QString::fromLatin1(request.header("Authorization"))}});
        });
    }

    void signIn(const QString &access, const QString &refresh = QStringLiteral("refresh-1"))
    {
        stored.write(access, refresh,
                     QJsonObject{{QStringLiteral("id"), QStringLiteral("user-1")}});
    }
    QString expiringIn(double seconds) const { return jwtExpiringAt(clock.nowSeconds() + seconds); }
    QList<RecordedRequest> apiRequests(const QString &path) const
    {
        return server.requestsTo(QStringLiteral("/api") + path);
    }
};

template<typename T>
bool finished(const QFuture<T> &future)
{
    return future.isFinished() && !future.isCanceled();
}

} // namespace

class SessionTest : public QObject
{
    Q_OBJECT

private slots:
    void buildsServiceAddresses();
    void readsTokenExpiry_data();
    void readsTokenExpiry();
    void expiringThresholdIncludesEquality_data();
    void expiringThresholdIncludesEquality();
    void storedTokensAreTrimmed_data();
    void storedTokensAreTrimmed();
    void readsStoredUserId_data();
    void readsStoredUserId();
    void storingAndClearingTheSession();
    void sessionNotPersistentIsToldOnce();
    void authStoreFollowsTheStoredSession();

    void restClientRenewsWithin45Seconds_data();
    void restClientRenewsWithin45Seconds();
    void concurrentRequestsShareOneRefresh();
    void realtimeRestartAskedDuringRefreshRunsOnce();
    void failedRefreshKeepsTokensAndDropsRestart();
    void unauthorizedRequestIsRetriedOnce();
    void unauthorizedCredentialExchangeGoesToCaller_data();
    void unauthorizedCredentialExchangeGoesToCaller();
    void unauthorizedWithoutRenewalSignsOut_data();
    void unauthorizedWithoutRenewalSignsOut();
    void platformWideForbiddenClearsTheSession_data();
    void platformWideForbiddenClearsTheSession();
    void noAccessTokenSendsNoAuthorization();
    void sendsPathQueryAndBody();
    void answersBecomeRepliesOrErrors_data();
    void answersBecomeRepliesOrErrors();
    void cancelledRequestIsAborted();
    void tokenNeverFollowsRedirectToAnotherOrigin();

    void authorizedFetchRetriesOnceAfterForcedRefresh_data();
    void authorizedFetchRetriesOnceAfterForcedRefresh();
    void authorizedFetchWithoutTokenSendsNothing();
};

void SessionTest::buildsServiceAddresses()
{
    const ServiceEndpoints endpoints{QUrl(QStringLiteral("https://api.example.test")),
                                     QUrl(QStringLiteral("https://example.test"))};
    QCOMPARE(endpoints.restBaseUrl(), QUrl(QStringLiteral("https://api.example.test/api")));
    QCOMPARE(endpoints.hubUrl(), QUrl(QStringLiteral("https://api.example.test/hubs/chat")));
    QCOMPARE(endpoints.inviteUrl(QStringLiteral("tr"), QStringLiteral("Ab3x")),
             QUrl(QStringLiteral("https://example.test/tr/invite/Ab3x")));
    // A code is one path segment whatever it holds.
    QCOMPARE(endpoints.inviteUrl(QStringLiteral("en"), QStringLiteral("a/../b?c")).toString(),
             QStringLiteral("https://example.test/en/invite/a%2F..%2Fb%3Fc"));
    QVERIFY(ServiceEndpoints::fromBuildConfig().apiOrigin.isValid());
}

void SessionTest::readsTokenExpiry_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("exp");

    QTest::newRow("integer exp") << jwtWithPayload(R"({"exp":1800000020})") << true << 1800000020.0;
    QTest::newRow("fractional exp") << jwtWithPayload(R"({"exp":12.5})") << true << 12.5;
    // "?>" encodes to "Pz4", whose base64url form carries a "-"/"_" only if the bytes call for
    // it: this payload has both after encoding.
    QTest::newRow("url alphabet") << jwtWithPayload(R"({"n":"??>>~~","exp":7})") << true << 7.0;
    QTest::newRow("non-ASCII text")
        << jwtWithPayload("{\"name\":\"\xc3\xa7\",\"exp\":9}") << true << 9.0;
    QTest::newRow("exp as text") << jwtWithPayload(R"({"exp":"1800000020"})") << false << 0.0;
    QTest::newRow("no exp") << jwtWithPayload(R"({"sub":"x"})") << false << 0.0;
    QTest::newRow("payload is an array") << jwtWithPayload(R"([{"exp":1}])") << false << 0.0;
    QTest::newRow("payload not JSON") << jwtWithPayload("exp=5") << false << 0.0;
    QTest::newRow("one segment") << QStringLiteral("eyJleHAiOjF9") << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("bad base64") << QStringLiteral("a.e*J.b") << false << 0.0;
    QTest::newRow("impossible length") << QStringLiteral("a.eyJleHAiOjF9x.b") << false << 0.0;
    QTest::newRow("non-Latin character") << QStringLiteral("a.eyJl\u0130.b") << false << 0.0;
}

void SessionTest::readsTokenExpiry()
{
    QFETCH(QString, token);
    QFETCH(bool, readable);
    QFETCH(double, exp);
    const auto read = readTokenExpiry(token);
    QCOMPARE(read.has_value(), readable);
    if (readable)
        QCOMPARE(*read, exp);
}

void SessionTest::expiringThresholdIncludesEquality_data()
{
    QTest::addColumn<double>("secondsLeft");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<bool>("expiring");

    QTest::newRow("exactly at threshold") << 45.0 << 45.0 << true;
    QTest::newRow("a millisecond beyond") << 45.001 << 45.0 << false;
    QTest::newRow("already expired") << -10.0 << 0.0 << true;
    QTest::newRow("default threshold") << 60.0 << 60.0 << true;
}

void SessionTest::expiringThresholdIncludesEquality()
{
    QFETCH(double, secondsLeft);
    QFETCH(double, threshold);
    QFETCH(bool, expiring);
    ManualClock clock;
    clock.set(1'800'000'000'250); // a fraction of a second past a whole second
    const QString token = jwtExpiringAt(clock.nowSeconds() + secondsLeft);
    QCOMPARE(isTokenExpiring(token, clock, threshold), expiring);
    QVERIFY(!isTokenExpiring(jwtWithPayload("{}"), clock, 1e9));
}

void SessionTest::storedTokensAreTrimmed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");

    QTest::newRow("surrounding blanks")
        << QStringLiteral(" \t tok.en \n") << QStringLiteral("tok.en");
    QTest::newRow("blank only") << QStringLiteral("  \n ") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void SessionTest::storedTokensAreTrimmed()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    Fixture f;
    f.credentials.entries.insert(StoredSession::accessTokenEntry, stored);
    f.credentials.entries.insert(StoredSession::refreshTokenEntry, QStringLiteral("refresh-1"));
    const auto init = f.stored.initialise();
    QTRY_VERIFY(init.isFinished());

    const auto token = f.stored.readStoredToken(StoredSession::accessTokenEntry);
    QCOMPARE(token.value_or(QString()), read);
    QCOMPARE(token.has_value(), !read.isEmpty());

    // A blank access token counts as none: no header, and no refresh even with a refresh token.
    const auto reply = f.api.send(get(QStringLiteral("/users/me")));
    QTRY_VERIFY(finished(reply));
    const auto sent = f.apiRequests(QStringLiteral("/users/me"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Authorization"),
             read.isEmpty() ? QByteArray() : "Bearer " + read.toUtf8());
    QVERIFY(f.server.requestsTo(refreshPath).isEmpty());
}

void SessionTest::readsStoredUserId_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("id");

    QTest::newRow("record") << QStringLiteral(R"({"id":"u-7","username":"ada"})")
                            << QStringLiteral("u-7");
    QTest::newRow("not JSON") << QStringLiteral("{id: u-7") << QString();
    QTest::newRow("no id") << QStringLiteral(R"({"username":"ada"})") << QString();
    QTest::newRow("missing") << QString() << QString();
}

void SessionTest::readsStoredUserId()
{
    QFETCH(QString, user);
    QFETCH(QString, id);
    Fixture f;
    if (!user.isNull())
        f.local.setItem(StoredSession::userEntry, user);
    QCOMPARE(f.session.readStoredUserId().value_or(QString()), id);
}

void SessionTest::storingAndClearingTheSession()
{
    Fixture f;
    QSignalSpy stored(&f.session, &Session::sessionStored);
    f.local.setItem(QStringLiteral("presencePreference"), QStringLiteral("idle"));
    f.sessionStorage.setItem(StoredSession::voiceResumeEntry, QStringLiteral("{}"));

    f.session.storeSession(
        *SessionAnswer::fromJson(sessionAnswer(QStringLiteral("a1"), QStringLiteral("r1"))));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().first().toJsonObject().value(QStringLiteral("id")).toString(),
             QStringLiteral("user-1"));
    QCOMPARE(f.credentials.entries.value(StoredSession::accessTokenEntry), QStringLiteral("a1"));
    QCOMPARE(f.credentials.entries.value(StoredSession::refreshTokenEntry), QStringLiteral("r1"));
    QCOMPARE(f.session.readStoredUserId(), std::optional(QStringLiteral("user-1")));
    // The user record is persisted; a second reader of the same file sees it.
    QVERIFY(SettingsFileStorage(f.dir.filePath(QStringLiteral("storage.ini")))
                .item(StoredSession::userEntry));

    f.session.clearStoredSession();
    QVERIFY(f.credentials.entries.isEmpty());
    QVERIFY(!f.stored.readStoredToken(StoredSession::accessTokenEntry));
    QVERIFY(!f.local.item(StoredSession::userEntry));
    QVERIFY(!f.sessionStorage.item(StoredSession::voiceResumeEntry));
    QCOMPARE(f.local.item(QStringLiteral("presencePreference")),
             std::optional(QStringLiteral("idle")));
}

void SessionTest::sessionNotPersistentIsToldOnce()
{
    Fixture f;
    f.credentials.available = false;
    QSignalSpy notice(&f.stored, &StoredSession::persistenceUnavailable);
    const auto init = f.stored.initialise();
    QTRY_VERIFY(init.isFinished());
    QVERIFY(!f.stored.isPersistent());
    QCOMPARE(notice.size(), 0); // nothing to lose yet: told only once a session exists

    f.signIn(f.expiringIn(3600));
    QCOMPARE(notice.size(), 1);
    // The tokens work for this run from memory.
    QVERIFY(f.stored.readStoredToken(StoredSession::accessTokenEntry));
    f.signIn(f.expiringIn(7200));
    f.stored.clear();
    f.signIn(f.expiringIn(3600));
    QTest::qWait(0);
    QCOMPARE(notice.size(), 1);
}

void SessionTest::restClientRenewsWithin45Seconds_data()
{
    QTest::addColumn<double>("secondsLeft");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("45 s left") << 45.0 << true;
    QTest::newRow("46 s left") << 46.0 << false;
}

void SessionTest::restClientRenewsWithin45Seconds()
{
    QFETCH(double, secondsLeft);
    QFETCH(bool, renewed);
    Fixture f;
    const QString access = f.expiringIn(secondsLeft);
    f.signIn(access);
    const auto reply = f.api.send(get(QStringLiteral("/servers")));
    QTRY_VERIFY(finished(reply));
    QCOMPARE(f.server.requestsTo(refreshPath).size(), renewed ? 1 : 0);
    QCOMPARE(f.apiRequests(QStringLiteral("/servers")).first().header("Authorization"),
             "Bearer " + (renewed ? f.freshAccess : access).toUtf8());
}

void SessionTest::authStoreFollowsTheStoredSession()
{
    Fixture f;
    SessionAuthPersistence persistence(f.stored);
    {
        Stores stores(&persistence, &f.local);
        f.session.setAuthStore(&stores.auth);
        // Sign-in through the auth store lands in the credential store and local storage.
        const User user =
            *User::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("u-1")},
                                        {QStringLiteral("username"), QStringLiteral("ada")}});
        stores.auth.setAuth(user, f.expiringIn(10), QStringLiteral("refresh-1"));
        QCOMPARE(f.credentials.entries.value(StoredSession::refreshTokenEntry),
                 QStringLiteral("refresh-1"));
        QCOMPARE(f.session.readStoredUserId(), std::optional(QStringLiteral("u-1")));

        // A refresh stores the new session and the auth store takes its user.
        const auto refreshed = f.session.getValidAccessToken();
        QTRY_VERIFY(finished(refreshed));
        QCOMPARE(refreshed.result(), std::optional(f.freshAccess));
        QCOMPARE(stores.auth.state().user->id, QStringLiteral("user-1"));
        QVERIFY(stores.auth.state().isAuthenticated);
        QCOMPARE(f.credentials.entries.value(StoredSession::accessTokenEntry), f.freshAccess);
        f.session.setAuthStore(nullptr);
    }
    // The next interface restores the signed-in user from storage.
    Stores next(&persistence, &f.local);
    QVERIFY(next.auth.initFromStorage());
    QCOMPARE(next.auth.state().user->id, QStringLiteral("user-1"));
}

void SessionTest::concurrentRequestsShareOneRefresh()
{
    Fixture f;
    f.signIn(f.expiringIn(20));
    QSignalSpy stored(&f.session, &Session::sessionStored);

    QList<QFuture<ApiReply>> replies;
    for (int i = 0; i < 10; ++i)
        replies.append(f.api.send(get(QStringLiteral("/items/%1").arg(i))));
    for (const auto &reply : replies)
        QTRY_VERIFY_WITH_TIMEOUT(finished(reply), 10000);

    const auto refreshes = f.server.requestsTo(refreshPath);
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes.first().method, QByteArray("POST"));
    QVERIFY(!refreshes.first().hasHeader("Authorization"));
    QCOMPARE(refreshes.first().json().toObject().value(QStringLiteral("token")).toString(),
             QStringLiteral("refresh-1"));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(f.realtime.restarts, 0);

    for (int i = 0; i < 10; ++i) {
        const auto sent = f.apiRequests(QStringLiteral("/items/%1").arg(i));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("Authorization"), "Bearer " + f.freshAccess.toUtf8());
        QVERIFY(replies.at(i).result().ok());
    }
    QCOMPARE(f.stored.readStoredToken(StoredSession::refreshTokenEntry),
             std::optional(f.freshRefresh));
    QCOMPARE(f.credentials.entries.value(StoredSession::accessTokenEntry), f.freshAccess);
}

void SessionTest::realtimeRestartAskedDuringRefreshRunsOnce()
{
    Fixture f;
    f.signIn(f.expiringIn(3600));
    f.holdRefresh = true;
    QString tokenAtRestart;
    f.realtime.onRestart = [&] {
        tokenAtRestart =
            f.stored.readStoredToken(StoredSession::accessTokenEntry).value_or(QString());
    };

    const auto first = f.session.refreshSession(false);
    QTRY_COMPARE(f.server.heldRequests().size(), 1);
    const auto second = f.session.refreshSession(true);
    const auto third = f.session.getValidAccessToken({true, 0, true});
    QVERIFY(!second.isFinished());

    f.server.respond(f.server.heldRequests().first(),
                     ScriptedResponse::json(200, sessionAnswer(f.freshAccess, f.freshRefresh)));
    QTRY_VERIFY(finished(first) && finished(second) && finished(third));
    QCOMPARE(f.server.requestsTo(refreshPath).size(), 1);
    QCOMPARE(f.realtime.restarts, 1);
    QCOMPARE(tokenAtRestart, f.freshAccess); // restarted with the new tokens in place
    QCOMPARE(first.result()->accessToken, f.freshAccess);
    QCOMPARE(second.result()->accessToken, f.freshAccess);
    QCOMPARE(third.result(), std::optional(f.freshAccess));

    // The request was consumed: a later refresh nobody asks a restart of restarts nothing.
    f.holdRefresh = false;
    const auto later = f.session.refreshSession(false);
    QTRY_VERIFY(finished(later));
    QCOMPARE(f.realtime.restarts, 1);
}

void SessionTest::failedRefreshKeepsTokensAndDropsRestart()
{
    Fixture f;
    const QString access = f.expiringIn(10);
    f.signIn(access);
    f.refreshStatus = 500;
    const auto failed = f.session.refreshSession(true);
    QTRY_VERIFY(finished(failed));
    QVERIFY(!failed.result());
    QCOMPARE(f.stored.readStoredToken(StoredSession::accessTokenEntry), std::optional(access));
    QCOMPARE(f.stored.readStoredToken(StoredSession::refreshTokenEntry),
             std::optional(QStringLiteral("refresh-1")));
    QCOMPARE(f.realtime.restarts, 0);

    f.refreshStatus = 200;
    const auto next = f.session.refreshSession(false);
    QTRY_VERIFY(finished(next));
    QVERIFY(next.result());
    QCOMPARE(f.realtime.restarts, 0);
    QCOMPARE(f.reloader.reloads, 0);
}

void SessionTest::unauthorizedRequestIsRetriedOnce()
{
    Fixture f;
    f.signIn(f.expiringIn(3600));
    f.answer = [](const RecordedRequest &) {
        return ScriptedResponse::json(
            401,
            QJsonObject{{QStringLiteral("code"), QStringLiteral("auth.authentication_required")}});
    };
    const auto reply = f.api.send(get(QStringLiteral("/servers")));
    QTRY_VERIFY(finished(reply));

    QCOMPARE(reply.result().status, 401);
    QCOMPARE(reply.result().error->code, QStringLiteral("auth.authentication_required"));
    QCOMPARE(f.server.requestsTo(refreshPath).size(), 1);
    const auto sent = f.apiRequests(QStringLiteral("/servers"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).header("Authorization"), "Bearer " + f.freshAccess.toUtf8());
    QCOMPARE(f.realtime.restarts, 1); // the refresh after a 401 restarts realtime
    QCOMPARE(f.reloader.reloads, 0);
}

void SessionTest::unauthorizedCredentialExchangeGoesToCaller_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("refresh") << QStringLiteral("/auth/refresh");
    QTest::newRow("wrong password") << QStringLiteral("/auth/login");
    QTest::newRow("registration") << QStringLiteral("/auth/register");
    QTest::newRow("spent hand-off code") << QStringLiteral("/auth/handoff/exchange");
}

// Wrong credentials are the caller's to show: no refresh, no retry, no forced sign-out.
void SessionTest::unauthorizedCredentialExchangeGoesToCaller()
{
    QFETCH(QString, path);
    Fixture f;
    f.signIn(f.expiringIn(3600));
    f.refreshStatus = 401;
    f.answer = [](const RecordedRequest &) {
        return ScriptedResponse::json(
            401, QJsonObject{{QStringLiteral("code"), QStringLiteral("auth.invalid_credentials")}});
    };
    ApiRequest request = get(path);
    request.method = "POST";
    request.body = QJsonObject{{QStringLiteral("token"), QStringLiteral("refresh-1")}};
    const auto reply = f.api.send(request);
    QTRY_VERIFY(finished(reply));
    QCOMPARE(reply.result().status, 401);
    QCOMPARE(f.server.requests().size(), 1);
    QCOMPARE(f.reloader.reloads, 0);
    QVERIFY(f.stored.readStoredToken(StoredSession::accessTokenEntry));
}

void SessionTest::unauthorizedWithoutRenewalSignsOut_data()
{
    QTest::addColumn<bool>("hasRefreshToken");
    QTest::newRow("no refresh token") << false;
    QTest::newRow("refresh rejected") << true;
}

void SessionTest::unauthorizedWithoutRenewalSignsOut()
{
    QFETCH(bool, hasRefreshToken);
    Fixture f;
    f.credentials.entries.insert(StoredSession::accessTokenEntry, f.expiringIn(3600));
    if (hasRefreshToken)
        f.credentials.entries.insert(StoredSession::refreshTokenEntry, QStringLiteral("refresh-1"));
    const auto init = f.stored.initialise();
    QTRY_VERIFY(init.isFinished());
    f.local.setItem(StoredSession::userEntry, QStringLiteral(R"({"id":"user-1"})"));
    f.refreshStatus = 401;
    f.answer = [](const RecordedRequest &) {
        return ScriptedResponse::json(401, QJsonObject{});
    };
    // The hub hears of the end while it can still tell whose presence to show offline.
    std::optional<QString> userAtSigningOut;
    connect(&f.session, &Session::signingOut, this,
            [&] { userAtSigningOut = f.session.readStoredUserId(); });

    QList<QFuture<ApiReply>> replies;
    for (int i = 0; i < 3; ++i)
        replies.append(f.api.send(get(QStringLiteral("/auth/me"))));
    QTRY_COMPARE(f.reloader.reloads, 1);
    QCOMPARE(userAtSigningOut, std::optional(QStringLiteral("user-1")));
    QTRY_VERIFY(std::all_of(replies.cbegin(), replies.cend(),
                            [](const auto &r) { return r.isCanceled(); }));
    QCOMPARE(f.realtime.stops, 1);
    QVERIFY(!f.stored.readStoredToken(StoredSession::accessTokenEntry));
    QVERIFY(!f.stored.readStoredToken(StoredSession::refreshTokenEntry));
    QVERIFY(!f.local.item(StoredSession::userEntry));
    QVERIFY(f.credentials.entries.isEmpty());
    QCOMPARE(f.server.requestsTo(refreshPath).size(), hasRefreshToken ? 1 : 0);
    // Every reply has ended and the refresh is answered: nothing is left to sign out again.
    QCOMPARE(f.reloader.reloads, 1);
    for (const auto &reply : replies)
        QCOMPARE(reply.resultCount(), 0);
}

void SessionTest::platformWideForbiddenClearsTheSession_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("revoked");
    const QString turkish = QStringLiteral("Hesabınızın erişimi platform genelinde kısıtlandı.");
    const QString english = QStringLiteral("Your access has been revoked platform-wide.");
    QTest::newRow("Turkish") << QStringLiteral("/servers") << turkish << true;
    QTest::newRow("English") << QStringLiteral("/servers") << english << true;
    QTest::newRow("other 403") << QStringLiteral("/servers")
                               << QStringLiteral("You cannot manage this channel.") << false;
    // A banned account asking for a session ends nobody's: the answer is the sign-in's to show.
    QTest::newRow("sign-in") << QStringLiteral("/auth/login") << english << false;
    QTest::newRow("registration") << QStringLiteral("/auth/register") << turkish << false;
    QTest::newRow("hand-off") << QStringLiteral("/auth/handoff/exchange") << english << false;
}

void SessionTest::platformWideForbiddenClearsTheSession()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(bool, revoked);
    Fixture f;
    f.signIn(f.expiringIn(3600));
    f.sessionStorage.setItem(StoredSession::voiceResumeEntry, QStringLiteral("{}"));
    f.answer = [message](const RecordedRequest &) {
        return ScriptedResponse::json(
            403, QJsonObject{{QStringLiteral("code"), QStringLiteral("auth.platform_banned")},
                             {QStringLiteral("message"), message}});
    };
    bool clearedBeforeReload = false;
    f.reloader.onReload = [&] {
        clearedBeforeReload =
            !f.stored.readStoredToken(StoredSession::accessTokenEntry) && f.realtime.stops == 1;
    };

    const auto reply = f.api.send(get(path));
    QTRY_VERIFY(finished(reply));
    QCOMPARE(reply.result().status, 403);
    QCOMPARE(reply.result().error->message, message);
    QCOMPARE(f.reloader.reloads, revoked ? 1 : 0);
    QCOMPARE(f.realtime.stops, revoked ? 1 : 0);
    QCOMPARE(clearedBeforeReload, revoked);
    QCOMPARE(f.stored.readStoredToken(StoredSession::accessTokenEntry).has_value(), !revoked);
    QCOMPARE(f.sessionStorage.item(StoredSession::voiceResumeEntry).has_value(), !revoked);
    QCOMPARE(f.server.requestsTo(refreshPath).size(), 0);
}

void SessionTest::noAccessTokenSendsNoAuthorization()
{
    Fixture f;
    f.credentials.entries.insert(StoredSession::refreshTokenEntry, QStringLiteral("refresh-1"));
    const auto init = f.stored.initialise();
    QTRY_VERIFY(init.isFinished());

    const auto reply = f.api.send(get(QStringLiteral("/legal/catalog")));
    const auto token = f.session.getValidAccessToken({true, 0, false});
    QTRY_VERIFY(finished(reply) && finished(token));
    QVERIFY(reply.result().ok());
    QVERIFY(!f.apiRequests(QStringLiteral("/legal/catalog")).first().hasHeader("Authorization"));
    QVERIFY(!token.result());
    QVERIFY(f.server.requestsTo(refreshPath).isEmpty());
}

void SessionTest::sendsPathQueryAndBody()
{
    Fixture f;
    f.signIn(f.expiringIn(46)); // beyond the REST client's 45 seconds: no refresh
    ApiRequest request;
    request.method = "PATCH";
    request.path = QStringLiteral("/servers/s%2F1/members");
    request.query.addQueryItem(QStringLiteral("q"), QStringLiteral("a b&c"));
    request.body = QJsonArray{1, QStringLiteral("two")};
    const auto reply = f.api.send(request);
    QTRY_VERIFY(finished(reply));

    const RecordedRequest sent = f.server.requests().constLast();
    QCOMPARE(sent.method, QByteArray("PATCH"));
    QVERIFY2(sent.rawTarget.startsWith("/api/servers/s%2F1/members?"), sent.rawTarget.constData());
    QCOMPARE(sent.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
             QStringLiteral("a b&c"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.json(), QJsonValue(QJsonArray{1, QStringLiteral("two")}));
    QVERIFY(f.server.requestsTo(refreshPath).isEmpty());

    // A scalar body is sent as JSON text too.
    ApiRequest scalar = get(QStringLiteral("/echo"));
    scalar.method = "PUT";
    scalar.body = QJsonValue(QStringLiteral("x\"y"));
    const auto second = f.api.send(scalar);
    QTRY_VERIFY(finished(second));
    QCOMPARE(f.server.requests().constLast().json(), QJsonValue(QStringLiteral("x\"y")));
}

void SessionTest::answersBecomeRepliesOrErrors_data()
{
    QTest::addColumn<ScriptedResponse>("response");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("code");

    QTest::newRow("object") << ScriptedResponse::text(200, R"({"a":1})") << 200 << true
                            << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}) << QString();
    QTest::newRow("scalar") << ScriptedResponse::text(200, "true") << 200 << true
                            << QJsonValue(true) << QString();
    QTest::newRow("empty 204") << ScriptedResponse::text(204, "") << 204 << true
                               << QJsonValue(QJsonValue::Null) << QString();
    QTest::newRow("malformed") << ScriptedResponse::text(200, R"({"a":)") << 200 << false
                               << QJsonValue() << QString();
    QTest::newRow("trailing garbage") << ScriptedResponse::text(200, R"({"a":1}],[2)") << 200
                                      << false << QJsonValue() << QString();
    QTest::newRow("error with code")
        << ScriptedResponse::text(
               404, R"({"code":"invites.not_found","message":"m","metadata":{"x":1}})")
        << 404 << false << QJsonValue() << QStringLiteral("invites.not_found");
    QTest::newRow("error page") << ScriptedResponse::text(502, "<html>bad gateway</html>",
                                                          "text/html")
                                << 502 << false << QJsonValue() << QString();
    QTest::newRow("cut body") << ScriptedResponse::rawBytes(
                                     "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"a\":")
                              << 0 << false << QJsonValue() << QString();
    QTest::newRow("garbage status line") << ScriptedResponse::rawBytes("NOT HTTP AT ALL\r\n\r\n")
                                         << 0 << false << QJsonValue() << QString();
}

void SessionTest::answersBecomeRepliesOrErrors()
{
    QFETCH(ScriptedResponse, response);
    QFETCH(int, status);
    QFETCH(bool, ok);
    QFETCH(QJsonValue, body);
    QFETCH(QString, code);
    Fixture f;
    f.signIn(f.expiringIn(3600));
    f.answer = [response](const RecordedRequest &) {
        return response;
    };
    const auto reply = f.api.send(get(QStringLiteral("/anything")));
    QTRY_VERIFY_WITH_TIMEOUT(finished(reply), 10000);
    const ApiReply result = reply.result();
    QCOMPARE(result.ok(), ok);
    if (ok) {
        QCOMPARE(result.body, body);
        return;
    }
    QCOMPARE(result.error->status, status);
    QCOMPARE(result.error->code, code);
    if (!code.isEmpty())
        QCOMPARE(result.error->metadata.value(QStringLiteral("x")).toInt(), 1);
}

void SessionTest::cancelledRequestIsAborted()
{
    Fixture f;
    f.signIn(f.expiringIn(3600));
    f.answer = {};
    f.server.setHandler([](const RecordedRequest &) { return std::nullopt; });
    QSignalSpy aborted(&f.server, &ScriptedHttpServer::requestAborted);

    auto reply = f.api.send(get(QStringLiteral("/slow")));
    QTRY_COMPARE(f.server.heldRequests().size(), 1);
    reply.cancel();
    QTRY_COMPARE(aborted.size(), 1);
    QVERIFY(reply.isCanceled());
    QCOMPARE(reply.resultCount(), 0);

    // A request cancelled while it waits for the refresh never goes out.
    f.signIn(f.expiringIn(5));
    auto waiting = f.api.send(get(QStringLiteral("/never")));
    waiting.cancel();
    QTRY_COMPARE(f.server.heldRequests().size(), 1); // the refresh, held by the handler
    f.server.respond(f.server.heldRequests().first(),
                     ScriptedResponse::json(200, sessionAnswer(f.freshAccess, f.freshRefresh)));
    QTRY_COMPARE(f.stored.readStoredToken(StoredSession::accessTokenEntry),
                 std::optional(f.freshAccess));
    // A request sent after the refresh ended is logged: a released waiter would have gone
    // out before it, from the refresh's own completion.
    const auto after = f.api.send(get(QStringLiteral("/after")));
    QTRY_COMPARE(f.server.requestsTo(QStringLiteral("/api/after")).size(), 1);
    QVERIFY(f.server.requestsTo(QStringLiteral("/api/never")).isEmpty());
}

void SessionTest::tokenNeverFollowsRedirectToAnotherOrigin()
{
    Fixture f;
    ScriptedHttpServer elsewhere;
    QVERIFY(elsewhere.listen());
    elsewhere.setHandler([](const RecordedRequest &) { return ScriptedResponse::text(200, "{}"); });
    const QUrl target = elsewhere.origin().resolved(QUrl(QStringLiteral("/collect")));
    f.signIn(f.expiringIn(3600));
    f.answer = [target](const RecordedRequest &request) {
        ScriptedResponse redirect = ScriptedResponse::text(302, "");
        if (request.path == QStringLiteral("/api/same"))
            redirect.headers = {{"Location", "/api/landed"}};
        else
            redirect.headers = {{"Location", target.toEncoded()}};
        return request.path == QStringLiteral("/api/landed") ? ScriptedResponse::text(200, "{}")
                                                             : redirect;
    };

    const auto away = f.api.send(get(QStringLiteral("/away")));
    const auto same = f.api.send(get(QStringLiteral("/same")));
    QTRY_VERIFY(finished(away) && finished(same));
    QVERIFY(!away.result().ok());
    QVERIFY(elsewhere.requests().isEmpty());
    QVERIFY(same.result().ok());
    QCOMPARE(f.apiRequests(QStringLiteral("/landed")).size(), 1);
}

void SessionTest::authorizedFetchRetriesOnceAfterForcedRefresh_data()
{
    QTest::addColumn<bool>("retryUnauthorized");
    QTest::addColumn<bool>("restartRealtime");
    QTest::addColumn<int>("refreshStatus");
    QTest::addColumn<int>("finalStatus");
    QTest::addColumn<int>("attempts");
    QTest::newRow("retried with new token") << true << true << 200 << 204 << 2;
    QTest::newRow("retried, no realtime restart") << true << false << 200 << 204 << 2;
    QTest::newRow("refresh fails: the first 401") << true << true << 500 << 401 << 1;
    QTest::newRow("no retry asked") << false << true << 200 << 401 << 1;
}

void SessionTest::authorizedFetchRetriesOnceAfterForcedRefresh()
{
    QFETCH(bool, retryUnauthorized);
    QFETCH(bool, restartRealtime);
    QFETCH(int, refreshStatus);
    QFETCH(int, finalStatus);
    QFETCH(int, attempts);
    Fixture f;
    f.signIn(f.expiringIn(3600)); // valid by its expiry, refused by the service
    f.refreshStatus = refreshStatus;
    f.answer = [&f](const RecordedRequest &request) {
        return request.header("Authorization") == "Bearer " + f.freshAccess.toUtf8()
                   ? ScriptedResponse::text(204, "")
                   : ScriptedResponse::json(401, QJsonObject{});
    };
    HttpRequest request;
    request.method = "POST";
    request.url = f.session.endpoints().restBaseUrl();
    request.url.setPath(request.url.path() + QStringLiteral("/notifications/read"));
    request.headers = {{"X-Trace", "42"}};
    request.body = "{}";
    AuthorizedFetchOptions options;
    options.minValiditySeconds = 30;
    options.retryUnauthorized = retryUnauthorized;
    options.restartRealtimeOnRefresh = restartRealtime;

    const auto response = authorizedFetch(f.session, request, options);
    QTRY_VERIFY(finished(response));
    QVERIFY(response.result().has_value());
    QCOMPARE(response.result()->status, finalStatus);
    const auto sent = f.apiRequests(QStringLiteral("/notifications/read"));
    QCOMPARE(sent.size(), attempts);
    for (const auto &attempt : sent)
        QCOMPARE(attempt.header("X-Trace"), QByteArray("42"));
    const bool refreshed = retryUnauthorized && refreshStatus == 200;
    QCOMPARE(f.realtime.restarts, refreshed && restartRealtime ? 1 : 0);
    QCOMPARE(f.reloader.reloads, 0); // a plain request never signs out
}

void SessionTest::authorizedFetchWithoutTokenSendsNothing()
{
    Fixture f;
    HttpRequest request;
    request.url = f.session.endpoints().restBaseUrl();
    const auto response = authorizedFetch(f.session, request);
    QTRY_VERIFY(finished(response));
    QVERIFY(!response.result());
    // A sent request would have been answered by the server, which logs it first.
    QVERIFY(f.server.requests().isEmpty());
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
