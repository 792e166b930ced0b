#include "corvane/BuildConfig.h"
#include "net/NetworkPolicy.h"
#include "net/PolicyNetworkAccessManager.h"
#include "tests/core/net/support/LoopbackHttpServer.h"

#include <QDir>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace corvane::net;
using corvane::testing::LoopbackHttpServer;
using corvane::testing::PlannedResponse;
using corvane::testing::RecordedRequest;

namespace {

// The flag becomes the config's loopback permission. An empty origin text gives an empty QUrl, the
// "not configured" case.
std::shared_ptr<const NetworkPolicy> policyFor(const QString &origin, bool development)
{
    return std::make_shared<const NetworkPolicy>(NetworkPolicyConfig{QUrl(origin), development});
}

// Waits for a reply and keeps it alive for inspection.
bool finishes(QNetworkReply *reply)
{
    // A finished reply does not emit finished() again, so without this check the spy would wait
    // the full 10 seconds and report failure.
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(10000);
}

} // namespace

class TestNetworkPolicy : public QObject
{
    Q_OBJECT

private slots:
    void decides_data();
    void decides();
    void buildConfigurationSelectsThePolicy();
    void refusedRequestNeverLeavesTheMachine();
    void refusalTextKeepsPathAndQueryOut();
    void allowedRequestIsSent();
    void redirectToRefusedHostIsNotFollowed();
    void redirectWithinThePolicyIsFollowed();
    void qmlEngineGoesThroughThePolicy_data();
    void qmlEngineGoesThroughThePolicy();
};

// Each row names a web origin, the development flag, a URL and the expected answer. Rows that
// share an origin stand together, and those prefixed "release" and "dev" differ in the flag.
void TestNetworkPolicy::decides_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("development");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    const QString origin = QStringLiteral("https://example.org");
    const auto row = [&](const char *name, const QString &o, bool dev, const char *url,
                         bool allowed) {
        QTest::newRow(name) << o << dev << QString::fromUtf8(url) << allowed;
    };
    row("web origin", origin, false, "https://example.org/api/users/@me", true);
    // Port 443 is the default for https, so writing it out must not change the answer.
    row("web origin, explicit default port", origin, false, "https://example.org:443/x", true);
    row("subdomain", origin, false, "https://cdn.example.org/a.png", true);
    row("nested subdomain", origin, false, "https://a.b.example.org/", true);
    row("host case folds", origin, false, "https://CDN.Example.ORG/", true);
    // wss shares the default port 443 with https, so it passes for the same hosts.
    row("wss to web origin", origin, false, "wss://example.org/hubs/chat", true);
    row("wss to subdomain", origin, false, "wss://media.example.org/rtc", true);
    // A subdomain match needs a dot in front of the origin's host. This host also ends in
    // "example.org", but a hyphen stands before it.
    row("look-alike domain", origin, false, "https://evil-example.org/", false);
    row("suffix without dot", origin, false, "https://notexample.org/", false);
    // The origin's host stands at the front here, while the domain that counts is evil.com at the
    // end.
    row("origin as a subdomain elsewhere", origin, false, "https://example.org.evil.com/", false);
    // Unencrypted schemes are refused even for the configured host.
    row("http to web origin", origin, false, "http://example.org/", false);
    row("ws to web origin", origin, false, "ws://example.org/hubs/chat", false);
    row("other port", origin, false, "https://example.org:8443/", false);
    row("ftp", origin, false, "ftp://example.org/file", false);
    // A local file is refused, while qrc and data URLs, whose content comes from the program or
    // the URL itself, pass.
    row("local file", origin, false, "file:///etc/passwd", false);
    row("compiled-in resource", origin, false, "qrc:/Corvane/Shell/qml/Main.qml", true);
    row("inline data", origin, false, "data:text/plain,hello", true);

    // Without the development flag loopback gets no exception, whatever the scheme or the address
    // family.
    row("release: loopback http refused", origin, false, "http://127.0.0.1:8787/api", false);
    row("release: localhost wss refused", origin, false, "wss://localhost:8787/hubs/chat", false);
    row("release: ipv6 loopback refused", origin, false, "https://[::1]:9000/", false);
    // With the flag, the port and encryption do not matter on loopback: plain http and ws pass as
    // well as https.
    row("dev: loopback http", origin, true, "http://127.0.0.1:8787/api", true);
    row("dev: localhost ws", origin, true, "ws://localhost:8787/hubs/chat", true);
    row("dev: ipv6 loopback https", origin, true, "https://[::1]:9000/", true);
    row("dev: other loopback address refused", origin, true, "http://127.0.0.2:8787/", false);
    // "localhost" as the first label of a longer name earns nothing; the whole host has to match.
    row("dev: name under localhost refused", origin, true, "http://localhost.example.net/", false);
    row("dev: loopback ftp refused", origin, true, "ftp://127.0.0.1/", false);
    // The flag adds loopback and leaves the rules for other hosts as strict as before.
    row("dev: look-alike still refused", origin, true, "https://evil-example.org/", false);

    // A port in the origin binds its subdomains too, and it replaces the default one: 8443 passes,
    // and a URL without a port, meaning 443, does not.
    const QString withPort = QStringLiteral("https://example.org:8443");
    row("origin port: same port", withPort, false, "https://example.org:8443/", true);
    row("origin port: subdomain wss", withPort, false, "wss://rt.example.org:8443/", true);
    row("origin port: default port refused", withPort, false, "https://example.org/", false);

    // An address has no subdomains, so the suffix rule must not apply to it.
    const QString address = QStringLiteral("https://10.1.2.3");
    row("address origin", address, false, "https://10.1.2.3/api", true);
    row("address origin has no subdomains", address, false, "https://x.10.1.2.3/", false);

    // Without an origin there is no web host to match, so a web URL is refused and not let through
    // by default.
    row("no origin configured", QString(), false, "https://example.org/", false);
}

