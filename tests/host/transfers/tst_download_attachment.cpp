/*
 * Runs attachment downloads through Transfers against a loopback HTTP server and checks the
 * outcome, the requests made and what is left on disk. A download asks the scripted dialog for a
 * path, fetches the body and answers with the path or an error text; links that are refused never
 * get as far as the dialog. The server's handler decides how a transfer goes, including stalling
 * midway so that a test can look at the temporary file or cut the connection. The test, dialog and
 * Transfers share the dialog's script, which lets answers be set and questions read after the
 * dialog has been handed over.
 */
#include "host/transfers/Transfers.h"
#include "tests/core/net/support/LoopbackHttpServer.h"
#include "tests/core/net/support/RefusingPort.h"
#include "tests/host/transfers/TransferTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::host;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

// Content in which a lost or swapped 4096-byte block shows: steps of 7 inside a block, and each
// block shifted by one from the last. Byte 0 is 0, byte 1 is 7 and byte 4096 is 1. The pattern
// starts over after 1 MiB, where the comparison of length still helps.
QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4096) % 256);
    return bytes;
}

// The marker keeps a file that cannot be opened apart from an empty one, so the empty download row
// really requires a file to exist.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A short write counts as failure. The file is closed on return, so its content is on disk before
// the download starts.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Transfers with a scripted dialog whose answer and questions the test can see.
struct Download
{
    // Declared before transfers because members are initialised in order and the dialog built
    // there needs this pointer. Keeping a copy is what gives the test access once Transfers owns
    // the dialog.
    std::shared_ptr<ScriptedSaveDialog::Script> dialog =
        std::make_shared<ScriptedSaveDialog::Script>();
    Transfers transfers{
        TransferSettings{}, std::make_unique<ScriptedSaveDialog>(dialog),
        std::make_unique<RecordingUrlOpener>(std::make_shared<RecordingUrlOpener::Record>())};

    // Returns without waiting, for cases that act while the download is under way; the event loop
    // must run for it to make progress.
    QFuture<CommandOutcome> start(const QUrl &url, const QString &fileName = u"file.bin"_s)
    {
        return transfers.downloadAttachmentToPath({url.toString(), fileName});
    }
    // On a timeout it answers with an error text of its own, so the comparison in the test fails
    // readably instead of blocking in result().
    CommandOutcome run(const QUrl &url, const QString &fileName = u"file.bin"_s)
    {
        QFuture<CommandOutcome> future = start(url, fileName);
        if (!waitFor(future))
            return CommandOutcome::failure(u"test: download did not finish"_s);
        return future.result();
    }
};

} // namespace

class TestDownloadAttachment : public QObject
{
    Q_OBJECT

private slots:
    void savesTheBodyAndAnswersThePath_data();
    void savesTheBodyAndAnswersThePath();
    void replacesAnExistingFile();
    void dialogSeesTheCleanedName();
    void cancelMakesNoRequest();
    void dialogFailure();
    void refusedBeforeTheDialog_data();
    void refusedBeforeTheDialog();
    void failedStatusWritesNothing_data();
    void failedStatusWritesNothing();
    void unreachableServer();
    void cutDownloadLeavesNoFile_data();
    void cutDownloadLeavesNoFile();
    void unwritableFolder();
    void concurrentDownloadsKeepTheirOwnFiles();
    void shuttingDownMidDownloadLeavesNothing();
    void systemDialogNeedsAWidgetsApplication();
};

void TestDownloadAttachment::savesTheBodyAndAnswersThePath_data()
{
    QTest::addColumn<qsizetype>("size");
    // An empty body is still a successful download and must leave a file of zero bytes.
    QTest::newRow("empty") << qsizetype(0);
    QTest::newRow("small") << qsizetype(5);
    // The extra 17 bytes make 6291473 in total, so the body does not end on a round block
    // boundary.
    QTest::newRow("several megabytes, many chunks") << qsizetype(6 * 1024 * 1024 + 17);
}

