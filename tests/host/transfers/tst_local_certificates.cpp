/*
 * Runs uploads and downloads against loopback TLS servers that present a self-signed certificate,
 * to pin down when such a certificate is accepted. One identity is made before the first test and
 * shared by all the servers. Acceptance needs both the setting passed to transfersWith() and a URL
 * that isLocalDevUrl() recognises, and the tables vary these two conditions. Failures are checked
 * from both ends: the message the caller gets, and what the server saw.
 */
#include "host/transfers/HttpClient.h"
#include "host/transfers/Transfers.h"
#include "tests/core/net/support/LoopbackHttpServer.h"
#include "tests/host/transfers/TransferTestSupport.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::host;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

// An upload reports a refused certificate with this text; a download has its own message, so the
// two are compared separately.
const QString unreachable = u"Dosya depolama servisine güvenli bağlantı kurulamadı."_s;

// The dialog script is shared with the caller, which can set the answer the save dialog will give.
// Uploads pass none and get a default script.
std::unique_ptr<Transfers> transfersWith(bool acceptLocal,
                                         std::shared_ptr<ScriptedSaveDialog::Script> dialog = {})
{
    if (!dialog)
        dialog = std::make_shared<ScriptedSaveDialog::Script>();
    return std::make_unique<Transfers>(
        TransferSettings{acceptLocal}, std::make_unique<ScriptedSaveDialog>(dialog),
        std::make_unique<RecordingUrlOpener>(std::make_shared<RecordingUrlOpener::Record>()));
}

// Sends a five-byte file with a single form field and waits for the end. A timeout becomes a
// failure whose text matches no expected message, so the calling test fails instead of blocking in
// result().
CommandOutcome upload(Transfers &transfers, const QUrl &url)
{
    QFuture<CommandOutcome> future = transfers.uploadPresignedPost(
        {url.toString(), {{u"key"_s, u"k"_s}}, u"f.txt"_s, QByteArray("hello")});
    if (!waitFor(future))
        return CommandOutcome::failure(u"test: upload did not finish"_s);
    return future.result();
}

// A loopback listen may only fail where the machine lacks the address family altogether (a
// kernel or container without IPv6); every other failure is a fault the test must report.
bool addressFamilyUnavailable(const QHostAddress &address)
{
    // Every machine running these tests is expected to have IPv4, so a failed IPv4 listen is never
    // excused.
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    // A second listen is tried without TLS, which leaves the address as the thing being tested.
    // Port 0 lets the system pick a free port, so a busy port cannot be mistaken for a missing
    // address family.
    QTcpServer probe;
    if (probe.listen(address, 0))
        return false;
    // Only these two errors mean that the address cannot be used here; with any other error the
    // caller goes on to QFAIL.
    return probe.serverError() == QAbstractSocket::UnsupportedSocketOperationError ||
           probe.serverError() == QAbstractSocket::SocketAddressNotAvailableError;
}

} // namespace

class TestLocalCertificates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void localHosts_data();
    void localHosts();
    void uploadToSelfSignedServer_data();
    void uploadToSelfSignedServer();
    void downloadFromSelfSignedServer_data();
    void downloadFromSelfSignedServer();
    void redirectAwayFromLocalGetsTheNormalChecks();

private:
    TlsIdentity m_identity;
};

// Qt Test calls this once before the other slots, and a failure here keeps them from running, so
// they can rely on a non-null certificate and key.
void TestLocalCertificates::initTestCase()
{
    m_identity = makeSelfSignedIdentity();
    QVERIFY2(!m_identity.certificate.isNull() && !m_identity.key.isNull(),
             "the openssl tool is needed to make the test certificate");
}

void TestLocalCertificates::localHosts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("local");
    QTest::newRow("localhost") << u"https://localhost:8443/x"_s << true;
    QTest::newRow("LOCALHOST") << u"https://LOCALHOST/x"_s << true;
    QTest::newRow("ipv4 loopback") << u"https://127.0.0.1/x"_s << true;
    // Brackets separate an IPv6 address from the port in a URL. The long form in the next row is
    // the same address and must get the same answer.
    QTest::newRow("ipv6 loopback") << u"https://[::1]:9000/x"_s << true;
    QTest::newRow("ipv6 loopback, long form") << u"https://[0:0:0:0:0:0:0:1]/x"_s << true;
    QTest::newRow("docker host") << u"https://host.docker.internal/x"_s << true;
    QTest::newRow("podman host") << u"https://host.containers.internal/x"_s << true;
    // Without https there is no certificate to accept, so the host alone is not enough.
    QTest::newRow("plain http is not") << u"http://localhost/x"_s << false;
    QTest::newRow("other loopback address is not") << u"https://127.0.0.2/x"_s << false;
    // The whole host must match; a name that merely begins with "localhost" can belong to any
    // machine.
    QTest::newRow("name under localhost is not") << u"https://localhost.example.com/x"_s << false;
    QTest::newRow("remote host is not") << u"https://objects.example.org/x"_s << false;
}

void TestLocalCertificates::localHosts()
{
    QFETCH(QString, url);
    QFETCH(bool, local);
    QCOMPARE(isLocalDevUrl(QUrl(url)), local);
}

