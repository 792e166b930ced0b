/*
 * Runs the whole service through its HTTP interface and checks accounts and sessions: username
 * rules, registration, sign-in, token refresh and expiry, handoff codes, bans, restarts, demo data
 * and start-up errors. A test usually registers a user through ServiceFixture, takes the tokens
 * out of the returned JSON and makes further calls with them. Where HTTP alone cannot set up or
 * prove a state, the test goes to the service's database, settings or clock directly. Refusals are
 * mostly checked by status and by the code field, which together tell apart failures that share a
 * status.
 */
#include "service/core/DemoSeed.h"
#include "tests/data/UsernameTable.h"
#include "tests/service/ServiceFixture.h"

#include <QTemporaryDir>

using namespace corvane::service;
using namespace corvane::service::testing;

// Each test function builds its own fixture or service, so the tests do not depend on the order
// they run in and can be run one at a time by name.
class TestServiceAuth : public QObject
{
    Q_OBJECT

private slots:
    // The client's sign-in form runs the same table (tst_signin_rules): a name one side takes,
    // the other takes too.
    void usernameRule_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("accepted");
        // The environment variable wins over the source path compiled in, so the test can still
        // find the table when the sources have moved since the build.
        const auto cases = corvane::testdata::readUsernameTable(
            qEnvironmentVariable("CORVANE_SOURCE_DIR", QStringLiteral(CORVANE_SOURCE_DIR)));
        // An empty table would leave usernameRule with no names to check, which must not pass for
        // success.
        QVERIFY(!cases.isEmpty());
        // Only the verdict "ok" means accepted; a row with other text there expects a refusal.
        for (const auto &row : cases)
            QTest::newRow(qPrintable(row.row)) << row.username << (row.verdict == u"ok");
    }
    void usernameRule()
    {
        QFETCH(QString, username);
        QFETCH(bool, accepted);
        // A new service for each row keeps names from earlier rows from counting as taken, and
        // lets the refusal branch expect an empty users table.
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        const QJsonObject answer = fixture.registerUser(username);
        if (accepted) {
            QVERIFY2(!tokenOf(answer).isEmpty(), QJsonDocument(answer).toJson().constData());
            // Stored as sent, so the client's rule and the stored name stay the same text.
            QCOMPARE(answer.value(QStringLiteral("user"))
                         .toObject()
                         .value(QStringLiteral("username"))
                         .toString(),
                     username);
        } else {
            QCOMPARE(answer.value(QStringLiteral("code")).toString(),
                     QStringLiteral("auth.username_invalid"));
            // The error code alone would not show whether a row had been written before the
            // refusal, so the table is counted too.
            QCOMPARE(fixture.service->context()
                         .db.scalar(QStringLiteral("SELECT COUNT(*) FROM users"))
                         .toInt(),
                     0);
        }
    }

    void registrationAndSignIn()
    {
        ServiceFixture fixture;
        QVERIFY2(fixture.started, qPrintable(fixture.service->errorString()));

        // Called without a token: a visitor has to be able to read the legal documents before
        // having an account.
        const Reply catalog = fixture.call("GET", QStringLiteral("/legal/catalog"));
        QCOMPARE(catalog.status, 200);
        QCOMPARE(catalog.object().value(QStringLiteral("documents")).toArray().size(), 2);

        // Name, e-mail and password are all given, so the missing legal acceptance is what gets
        // refused. The attempt must not reserve the name either, because registerUser takes "ann"
        // right after it.
        const Reply withoutLegal = fixture.call(
            "POST", QStringLiteral("/auth/register"),
            QJsonObject{{QStringLiteral("username"), QStringLiteral("ann")},
                        {QStringLiteral("email"), QStringLiteral("ann@example.test")},
                        {QStringLiteral("password"), QStringLiteral("long enough pass")}});
        QCOMPARE(withoutLegal.status, 400);
        QCOMPARE(withoutLegal.code(), QStringLiteral("auth.legal_documents_required"));

        const QJsonObject session = fixture.registerUser(QStringLiteral("ann"));
        QVERIFY(!tokenOf(session).isEmpty());
        QCOMPARE(session.value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("username"))
                     .toString(),
                 QStringLiteral("ann"));
        // Two dots mean three parts, the shape of a signed JSON Web Token.
        QCOMPARE(tokenOf(session).count(u'.'), 2);

        // An empty body has to give a plain 400, the same status as other bad input, and not a
        // server error.
        const Reply again =
            fixture.call("POST", QStringLiteral("/auth/register"), QByteArray(), QString());
        QCOMPARE(again.status, 400);
        // When registration is refused, registerUser returns the error object, so its code can be
        // read the same way as a session.
        QCOMPARE(
            fixture.registerUser(QStringLiteral("ann")).value(QStringLiteral("code")).toString(),
            QStringLiteral("auth.username_taken"));

        const Reply wrong = fixture.call(
            "POST", QStringLiteral("/auth/login"),
            QJsonObject{{QStringLiteral("identifier"), QStringLiteral("ann")},
                        {QStringLiteral("password"), QStringLiteral("nope nope nope")}});
        QCOMPARE(wrong.status, 401);
        QCOMPARE(wrong.code(), QStringLiteral("auth.invalid_credentials"));
        // The identifier may be an e-mail address as well as a username, and typing it in capitals
        // must not stop the sign-in.
        const Reply byEmail = fixture.call(
            "POST", QStringLiteral("/auth/login"),
            QJsonObject{{QStringLiteral("identifier"), QStringLiteral("ANN@example.test")},
                        {QStringLiteral("password"), QStringLiteral("correct horse battery")}});
        QCOMPARE(byEmail.status, 200);

        QCOMPARE(
            fixture.call("GET", QStringLiteral("/servers"), QByteArray(), tokenOf(session)).status,
            200);
        const Reply anonymous = fixture.call("GET", QStringLiteral("/servers"));
        QCOMPARE(anonymous.status, 401);
        QCOMPARE(anonymous.code(), QStringLiteral("auth.authentication_required"));
        QString tampered = tokenOf(session);
        // Changes one character near the end, in the signature part. The very last character of
        // base64url text can hold spare bits, so a change there might decode to the same bytes;
        // the one before it has none. Choosing B when the character is already A makes sure the
        // token really differs.
        tampered[tampered.size() - 2] = tampered.at(tampered.size() - 2) == u'A' ? u'B' : u'A';
        QCOMPARE(fixture.call("GET", QStringLiteral("/servers"), QByteArray(), tampered).status,
                 401);
    }

    void refreshTokenRotatesAndIsSpentOnUse()
    {
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        const QJsonObject session = fixture.registerUser(QStringLiteral("bob"));
        const QString refreshToken = session.value(QStringLiteral("refreshToken")).toString();
        // The refresh token travels in the body as "token", and no access token is sent, since a
        // client refreshes when its access token may have run out.
        const Reply first = fixture.call("POST", QStringLiteral("/auth/refresh"),
                                         QJsonObject{{QStringLiteral("token"), refreshToken}});
        QCOMPARE(first.status, 200);
        QVERIFY(first.object().value(QStringLiteral("refreshToken")).toString() != refreshToken);
        QCOMPARE(
            fixture.call("GET", QStringLiteral("/servers"), QByteArray(), tokenOf(first.object()))
                .status,
            200);

        // Sends the first token again after it has been exchanged. It must be refused even though
        // it was valid a moment ago, so a copied token is of no use once its owner has refreshed.
        const Reply second = fixture.call("POST", QStringLiteral("/auth/refresh"),
                                          QJsonObject{{QStringLiteral("token"), refreshToken}});
        QCOMPARE(second.status, 401);
        QCOMPARE(second.code(), QStringLiteral("auth.refresh_token_invalid"));
        // The rotated token still works once.
        const Reply next =
            fixture.call("POST", QStringLiteral("/auth/refresh"),
                         QJsonObject{{QStringLiteral("token"),
                                      first.object().value(QStringLiteral("refreshToken"))}});
        // The refused replay came before this call, so presenting a spent token does not cancel
        // the one that replaced it.
        QCOMPARE(next.status, 200);
    }

    void accessTokenExpires()
    {
        // The fixture reads the time through a lambda that refers to this variable, so moving it
        // forward ages the token without waiting. It is declared before the fixture so that it
        // outlives the service using it.
        QDateTime now = QDateTime::currentDateTimeUtc();
        ServiceFixture fixture(QString(), [&now] { return now; });
        QVERIFY(fixture.started);
        const QString token = tokenOf(fixture.registerUser(QStringLiteral("cat")));
        // The token must still work at 14 minutes and be refused at 14 + 2 = 16, so its lifetime
        // ends between the two. A change to that lifetime has to move these steps as well.
        now = now.addSecs(14 * 60);
        QCOMPARE(fixture.call("GET", QStringLiteral("/servers"), QByteArray(), token).status, 200);
        now = now.addSecs(2 * 60);
        QCOMPARE(fixture.call("GET", QStringLiteral("/servers"), QByteArray(), token).status, 401);
    }

    void handoffCodeWorksOnce()
    {
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        const QString token = tokenOf(fixture.registerUser(QStringLiteral("dan")));
        // The code is issued to a signed-in user, but the exchange below sends no token: the code
        // alone stands for the user, which is why it may work only once.
        const Reply handoff =
            fixture.call("POST", QStringLiteral("/auth/handoff"), QByteArray(), token);
        QCOMPARE(handoff.status, 200);
        const QJsonObject exchange{
            {QStringLiteral("code"), handoff.object().value(QStringLiteral("code"))}};
        const Reply first =
            fixture.call("POST", QStringLiteral("/auth/handoff/exchange"), exchange);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.object()
                     .value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("username"))
                     .toString(),
                 QStringLiteral("dan"));
        const Reply second =
            fixture.call("POST", QStringLiteral("/auth/handoff/exchange"), exchange);
        QCOMPARE(second.status, 400);
        QCOMPARE(second.code(), QStringLiteral("auth.handoff_code_invalid"));
        // A missing code has its own error, so a client can tell a badly formed request from a
        // code that is wrong or spent.
        QCOMPARE(
            fixture.call("POST", QStringLiteral("/auth/handoff/exchange"), QJsonObject{}).code(),
            QStringLiteral("auth.handoff_code_required"));
    }

    void platformBanRefusesEverywhere()
    {
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        const QJsonObject session = fixture.registerUser(QStringLiteral("eve"));
        // Set straight in the database after the session was issued, so the token itself knows
        // nothing of the ban. The call below is refused only if the service looks up the user's
        // state and does not rely on the token alone.
        fixture.service->database().exec(
            QStringLiteral("UPDATE users SET platform_banned = 1 WHERE id = ?"), {idOf(session)});
        const Reply call =
            fixture.call("GET", QStringLiteral("/servers"), QByteArray(), tokenOf(session));
        QCOMPARE(call.status, 403);
        QVERIFY(call.object()
                    .value(QStringLiteral("message"))
                    .toString()
                    .contains(QStringLiteral("platform-wide")));
        // The password is correct, so the answer is 403 with the ban's own code and not the 401
        // for wrong credentials.
        const Reply login = fixture.call(
            "POST", QStringLiteral("/auth/login"),
            QJsonObject{{QStringLiteral("identifier"), QStringLiteral("eve")},
                        {QStringLiteral("password"), QStringLiteral("correct horse battery")}});
        QCOMPARE(login.status, 403);
        QCOMPARE(login.code(), QStringLiteral("auth.platform_banned"));
        // Without this refusal a banned user could keep renewing a session that began before the
        // ban.
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/auth/refresh"),
                           QJsonObject{{QStringLiteral("token"),
                                        session.value(QStringLiteral("refreshToken"))}})
                     .status,
                 403);
    }

    void dataSurvivesRestart()
    {
        // Declared outside the inner block so the folder outlives both fixtures. The block ends
        // the first service before the second one opens the same data, which is what makes this a
        // restart.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString token;
        QString serverId;
        {
            ServiceFixture fixture(dir.path());
            QVERIFY2(fixture.started, qPrintable(fixture.service->errorString()));
            token = tokenOf(fixture.registerUser(QStringLiteral("fay")));
            serverId =
                fixture
                    .call("POST", QStringLiteral("/servers"),
                          QJsonObject{{QStringLiteral("name"), QStringLiteral("Kept")}}, token)
                    .object()
                    .value(QStringLiteral("id"))
                    .toString();
            QVERIFY(!serverId.isEmpty());
        }
        ServiceFixture restarted(dir.path());
        QVERIFY2(restarted.started, qPrintable(restarted.service->errorString()));
        // Same data folder, same signing key: the earlier access token is still good.
        const Reply servers =
            restarted.call("GET", QStringLiteral("/servers"), QByteArray(), token);
        QCOMPARE(servers.status, 200);
        QCOMPARE(servers.array().first().toObject().value(QStringLiteral("id")).toString(),
                 serverId);
        // Opening an existing folder must leave the schema at its current version. A change that
        // raises the version has to raise this number too.
        QCOMPARE(restarted.service->database().schemaVersion(), 2);
        const Reply login = restarted.call(
            "POST", QStringLiteral("/auth/login"),
            QJsonObject{{QStringLiteral("identifier"), QStringLiteral("fay")},
                        {QStringLiteral("password"), QStringLiteral("correct horse battery")}});
        QCOMPARE(login.status, 200);
    }

    void demoSeedIsIdempotent()
    {
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        // seedDemo returns lines of text that include the demo sign-in, so the login below uses
        // the same name and password that are shown to the user.
        QVERIFY(seedDemo(fixture.service->context())
                    .join(u'\n')
                    .contains(QStringLiteral("ada / ada-demo-pass")));
        // A table name cannot be bound as an SQL parameter, so it is put into the text; the
        // callers pass fixed literals.
        auto count = [&](const char *table) {
            return fixture.service->database()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
                .toInt();
        };
        const int users = count("users");
        const int messages = count("messages");
        // Makes sure the first run really filled the table, since equal counts after the second
        // run would also hold if both were zero.
        QVERIFY(messages >= 300);
        // The second run still returns its text but must add no users or messages.
        QVERIFY(!seedDemo(fixture.service->context()).isEmpty());
        QCOMPARE(count("users"), users);
        QCOMPARE(count("messages"), messages);
        const Reply login = fixture.call(
            "POST", QStringLiteral("/auth/login"),
            QJsonObject{{QStringLiteral("identifier"), QStringLiteral("ada")},
                        {QStringLiteral("password"), QStringLiteral("ada-demo-pass")}});
        QCOMPARE(login.status, 200);
        QCOMPARE(
            fixture.call("GET", QStringLiteral("/servers"), QByteArray(), tokenOf(login.object()))
                .array()
                .size(),
            2);

        // The demo service welcomes new accounts into the demo servers.
        fixture.service->context().settings.welcomeServerIds =
            demoServerIds(fixture.service->context());
        QCOMPARE(fixture.service->context().settings.welcomeServerIds.size(), 2);
        const QJsonObject newcomer = fixture.registerUser(QStringLiteral("newcomer"));
        const QJsonArray servers =
            fixture.call("GET", QStringLiteral("/servers"), QByteArray(), tokenOf(newcomer))
                .array();
        QStringList names;
        for (const QJsonValue &server : servers)
            names.append(server.toObject().value(QStringLiteral("name")).toString());
        // Sorted so that the comparison does not depend on the order in which the service lists
        // servers.
        names.sort();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Corvane Studio"), QStringLiteral("Game Night")}));
    }

    void startErrorsAreClear()
    {
        ServiceFixture first;
        QVERIFY(first.started);
        // Takes the port the first service is listening on. Running in memory rules out the data
        // folder as the cause, so the error must be about listening.
        Service second;
        ServiceOptions options;
        options.inMemory = true;
        options.port = first.service->port();
        QVERIFY(!second.start(options));
        QVERIFY2(second.errorString().contains(QStringLiteral("cannot listen")),
                 qPrintable(second.errorString()));

        Service unwritable;
        // The same options are turned round: port 0 rules out a port clash, and leaving memory
        // mode makes dataDir matter. On Linux /proc is a kernel file system where no folder can be
        // created, not even by root, so the failure does not depend on who runs the test.
        options.inMemory = false;
        options.port = 0;
        options.dataDir = QStringLiteral("/proc/corvane-not-here");
        QVERIFY(!unwritable.start(options));
        QVERIFY(unwritable.errorString().contains(QStringLiteral("data folder")));
    }
};

QTEST_GUILESS_MAIN(TestServiceAuth)
#include "tst_service_auth.moc"