void TestNetworkPolicy::decides()
{
    QFETCH(QString, origin);
    QFETCH(bool, development);
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    // Built directly from the row, so no manager or network takes part in the decision.
    const NetworkPolicy policy(NetworkPolicyConfig{QUrl(origin), development});
    QCOMPARE(policy.allows(QUrl(url)), allowed);
}

// Ties the policy to the build constants: the web origin and the development flag must arrive in
// the config unchanged.
void TestNetworkPolicy::buildConfigurationSelectsThePolicy()
{
    const NetworkPolicyConfig config = NetworkPolicyConfig::fromBuild();
    QCOMPARE(config.webOrigin, QUrl(QString::fromUtf8(corvane::build::webOrigin)));
    QCOMPARE(config.allowLoopback, corvane::build::developmentBuild);
}

void TestNetworkPolicy::refusedRequestNeverLeavesTheMachine()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    PolicyNetworkAccessManager manager(policyFor(QStringLiteral("https://example.org"), false));

    std::unique_ptr<QNetworkReply> get(
        manager.get(QNetworkRequest(server.url(QStringLiteral("127.0.0.1")))));
    std::unique_ptr<QNetworkReply> post(manager.post(
        QNetworkRequest(server.url(QStringLiteral("127.0.0.1"), QStringLiteral("/upload"))),
        QByteArray("payload")));
    // The spy is attached after get() has returned and must still see the error, so a refusal has
    // to be reported later from the event loop and not inside the call. It watches the GET alone,
    // hence the count of 1 below.
    QSignalSpy errors(get.get(), &QNetworkReply::errorOccurred);
    QVERIFY(finishes(get.get()));
    QVERIFY(finishes(post.get()));

    for (QNetworkReply *reply : {get.get(), post.get()}) {
        // A refused reply has to look like a failed one to ordinary callers, with an error code
        // and text, and still be recognisable through refusedByPolicy().
        QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
        QVERIFY(reply->errorString().contains(QStringLiteral("not allowed by the network policy")));
        QVERIFY(PolicyNetworkAccessManager::refusedByPolicy(reply));
        // With no response received there is no HTTP status, not even 0.
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        QVERIFY(reply->readAll().isEmpty());
    }
    QCOMPARE(errors.size(), 1);
    // A reply that had gone out would have finished only once the server took the connection.
    QCOMPARE(server.connectionAttempts(), 0);
}

// Scheme, host and port stay in the text. The user name, password, path, query and fragment of the
// sample URL must be gone, and comparing the whole sentence proves that none is left.
void TestNetworkPolicy::refusalTextKeepsPathAndQueryOut()
{
    const QString text = NetworkPolicy::refusalText(QUrl(QStringLiteral(
        "https://user:pw@evil.example.net:444/a/secret-path?access_token=abc#frag")));
    QCOMPARE(
        text,
        QStringLiteral(
            "Network access to https://evil.example.net:444 is not allowed by the network policy"));
}

void TestNetworkPolicy::allowedRequestIsSent()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const RecordedRequest &) { return PlannedResponse{200, {}, "hello"}; });
    // Here the flag is on, because the server's address is outside example.org.
    PolicyNetworkAccessManager manager(policyFor(QStringLiteral("https://example.org"), true));

    std::unique_ptr<QNetworkReply> reply(
        manager.get(QNetworkRequest(server.url(QStringLiteral("127.0.0.1")))));
    QVERIFY(finishes(reply.get()));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("hello"));
    QCOMPARE(server.requests().size(), 1);
    // The counterpart of the refusal test: a reply that went through must not be marked as
    // refused.
    QVERIFY(!PolicyNetworkAccessManager::refusedByPolicy(reply.get()));
}

