// The session's tokens against the machine's real credential storage: a Secret Service on a
// private D-Bus session, or no session bus at all. The wrapper script picks the environment;
// CORVANE_SECRET_SERVICE says which one this run expects.

#include "host/platform/KeychainCredentialStore.h"
#include "session/LocalStorage.h"
#include "session/SessionStorage.h"
#include "session/StoredSession.h"
#include "stores/KeyValueStorage.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace corvane;

namespace {

const QString serviceName = QStringLiteral("corvane-test");

// One program run: its own credential store, local and session storage.
struct ProgramRun
{
    host::KeychainCredentialStore credentials{serviceName};
    SettingsFileStorage local{localStorageFilePath()};
    SessionStorage sessionStorage;
    StoredSession stored{credentials, local, sessionStorage};

    bool initialise()
    {
        const auto init = stored.initialise();
        return QTest::qWaitFor([&] { return init.isFinished(); }, 30000);
    }
};

// What the Secret Service holds under the entry, read by another program.
QString secretToolLookup(const QString &entry)
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("user"),
                                                 entry, QStringLiteral("server"), serviceName});
    if (!lookup.waitForFinished(30000) || lookup.exitCode() != 0)
        return {};
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

// Files under the run's HOME and XDG folders that contain `secret` in the clear.
QStringList filesContaining(const QByteArray &secret)
{
    QStringList roots{QDir::homePath()};
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        if (qEnvironmentVariableIsSet(variable))
            roots.append(qEnvironmentVariable(variable));
    }
    QStringList found;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
                found.append(file.fileName());
        }
    }
    return found;
}

bool expectSecretService()
{
    return qEnvironmentVariableIntValue("CORVANE_SECRET_SERVICE") == 1;
}

} // namespace

class CredentialStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tokensLiveInTheSecretService();
    void withoutStoreTokensStayInMemory();
};

void CredentialStoreTest::initTestCase()
{
    // Both environments come from the wrapper, which also gives the run a throw-away HOME;
    // without it this test would write to the developer's own keyring.
    if (!qEnvironmentVariableIsSet("CORVANE_SECRET_SERVICE"))
        QSKIP("run through with-secret-service.sh");
    QVERIFY(QDir::homePath().startsWith(QDir::tempPath()));
}

void CredentialStoreTest::tokensLiveInTheSecretService()
{
    if (!expectSecretService())
        QSKIP("this run has no Secret Service");
    const QString access = QStringLiteral("access-secret-4f9a.payload.sig");
    const QString refresh = QStringLiteral("refresh-secret-77c1");
    {
        ProgramRun run;
        QVERIFY(run.initialise());
        QVERIFY(run.stored.isPersistent());
        QVERIFY(!run.stored.readStoredToken(StoredSession::accessTokenEntry));
        QSignalSpy notice(&run.stored, &StoredSession::persistenceUnavailable);
        run.stored.write(access, refresh,
                         QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}});
        // Another program reads what the store holds once the writes went through.
        QTRY_COMPARE_WITH_TIMEOUT(secretToolLookup(StoredSession::refreshTokenEntry), refresh,
                                  30000);
        QCOMPARE(secretToolLookup(StoredSession::accessTokenEntry), access);
        QCOMPARE(notice.size(), 0);
        QVERIFY(run.stored.isPersistent());
    }
    {
        // The next start of the program finds the session again.
        ProgramRun run;
        QVERIFY(run.initialise());
        QCOMPARE(run.stored.readStoredToken(StoredSession::accessTokenEntry),
                 std::optional(access));
        QCOMPARE(run.stored.readStoredToken(StoredSession::refreshTokenEntry),
                 std::optional(refresh));
        QCOMPARE(run.stored.readStoredUserId(), std::optional(QStringLiteral("u1")));
        QVERIFY(filesContaining(refresh.toUtf8()).isEmpty());

        run.stored.clear();
        QTRY_VERIFY_WITH_TIMEOUT(secretToolLookup(StoredSession::accessTokenEntry).isEmpty() &&
                                     secretToolLookup(StoredSession::refreshTokenEntry).isEmpty(),
                                 30000);
    }
    ProgramRun afterSignOut;
    QVERIFY(afterSignOut.initialise());
    QVERIFY(!afterSignOut.stored.readStoredToken(StoredSession::accessTokenEntry));
    QVERIFY(afterSignOut.stored.isPersistent());
}

void CredentialStoreTest::withoutStoreTokensStayInMemory()
{
    if (expectSecretService())
        QSKIP("this run has a Secret Service");
    const QString access = QStringLiteral("access-secret-b21e.payload.sig");
    const QString refresh = QStringLiteral("refresh-secret-90d4");

    ProgramRun run;
    QVERIFY(run.initialise());
    QVERIFY(!run.stored.isPersistent());
    QSignalSpy notice(&run.stored, &StoredSession::persistenceUnavailable);
    run.stored.write(access, refresh, QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}});
    QCOMPARE(notice.size(), 1);
    // The session works for this run.
    QCOMPARE(run.stored.readStoredToken(StoredSession::accessTokenEntry), std::optional(access));
    QCOMPARE(run.stored.readStoredToken(StoredSession::refreshTokenEntry), std::optional(refresh));

    run.stored.write(access, refresh, QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}});
    // The keychain runs its jobs one after another: once a write queued behind the session's
    // own has failed, theirs have too, and whatever they left on disk is there to find.
    const auto behind = run.credentials.write(StoredSession::accessTokenEntry, access);
    QTRY_VERIFY_WITH_TIMEOUT(behind.isFinished(), 30000);
    QCOMPARE(notice.size(), 1);
    QVERIFY(QFile::exists(localStorageFilePath())); // the user record was written
    QCOMPARE(filesContaining(access.toUtf8()), QStringList());
    QCOMPARE(filesContaining(refresh.toUtf8()), QStringList());
}

QTEST_GUILESS_MAIN(CredentialStoreTest)
#include "tst_credential_store.moc"