void TestDownloadAttachment::savesTheBodyAndAnswersThePath()
{
    QFETCH(qsizetype, size);
    const QByteArray body = patternBytes(size);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([body](const RecordedRequest &) { return PlannedResponse{200, {}, body}; });
    QTemporaryDir dir;
    // A space and a non-ASCII letter check that the path survives unchanged to the disk and back
    // into the outcome.
    const QString target = dir.filePath(u"saved çizim.bin"_s);

    Download download;
    download.dialog->answer = SaveChoice::chosen(target);
    const CommandOutcome outcome = download.run(server.url(u"127.0.0.1"_s, u"/objects/a1"_s));

    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(outcome.value.toString(), target);
    QCOMPARE(readFile(target), body);
    // The target is the sole entry, so no temporary file stayed beside it.
    QCOMPARE(folderEntries(dir.path()), QStringList{u"saved çizim.bin"_s});
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().method, QByteArray("GET"));
    QCOMPARE(server.requests().first().target, QByteArray("/objects/a1"));
}

void TestDownloadAttachment::replacesAnExistingFile()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const RecordedRequest &) { return PlannedResponse{200, {}, "new"}; });
    QTemporaryDir dir;
    const QString target = dir.filePath(u"a.txt"_s);
    // Longer than the new body on purpose: writing over it without truncating would leave its tail
    // behind.
    QVERIFY(writeFile(target, "an older and longer content"));

    Download download;
    download.dialog->answer = SaveChoice::chosen(target);
    const CommandOutcome outcome = download.run(server.url(u"127.0.0.1"_s));
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(readFile(target), QByteArray("new"));
    QCOMPARE(folderEntries(dir.path()), QStringList{u"a.txt"_s});
}

void TestDownloadAttachment::dialogSeesTheCleanedName()
{
    Download download;
    download.dialog->answer = SaveChoice::cancelled();
    // Surrounding spaces and the final dot disappear, the leading ../ ends up as one underscore,
    // and the colon and question mark become underscores. Cancelling keeps the address from being
    // contacted.
    QVERIFY(download.run(QUrl(u"http://127.0.0.1:9/x"_s), u"  ../fatura:mart?.pdf. "_s).ok());
    QCOMPARE(download.dialog->suggestedNames, QStringList{u"_fatura_mart_.pdf"_s});
}

void TestDownloadAttachment::cancelMakesNoRequest()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    Download download;
    download.dialog->answer = SaveChoice::cancelled();
    const CommandOutcome outcome = download.run(server.url(u"127.0.0.1"_s));
    QVERIFY(outcome.ok());
    // Cancelling is a success with a null value, which is how a caller tells it from a saved file,
    // whose value is the path, and from a failure, which has an error text.
    QVERIFY(outcome.value.isNull());
    QCOMPARE(download.dialog->suggestedNames.size(), 1);
    // The outcome is in: a started download would have ended only after the server took it.
    QCOMPARE(server.connectionAttempts(), 0);
}

void TestDownloadAttachment::dialogFailure()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    Download download;
    // Unlike cancelling, a dialog that could not open has to reach the user as an error.
    download.dialog->answer = SaveChoice::failed();
    QCOMPARE(download.run(server.url(u"127.0.0.1"_s)).error, u"Kaydetme penceresi açılamadı."_s);
    // The outcome is in: a started download would have ended only after the server took it.
    QCOMPARE(server.connectionAttempts(), 0);
}

void TestDownloadAttachment::refusedBeforeTheDialog_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");
    const QString invalid = u"Geçersiz dosya bağlantısı."_s;
    const QString scheme = u"Yalnızca http veya https dosyaları indirilebilir."_s;
    QTest::newRow("ftp") << u"ftp://127.0.0.1/pub/file.bin"_s << scheme;
    QTest::newRow("file") << u"file:///etc/passwd"_s << scheme;
    QTest::newRow("data") << u"data:text/plain,hi"_s << scheme;
    // Without a scheme the text is not a usable link at all, so it gets the general message; the
    // rows above have a scheme, just not an accepted one.
    QTest::newRow("not a URL") << u"just some words"_s << invalid;
    QTest::newRow("https without host") << u"https://"_s << invalid;
}

void TestDownloadAttachment::refusedBeforeTheDialog()
{
    QFETCH(QString, url);
    QFETCH(QString, error);
    Download download;
    // The dialog would agree if it were asked, so the empty list of suggested names is what proves
    // the refusal came first.
    download.dialog->answer = SaveChoice::chosen(QDir::temp().filePath(u"never-written.bin"_s));
    // Called directly because start() takes a QUrl, and these texts must reach Transfers exactly
    // as written.
    QFuture<CommandOutcome> future = download.transfers.downloadAttachmentToPath({url, u"f.bin"_s});
    QVERIFY(waitFor(future));
    QCOMPARE(future.result().error, error);
    QVERIFY(download.dialog->suggestedNames.isEmpty());
}