void TestNetworkPolicy::redirectToRefusedHostIsNotFollowed()
{
    LoopbackHttpServer elsewhere;
    if (!elsewhere.listen(QHostAddress(QStringLiteral("127.0.0.2"))))
        QSKIP("127.0.0.2 is not reachable on this machine");
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    // The port is known only once `elsewhere` listens, so the target is built after that and
    // copied into the handler.
    const QByteArray target =
        elsewhere.url(QStringLiteral("127.0.0.2"), QStringLiteral("/steal")).toEncoded();
    server.setHandler([target](const RecordedRequest &) {
        return PlannedResponse{302, {{"Location", target}}, {}};
    });
    PolicyNetworkAccessManager manager(policyFor(QStringLiteral("https://example.org"), true));

    std::unique_ptr<QNetworkReply> reply(
        manager.get(QNetworkRequest(server.url(QStringLiteral("127.0.0.1")))));
    QVERIFY(finishes(reply.get()));
    QVERIFY(reply->error() != QNetworkReply::NoError);
    QVERIFY(PolicyNetworkAccessManager::refusedByPolicy(reply.get()));
    // The first server did answer, which shows that the request failed at the redirect and not
    // before it.
    QCOMPARE(server.requests().size(), 1);
    // A followed redirect would have finished the reply only after the other host answered.
    QCOMPARE(elsewhere.connectionAttempts(), 0);
}

void TestNetworkPolicy::redirectWithinThePolicyIsFollowed()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    // "localhost" is a different host text for the same server, so both hops are loopback hosts
    // the policy allows.
    const QByteArray next =
        server.url(QStringLiteral("localhost"), QStringLiteral("/next")).toEncoded();
    server.setHandler([next](const RecordedRequest &request) {
        // The first request asks for "/" and gets the 302; the second asks for "/next" and gets
        // the body. Without this check the redirect would lead back to itself.
        if (request.target == "/next")
            return PlannedResponse{200, {}, "arrived"};
        return PlannedResponse{302, {{"Location", next}}, {}};
    });
    PolicyNetworkAccessManager manager(policyFor(QStringLiteral("https://example.org"), true));

    std::unique_ptr<QNetworkReply> reply(
        manager.get(QNetworkRequest(server.url(QStringLiteral("127.0.0.1")))));
    QVERIFY(finishes(reply.get()));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("arrived"));
    // One request for each hop.
    QCOMPARE(server.requests().size(), 2);
}

void TestNetworkPolicy::qmlEngineGoesThroughThePolicy_data()
{
    QTest::addColumn<bool>("development");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("requests");
    // A refused XMLHttpRequest ends with status 0, as it got no HTTP response.
    QTest::newRow("release build refuses loopback") << false << 0 << 0;
    QTest::newRow("development build reaches loopback") << true << 200 << 1;
}

void TestNetworkPolicy::qmlEngineGoesThroughThePolicy()
{
    QFETCH(bool, development);
    QFETCH(int, status);
    QFETCH(int, requests);

    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const RecordedRequest &) {
        return PlannedResponse{200, {}, "from server"};
    });

    // Declared before the engine and therefore destroyed after it. The engine does not own the
    // factory, so the factory must outlive its use.
    PolicyNetworkAccessManagerFactory factory(
        policyFor(QStringLiteral("https://example.org"), development));
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);
    // Confirms that the engine's manager comes from the factory, since a plain one would ignore
    // the policy.
    QVERIFY(qobject_cast<PolicyNetworkAccessManager *>(engine.networkAccessManager()));

    QQmlComponent component(&engine);
    // status starts at -1 because 0 is the real result of a refusal, so -1 can mean "not done
    // yet". The file URL only gives the component a base address; the source is the text passed
    // here.
    component.setData(R"(
        import QtQml
        QtObject {
            property string target
            property int status: -1
            Component.onCompleted: {
                const xhr = new XMLHttpRequest()
                xhr.onreadystatechange = function() {
                    if (xhr.readyState === XMLHttpRequest.DONE)
                        status = xhr.status
                }
                xhr.open("GET", target)
                xhr.send()
            }
        })",
                      QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("Probe.qml"))));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // Initial properties are set before Component.onCompleted runs, so the script already sees the
    // target when it opens the request.
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("target"), server.url(QStringLiteral("127.0.0.1")).toString()}}));
    QVERIFY2(object, qPrintable(component.errorString()));
    // Keeps the event loop running, which the request needs, until the script stores a status or
    // 10 seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(object->property("status").toInt() != -1, 10000);
    QCOMPARE(object->property("status").toInt(), status);
    QCOMPARE(server.requests().size(), requests);
    // For a refusal, an empty request list is not enough: a connection that sent nothing would
    // also leave it empty.
    if (requests == 0)
        QCOMPARE(server.connectionAttempts(), 0);
    // Takes the factory away from the engine before both go out of scope.
    engine.setNetworkAccessManagerFactory(nullptr);
}

// XMLHttpRequest and QtObject need no window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestNetworkPolicy)
#include "tst_network_policy.moc"
