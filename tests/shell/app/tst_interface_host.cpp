/*
 * Runs a whole interface instance against a service each test starts itself, with credentials and
 * storage kept in memory so a test can read back what was written. Tests that need a single
 * instance drive the context inside LiveApp; those about replacing an instance go through
 * HostedInterface, because it is the host that swaps one context for the next. Answers arrive
 * through the event loop, so a test starts a call, waits with a QTRY macro or a signal spy, and
 * only then reads the result or the stores. Spies have to exist before the call whose signal they
 * catch.
 */
#include "realtime/RealtimeService.h"
#include "session/RestClient.h"
#include "session/Session.h"
#include "shell/app/InterfaceHost.h"
#include "shell/app/SignOut.h"
#include "tests/shell/support/LiveApp.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

// The interface instance against the local service: sign-in survives a reload through the
// stored session, the hub starts with the instance's token, and a reload after the session was
// dropped lands signed out with nothing of the old instance left.
class InterfaceHostTest : public QObject
{
    Q_OBJECT

private slots:
    void instanceSignsInAndReachesTheService();
    void signOutRunsEachStepInOrder();
    // Qt Test runs this first and then calls the slot of the same name without `_data` once for
    // each row.
    void refreshReconnectsTheHubWhenAsked_data();
    void refreshReconnectsTheHubWhenAsked();
    void withoutCredentialStoreTheUserIsToldOnce();
    void languageFollowsTheSavedPreference();
    void reloadRestoresTheStoredSession();
    void forcedSignOutRebuildsSignedOut();
};

void InterfaceHostTest::instanceSignsInAndReachesTheService()
{
    LiveService service;
    QVERIFY(service.isRunning());
    LiveApp app(service.endpoints());
    QVERIFY(!app.context->isSignedIn());

    // Created before the sign-in, since a spy records only what is emitted after its construction.
    QSignalSpy signedIn(app.context.get(), &shell::AppContext::signedInChanged);
    QVERIFY(app.signIn(QStringLiteral("ada")));
    QCOMPARE(signedIn.size(), 1);
    QCOMPARE(app.context->stores().auth.state().user->username, QStringLiteral("ada"));
    QVERIFY(!app.credentials.entries.value(StoredSession::accessTokenEntry).isEmpty());

    auto servers = app.context->catalogue().serverApi.getAll();
    // Calling result() before the future has finished would block this thread, and with it the
    // event loop.
    QTRY_VERIFY(servers.isFinished());
    QVERIFY(servers.result().ok());
    QVERIFY(!servers.result().value().isEmpty());

    auto hub = app.context->realtime().startSignalR();
    QTRY_VERIFY_WITH_TIMEOUT(hub.isFinished(), 10000);
    // The hub's future carries no value, so that it finished does not tell whether the connection
    // came up; the store's status does.
    QCOMPARE(app.context->stores().realtime.state().status, QStringLiteral("connected"));

    auto out = app.context->signOut();
    QTRY_VERIFY(out.isFinished());
    QVERIFY(!app.context->isSignedIn());
    QVERIFY(app.credentials.entries.isEmpty());
    QCOMPARE(app.context->stores().realtime.state().status, QStringLiteral("disconnected"));
}

// Calls shell::signOut directly instead of through the context, so that the test can pass its own
// VoiceExit and see at which point it is used.
void InterfaceHostTest::signOutRunsEachStepInOrder()
{
    // Notes the hub's status at the moment of the call. Had the hub been stopped first,
    // hubWhenLeaving would not read "connected".
    struct RecordingVoice final : shell::VoiceExit
    {
        // Must be set before the sign-out starts: leaveVoiceChannel() dereferences it without a
        // check.
        const Stores *stores = nullptr;
        int leaves = 0;
        QString hubWhenLeaving;
        QFuture<void> leaveVoiceChannel() override
        {
            ++leaves;
            hubWhenLeaving = stores->realtime.state().status;
            return QtFuture::makeReadyFuture();
        }
    };
    LiveService service;
    LiveApp app(service.endpoints());
    QVERIFY(app.signIn(QStringLiteral("eli")));
    shell::AppContext &context = *app.context;
    const QFuture<void> hub = context.realtime().startSignalR();
    QTRY_VERIFY_WITH_TIMEOUT(hub.isFinished(), 10000);
    // Planted by hand because nothing here joins a voice channel; without it the check that the
    // entry is gone would prove nothing.
    app.sessionStorage.setItem(StoredSession::voiceResumeEntry, QStringLiteral("{}"));
    RecordingVoice voice;
    voice.stores = &context.stores();

    const QFuture<void> done =
        shell::signOut(context.session(), context.realtime(), context.stores(), &voice);
    QTRY_VERIFY(done.isFinished());
    // A cancelled chain can count as finished too, so finishing alone does not show that the steps
    // ran to the end.
    QVERIFY(!done.isCanceled());
    QCOMPARE(voice.leaves, 1);
    QCOMPARE(voice.hubWhenLeaving, QStringLiteral("connected")); // voice first, then the hub
    QCOMPARE(context.stores().realtime.state().status, QStringLiteral("disconnected"));
    QVERIFY(app.credentials.entries.isEmpty());
    QVERIFY(!app.localStorage.item(StoredSession::userEntry));
    QVERIFY(!app.sessionStorage.item(StoredSession::voiceResumeEntry));
    QVERIFY(!context.stores().auth.state().isAuthenticated);
    QVERIFY(!context.stores().auth.state().user);
    QCOMPARE(app.reloader.reloads, 0); // the user's sign-out keeps the instance
}