void TestDownloadAttachment::failedStatusWritesNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("403") << 403;
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
}

void TestDownloadAttachment::failedStatusWritesNothing()
{
    QFETCH(int, status);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([status](const RecordedRequest &) {
        // The error reply has a body, so saving it by mistake would show up as a new file or as
        // changed content.
        return PlannedResponse{status, {}, "<Error>AccessDenied</Error>"};
    });
    QTemporaryDir dir;
    const QString fresh = dir.filePath(u"fresh.bin"_s);
    const QString existing = dir.filePath(u"existing.bin"_s);
    QVERIFY(writeFile(existing, "keep me"));

    // Both targets matter: a failure must neither create a file nor touch one that is already
    // there.
    for (const QString &target : {fresh, existing}) {
        Download download;
        download.dialog->answer = SaveChoice::chosen(target);
        QCOMPARE(download.run(server.url(u"127.0.0.1"_s)).error, u"Dosya indirilemedi."_s);
    }
    QCOMPARE(folderEntries(dir.path()), QStringList{u"existing.bin"_s});
    QCOMPARE(readFile(existing), QByteArray("keep me"));
}

void TestDownloadAttachment::unreachableServer()
{
    const corvane::test::RefusingPort refusing;
    QVERIFY(refusing.isValid());
    QTemporaryDir dir;
    Download download;
    download.dialog->answer = SaveChoice::chosen(dir.filePath(u"f.bin"_s));
    // No connection at all gives the same message as a bad status; a body that breaks off later
    // has a different one, as cutDownloadLeavesNoFile shows.
    QCOMPARE(download.run(QUrl(u"http://127.0.0.1:%1/f"_s.arg(refusing.port()))).error,
             u"Dosya indirilemedi."_s);
    QVERIFY(folderEntries(dir.path()).isEmpty());
}

void TestDownloadAttachment::cutDownloadLeavesNoFile_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file") << true;
}

void TestDownloadAttachment::cutDownloadLeavesNoFile()
{
    QFETCH(bool, targetExists);
    const QByteArray body = patternBytes(4 * 1024 * 1024);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([body](const RecordedRequest &) {
        PlannedResponse response{200, {}, body};
        // The server sends 1 MiB of the 4 and then holds back, so the download cannot finish
        // before the test cuts it.
        response.stallAfter = 1024 * 1024;
        return response;
    });
    QTemporaryDir dir;
    const QString target = dir.filePath(u"big.bin"_s);
    if (targetExists)
        QVERIFY(writeFile(target, "previous version"));

    Download download;
    download.dialog->answer = SaveChoice::chosen(target);
    QFuture<CommandOutcome> future = download.start(server.url(u"127.0.0.1"_s));

    // The first megabyte streams into a temporary file beside the target while the rest is due.
    if (!QDir(u"/proc/self/fd"_s).exists())
        QSKIP("needs /proc to see the temporary file while it streams");
    // Counts open descriptors, not folder entries, since a temporary file may have no name yet.
    // Once it is 1, the transfer is known to be writing.
    QTRY_COMPARE_WITH_TIMEOUT(openFilesUnder(dir.path()), 1, 10000);
    QVERIFY(!future.isFinished());
    // Midway the target must still be in its old state: the earlier content, or no file.
    QCOMPARE(readFile(target),
             targetExists ? QByteArray("previous version") : QByteArray("<missing>"));
    // Ends the body 3 MiB short of its length, which must be reported as a read error and not as a
    // finished file.
    server.dropConnections();

    QVERIFY(waitFor(future));
    QCOMPARE(future.result().error, u"Dosya verisi okunamadı."_s);
    // The temporary file goes on a worker; give it the time it needs.
    QTRY_COMPARE_WITH_TIMEOUT(openFilesUnder(dir.path()), 0, 10000);
    QCOMPARE(folderEntries(dir.path()), targetExists ? QStringList{u"big.bin"_s} : QStringList());
    if (targetExists)
        QCOMPARE(readFile(target), QByteArray("previous version"));
}