void TestLocalCertificates::uploadToSelfSignedServer_data()
{
    // The address to listen on and the host in the URL are separate columns because they are
    // written differently: QHostAddress takes "::1", while the URL needs "[::1]".
    QTest::addColumn<QString>("listenOn");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("acceptLocal");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("ipv4, setting off") << u"127.0.0.1"_s << u"127.0.0.1"_s << false << false;
    QTest::newRow("ipv4, setting on") << u"127.0.0.1"_s << u"127.0.0.1"_s << true << true;
    QTest::newRow("ipv6, setting off") << u"::1"_s << u"[::1]"_s << false << false;
    QTest::newRow("ipv6, setting on") << u"::1"_s << u"[::1]"_s << true << true;
    QTest::newRow("LOCALHOST, setting on") << u"127.0.0.1"_s << u"LOCALHOST"_s << true << true;
    QTest::newRow("LOCALHOST, setting off") << u"127.0.0.1"_s << u"LOCALHOST"_s << false << false;
    // The server is reachable and the setting is on, yet the upload must fail, because the setting
    // covers local hosts only.
    QTest::newRow("non-local host, setting on")
        << u"127.0.0.2"_s << u"127.0.0.2"_s << true << false;
}

void TestLocalCertificates::uploadToSelfSignedServer()
{
    QFETCH(QString, listenOn);
    QFETCH(QString, host);
    QFETCH(bool, acceptLocal);
    QFETCH(bool, succeeds);

    LoopbackHttpServer server;
    // The reason for a failed listen is looked up only after the failure, so a machine without
    // IPv6 skips the two ::1 rows and still runs the others.
    if (!server.listenTls(m_identity, QHostAddress(listenOn))) {
        if (addressFamilyUnavailable(QHostAddress(listenOn)))
            QSKIP("this machine has no IPv6");
        QFAIL(qPrintable(u"cannot listen on "_s + listenOn));
    }
    server.setHandler([](const RecordedRequest &) { return PlannedResponse{204, {}, {}}; });

    std::unique_ptr<Transfers> transfers = transfersWith(acceptLocal);
    const CommandOutcome outcome = upload(*transfers, server.url(host, u"/bucket"_s));
    if (succeeds) {
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        // Exactly one request shows that the upload was neither repeated nor preceded by a trial
        // request.
        QCOMPARE(server.requests().size(), 1);
    } else {
        QCOMPARE(outcome.error, unreachable);
        // No request may be recorded, since the handshake has to fail before the form fields or
        // file bytes leave the client.
        QVERIFY(server.requests().isEmpty());
        QVERIFY(server.connectionAttempts() >= 1); // it was the certificate, not the network
    }
}

void TestLocalCertificates::downloadFromSelfSignedServer_data()
{
    QTest::addColumn<bool>("acceptLocal");
    QTest::newRow("setting off") << false;
    QTest::newRow("setting on") << true;
}

void TestLocalCertificates::downloadFromSelfSignedServer()
{
    QFETCH(bool, acceptLocal);
    LoopbackHttpServer server;
    QVERIFY(server.listenTls(m_identity));
    server.setHandler([](const RecordedRequest &) {
        return PlannedResponse{200, {}, "attachment"};
    });
    QTemporaryDir dir;
    auto dialog = std::make_shared<ScriptedSaveDialog::Script>();
    // The scripted dialog answers with this path at once, so the only open question in the test is
    // whether the transfer is allowed.
    dialog->answer = SaveChoice::chosen(dir.filePath(u"a.txt"_s));

    std::unique_ptr<Transfers> transfers = transfersWith(acceptLocal, dialog);
    QFuture<CommandOutcome> future =
        transfers->downloadAttachmentToPath({server.url(u"localhost"_s).toString(), u"a.txt"_s});
    QVERIFY(waitFor(future));
    if (acceptLocal) {
        QVERIFY2(future.result().ok(), qPrintable(future.result().error));
        QFile file(dir.filePath(u"a.txt"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("attachment"));
    } else {
        QCOMPARE(future.result().error, u"Dosya indirilemedi."_s);
        // After a refused download the chosen folder must be empty, with neither the target nor a
        // partial file left behind.
        QVERIFY(folderEntries(dir.path()).isEmpty());
    }
}

void TestLocalCertificates::redirectAwayFromLocalGetsTheNormalChecks()
{
    LoopbackHttpServer elsewhere;
    // The whole of 127.0.0.0/8 is loopback: a failure here is a fault, not a missing address.
    QVERIFY(elsewhere.listenTls(m_identity, QHostAddress(u"127.0.0.2"_s)));
    elsewhere.setHandler([](const RecordedRequest &) {
        return PlannedResponse{200, {}, "not for you"};
    });
    LoopbackHttpServer local;
    QVERIFY(local.listenTls(m_identity));
    // The target URL is built after elsewhere has started listening, because its port is not known
    // before. The handler keeps its own copy of the bytes.
    const QByteArray away = elsewhere.url(u"127.0.0.2"_s, u"/file"_s).toEncoded();
    local.setHandler([away](const RecordedRequest &) {
        return PlannedResponse{302, {{"Location", away}}, {}};
    });

    QTemporaryDir dir;
    auto dialog = std::make_shared<ScriptedSaveDialog::Script>();
    dialog->answer = SaveChoice::chosen(dir.filePath(u"a.txt"_s));
    std::unique_ptr<Transfers> transfers = transfersWith(true, dialog);
    QFuture<CommandOutcome> future =
        transfers->downloadAttachmentToPath({local.url(u"127.0.0.1"_s).toString(), u"a.txt"_s});
    QVERIFY(waitFor(future));
    // One request at the local server proves that its certificate was accepted and the redirect
    // was handed out, so the failure below belongs to the second hop.
    QCOMPARE(local.requests().size(), 1);
    QCOMPARE(future.result().error, u"Dosya indirilemedi."_s);
    QVERIFY(elsewhere.requests().isEmpty());
    QVERIFY(folderEntries(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestLocalCertificates)
#include "tst_local_certificates.moc"