// The session tells the hub of new tokens through the composition root: a refresh whose caller
// asks for it reconnects the hub with the new token, any other leaves the connection alone.
void InterfaceHostTest::refreshReconnectsTheHubWhenAsked_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("asked") << true;
    QTest::newRow("not asked") << false;
}

void InterfaceHostTest::refreshReconnectsTheHubWhenAsked()
{
    QFETCH(bool, reconnect);
    LiveService service;
    LiveApp app(service.endpoints());
    QVERIFY(app.signIn(QStringLiteral("deniz")));
    shell::AppContext &context = *app.context;
    const QFuture<void> hub = context.realtime().startSignalR();
    QTRY_VERIFY_WITH_TIMEOUT(hub.isFinished(), 10000);
    QStringList statuses;
    // Subscribed only once the hub is up, which keeps the first connection's own statuses out of
    // the list.
    const Subscription watch = context.stores().realtime.subscribe(
        [&](const RealtimeState &next, const RealtimeState &previous) {
            // An action may change another part of the realtime state and leave the status as it
            // was; such actions are not recorded.
            if (next.status != previous.status)
                statuses.append(next.status);
        });

    const auto refreshed = context.session().refreshSession(reconnect);
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.isFinished(), 10000);
    // Without this the "not asked" row could pass for the wrong reason: no new token, hence no
    // reconnect.
    QVERIFY(refreshed.result().has_value());
    if (reconnect) {
        QTRY_COMPARE_WITH_TIMEOUT(
            statuses, (QStringList{QStringLiteral("connecting"), QStringLiteral("connected")}),
            10000);
    } else {
        // A round trip to the service gives a queued restart every chance to show.
        const auto me = context.catalogue().userApi.getMe();
        QTRY_VERIFY_WITH_TIMEOUT(me.isFinished(), 10000);
        QCOMPARE(statuses, QStringList());
    }
    QCOMPARE(context.stores().realtime.state().status, QStringLiteral("connected"));
}

void InterfaceHostTest::withoutCredentialStoreTheUserIsToldOnce()
{
    LiveService service;
    LiveApp app(service.endpoints());
    // Has to precede the sign-in, which is when the tokens are to be stored.
    app.credentials.available = false;
    QVERIFY(app.signIn(QStringLiteral("deniz")));
    const auto toastTexts = [&app] {
        QStringList texts;
        for (const auto &toast : app.context->stores().toast.state().toasts)
            texts.append(toast.message);
        return texts;
    };
    const QString notice = app.context->locale().t(QStringLiteral("app.session.notPersistent"));
    // Stops waiting at the first match, so it cannot notice a second toast that comes later; the
    // count after the getMe round trip does that.
    QTRY_COMPARE(toastTexts().count(notice), 1);
    // The session works for the run all the same.
    auto me = app.context->catalogue().userApi.getMe();
    QTRY_VERIFY(me.isFinished());
    QVERIFY(me.result().ok());
    QCOMPARE(toastTexts().count(notice), 1);
    // Joins all stored values and searches for the token as a substring, so it is found even
    // inside a larger value. An empty token would fail the check too, as every string contains the
    // empty one.
    QVERIFY(!app.localStorage.items.values().join(QString()).contains(
        *app.context->session().storage().readStoredToken(StoredSession::accessTokenEntry)));
}

// Switches twice, so whichever language the instance starts in, at least one comparison needs a
// real change. There is no wait: the locale has to follow before the setter returns.
void InterfaceHostTest::languageFollowsTheSavedPreference()
{
    LiveService service;
    LiveApp app(service.endpoints());
    app.context->stores().settings.setLocalePreference(QStringLiteral("tr"));
    QCOMPARE(app.context->locale().language(), QStringLiteral("tr"));
    app.context->stores().settings.setLocalePreference(QStringLiteral("en"));
    QCOMPARE(app.context->locale().language(), QStringLiteral("en"));
}