void TestDownloadAttachment::unwritableFolder()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const RecordedRequest &) {
        return PlannedResponse{200, {}, patternBytes(300000)};
    });
    QTemporaryDir dir;
    Download download;
    // The parent folder does not exist, so the file cannot be created although the server answers
    // normally; the message has to blame the disk and not the network.
    download.dialog->answer = SaveChoice::chosen(dir.filePath(u"no-such-folder/f.bin"_s));
    QCOMPARE(download.run(server.url(u"127.0.0.1"_s)).error, u"Dosya diske yazılamadı."_s);
    QVERIFY(folderEntries(dir.path()).isEmpty());
}

void TestDownloadAttachment::concurrentDownloadsKeepTheirOwnFiles()
{
    // Both bodies have the same length and differ in order, so mixed-up files cannot pass: byte 0
    // is 0 in the first and 248 in the reversed one. They are declared before the server because
    // its handler refers to them.
    const QByteArray first = patternBytes(3 * 1024 * 1024);
    QByteArray second = first;
    std::reverse(second.begin(), second.end());
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([&](const RecordedRequest &request) {
        return PlannedResponse{200, {}, request.target == "/first" ? first : second};
    });
    QTemporaryDir dir;
    Download download;
    // Answers are taken from the front, one per question, so they pair with the downloads in the
    // order these are started.
    download.dialog->nextAnswers = {SaveChoice::chosen(dir.filePath(u"first.bin"_s)),
                                    SaveChoice::chosen(dir.filePath(u"second.bin"_s))};

    // Both are started before either is awaited, so they are in flight together on one Transfers
    // object.
    QFuture<CommandOutcome> a = download.start(server.url(u"127.0.0.1"_s, u"/first"_s));
    QFuture<CommandOutcome> b = download.start(server.url(u"127.0.0.1"_s, u"/second"_s));
    QVERIFY(waitFor(a));
    QVERIFY(waitFor(b));
    QVERIFY2(a.result().ok() && b.result().ok(), qPrintable(a.result().error + b.result().error));
    QCOMPARE(readFile(dir.filePath(u"first.bin"_s)), first);
    QCOMPARE(readFile(dir.filePath(u"second.bin"_s)), second);
}

void TestDownloadAttachment::shuttingDownMidDownloadLeavesNothing()
{
    if (!QDir(u"/proc/self/fd"_s).exists())
        QSKIP("needs /proc to see the temporary file while it streams");
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const RecordedRequest &) {
        PlannedResponse response{200, {}, patternBytes(4 * 1024 * 1024)};
        // With 3.5 MiB still due, the transfer is certain to be unfinished when the object is
        // destroyed.
        response.stallAfter = 512 * 1024;
        return response;
    });
    QTemporaryDir dir;
    auto download = std::make_unique<Download>();
    download->dialog->answer = SaveChoice::chosen(dir.filePath(u"big.bin"_s));
    QFuture<CommandOutcome> future = download->start(server.url(u"127.0.0.1"_s));
    QTRY_COMPARE_WITH_TIMEOUT(openFilesUnder(dir.path()), 1, 10000);

    // Destroys Transfers in the middle of the transfer. The check after it does not retry, so the
    // temporary file has to be closed by the time the destructor returns, not later on a worker.
    download.reset();
    QCOMPARE(openFilesUnder(dir.path()), 0);
    QVERIFY(folderEntries(dir.path()).isEmpty());
    // The future outlives the object that made it and must still finish, as cancelled, or whoever
    // waits on it would hang. It has no outcome to read, so result() is not called.
    QVERIFY(waitFor(future));
    QVERIFY(future.isCanceled());
}

void TestDownloadAttachment::systemDialogNeedsAWidgetsApplication()
{
    // This test runs on a plain core application: the production dialog has nothing to show.
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    // No dialog is passed in, which makes Transfers fall back to its own; the failure must look
    // the same as in dialogFailure.
    Transfers transfers(
        TransferSettings{}, nullptr,
        std::make_unique<RecordingUrlOpener>(std::make_shared<RecordingUrlOpener::Record>()));
    QFuture<CommandOutcome> future =
        transfers.downloadAttachmentToPath({server.url(u"127.0.0.1"_s).toString(), u"a.txt"_s});
    QVERIFY(waitFor(future));
    QCOMPARE(future.result().error, u"Kaydetme penceresi açılamadı."_s);
    // The outcome is in: a started download would have ended only after the server took it.
    QCOMPARE(server.connectionAttempts(), 0);
}

// The last case depends on this macro creating a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestDownloadAttachment)
#include "tst_download_attachment.moc"