// Keeps the storages outside the host, so they stay the same from one context to the next and a
// reload can find the session again.
struct HostedInterface
{
    explicit HostedInterface(const ServiceEndpoints &endpoints)
    {
        host = std::make_unique<shell::InterfaceHost>(
            memoryAppConfig(endpoints, credentials, localStorage, sessionStorage));
    }

    // Meant for one call on a host not yet started. wait() counts only signals emitted while it
    // waits, so on a host that is already up it would time out after 5 s and give null.
    shell::AppContext *startedContext()
    {
        QSignalSpy started(host.get(), &shell::InterfaceHost::started);
        if (!host->context())
            host->start();
        if (!started.wait(5000))
            return nullptr;
        return host->context();
    }

    // The storages are declared before the host and so destroyed after it.
    MemoryCredentialStore credentials;
    MemoryStorage localStorage;
    SessionStorage sessionStorage;
    std::unique_ptr<shell::InterfaceHost> host;
};

void InterfaceHostTest::reloadRestoresTheStoredSession()
{
    LiveService service;
    HostedInterface hosted(service.endpoints());
    shell::AppContext *first = hosted.startedContext();
    QVERIFY(first);
    QVERIFY(!first->isSignedIn());

    auto login =
        first->catalogue().authApi.login(QStringLiteral("bora"), QStringLiteral("bora-demo-pass"));
    QTRY_VERIFY(login.isFinished());
    // Puts the login's answer where the next instance will look for it; the reload below depends
    // on this.
    first->session().storeSession(login.result().value());
    // Differs from the "server" expected after the reload, so a state carried over would show.
    first->stores().workspace.setActiveWorkspace(QStringLiteral("friends"));
    // Becomes null when the context is deleted, whereas `first` would dangle; after the reload
    // `first` is only compared as an address.
    QPointer<shell::AppContext> old = first;

    QSignalSpy started(hosted.host.get(), &shell::InterfaceHost::started);
    hosted.host->reloadInterface();
    hosted.host->reloadInterface(); // asked twice while one is queued: one reload
    QVERIFY(started.wait(5000));
    QCOMPARE(started.size(), 1);
    // Waited for separately, since the old context may still exist when the new one reports that
    // it started.
    QTRY_VERIFY(old.isNull());

    shell::AppContext *second = hosted.host->context();
    QVERIFY(second && second != first);
    QVERIFY(second->isSignedIn());
    QCOMPARE(second->stores().auth.state().user->username, QStringLiteral("bora"));
    // In-memory interface state starts over.
    QCOMPARE(second->stores().workspace.state().activeWorkspace, QStringLiteral("server"));
}

// Breaks a valid session from outside and lets an ordinary request discover it. The test never
// asks for a sign-out or a reload itself.
void InterfaceHostTest::forcedSignOutRebuildsSignedOut()
{
    LiveService service;
    HostedInterface hosted(service.endpoints());
    shell::AppContext *first = hosted.startedContext();
    QVERIFY(first);
    auto login =
        first->catalogue().authApi.login(QStringLiteral("cem"), QStringLiteral("cem-demo-pass"));
    QTRY_VERIFY(login.isFinished());
    first->session().storeSession(login.result().value());
    // The service no longer takes either token: the next call's 401 cannot be repaired.
    hosted.credentials.entries.insert(StoredSession::refreshTokenEntry, QStringLiteral("spent"));
    // The user is passed on unchanged, so only the tokens go bad.
    first->session().storage().write(QStringLiteral("not-a-token"), QStringLiteral("spent"),
                                     login.result().value().user);

    QSignalSpy started(hosted.host.get(), &shell::InterfaceHost::started);
    // The answer is not examined; the outcome shows in the host starting a second context.
    auto call = first->catalogue().userApi.getMe();
    QVERIFY(started.wait(10000));
    shell::AppContext *second = hosted.host->context();
    QVERIFY(second && second != first);
    QVERIFY(!second->isSignedIn());
    // Both places must be cleared, or a later start could pick up remains of the dropped session.
    QVERIFY(!hosted.credentials.entries.contains(StoredSession::accessTokenEntry));
    QVERIFY(!hosted.localStorage.items.contains(StoredSession::userEntry));
}

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file gets
// its meta-object code only that way.
QTEST_MAIN(InterfaceHostTest)
#include "tst_interface_host.moc"
