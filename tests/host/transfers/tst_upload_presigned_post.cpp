/*
 * Uploads files as multipart forms to a loopback server and checks the exact bytes that arrive,
 * and how each outcome is reported. Upload.run() sends one request and waits for its result, and
 * parseMultipart() then splits the recorded body into parts for comparison. The order of the parts
 * matters, because storage services that take presigned posts ignore fields placed after the file.
 * Cases that must be refused early are checked by counting connections, not only requests.
 */
#include "host/transfers/Transfers.h"
#include "tests/core/net/support/LoopbackHttpServer.h"
#include "tests/core/net/support/RefusingPort.h"
#include "tests/host/transfers/TransferTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvane::host;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

// Owns a Transfers object with default settings. The save dialog and URL opener are only there
// because the constructor takes them; an upload uses neither.
struct Upload
{
    Transfers transfers{
        TransferSettings{},
        std::make_unique<ScriptedSaveDialog>(std::make_shared<ScriptedSaveDialog::Script>()),
        std::make_unique<RecordingUrlOpener>(std::make_shared<RecordingUrlOpener::Record>())};

    CommandOutcome run(UploadPresignedPostArgs args)
    {
        QFuture<CommandOutcome> future = transfers.uploadPresignedPost(std::move(args));
        // A timeout becomes a failure with a text of its own, so it cannot pass for one of the
        // expected messages and result() never blocks.
        if (!waitFor(future))
            return CommandOutcome::failure(u"test: upload did not finish"_s);
        return future.result();
    }
};

// Turns a flat list of names and values into fields, keeping order and duplicates. The bound i + 1
// < size stops before an incomplete pair: three strings give one field and the last is dropped.
QList<FormField> fieldsOf(const QStringList &flat)
{
    QList<FormField> fields;
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        fields.append({flat[i], flat[i + 1]});
    return fields;
}

// The length 18 is given explicitly because the literal starts with a NUL, where a plain C string
// would end. It counts 4 bytes before the dashes, 10 for "--boundary", 2 for the line break and 2
// at the end.
QByteArray awkwardBytes()
{
    // Binary content with NULs, line breaks and a would-be delimiter: the body must carry it
    // intact.
    QByteArray bytes("\x00\x01\r\n--boundary\r\n\xff\xfe", 18);
    // The values repeat every 251 bytes, which does not divide any power of two. A lost or doubled
    // block of 4096 bytes would shift the pattern by 80 and show up in the comparison.
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i % 251));
    return bytes;
}

} // namespace

class TestUploadPresignedPost : public QObject
{
    Q_OBJECT

private slots:
    void sendsFieldsThenTheFile();
    void fileNameCannotBreakTheHeader();
    void contentTypeComesFromTheFields_data();
    void contentTypeComesFromTheFields();
    void invalidContentTypeSendsNothing();
    void statusMapping_data();
    void statusMapping();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void unreachableStorage();
};

// Covers the whole request in one go: method, path, the order of the fields, and a file with a
// non-ASCII name and binary content.
void TestUploadPresignedPost::sendsFieldsThenTheFile()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([](const RecordedRequest &) { return PlannedResponse{204, {}, {}}; });

    Upload upload;
    const QByteArray bytes = awkwardBytes();
    const CommandOutcome outcome =
        upload.run({server.url(u"127.0.0.1"_s, u"/bucket"_s).toString(),
                    fieldsOf({u"key"_s, u"attachments/ab/cat.png"_s, u"policy"_s, u"eyJleHAiOi=="_s,
                              u"x-amz-signature"_s, u"5f3c"_s, u"Content-Type"_s, u"image/png"_s}),
                    u"kedi fotoğrafı.png"_s, bytes});

    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QVERIFY(outcome.value.isNull());
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/bucket"));

    // The boundary is stated only in the request's Content-Type header, so parsing needs the
    // header as well as the body.
    const QList<FormPart> parts = parseMultipart(request.header("Content-Type"), request.body);
    // Four fields plus the file, which must be the last part.
    QCOMPARE(parts.size(), 5);
    const QList<QByteArray> names = {"key", "policy", "x-amz-signature", "Content-Type"};
    const QList<QByteArray> values = {"attachments/ab/cat.png", "eyJleHAiOi==", "5f3c",
                                      "image/png"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(parts[i].disposition, "form-data; name=\"" + names[i] + '"');
        QCOMPARE(parts[i].body, values[i]);
        // Even the field named Content-Type is plain form data; its value labels the file part and
        // never its own part.
        QVERIFY(parts[i].contentType.isEmpty());
    }
    // The name is sent as raw UTF-8 inside the quotes, without percent-encoding the "ğ".
    QCOMPARE(parts[4].disposition,
             QString(u"form-data; name=\"file\"; filename=\"kedi fotoğrafı.png\""_s).toUtf8());
    QCOMPARE(parts[4].contentType, QByteArray("image/png"));
    QCOMPARE(parts[4].body, bytes);
}

// The name contains a quote and a line break, which would end the quoted value and begin a new
// header line. They must arrive as %22, %0D and %0A, so the rest stays part of the name.
void TestUploadPresignedPost::fileNameCannotBreakTheHeader()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    Upload upload;
    const CommandOutcome outcome = upload.run({server.url(u"127.0.0.1"_s).toString(),
                                               {},
                                               u"a\".txt\r\nContent-Type: text/html"_s,
                                               QByteArray("x")});
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    const RecordedRequest &request = server.requests().first();
    const QList<FormPart> parts = parseMultipart(request.header("Content-Type"), request.body);
    QCOMPARE(parts.size(), 1);
    QCOMPARE(
        parts[0].disposition,
        QByteArray("form-data; name=\"file\"; filename=\"a%22.txt%0D%0AContent-Type: text/html\""));
    // No content type was given in the fields, so one appearing here could only have come out of
    // the file name.
    QVERIFY(parts[0].contentType.isEmpty());
    QCOMPARE(parts[0].body, QByteArray("x"));
}

void TestUploadPresignedPost::contentTypeComesFromTheFields_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("fileContentType");
    QTest::newRow("only lower-case key")
        << QStringList{u"key"_s, u"k"_s, u"content-type"_s, u"image/webp"_s}
        << QByteArray("image/webp");
    // Both fields are sent, but only the value under the canonical spelling labels the file.
    QTest::newRow("canonical key wins")
        << QStringList{u"content-type"_s, u"text/plain"_s, u"Content-Type"_s, u"application/pdf"_s}
        << QByteArray("application/pdf");
    // Just two spellings are recognised, "Content-Type" and "content-type"; the match is not
    // case-insensitive in general.
    QTest::newRow("other spellings do not count")
        << QStringList{u"CONTENT-TYPE"_s, u"image/png"_s} << QByteArray();
    QTest::newRow("no content type") << QStringList{u"key"_s, u"k"_s} << QByteArray();
    // The value is passed on whole, with its parameter and quotes, not cut down to the bare type.
    QTest::newRow("with parameters")
        << QStringList{u"Content-Type"_s, u"text/plain; charset=\"utf-8\""_s}
        << QByteArray("text/plain; charset=\"utf-8\"");
}

void TestUploadPresignedPost::contentTypeComesFromTheFields()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, fileContentType);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    Upload upload;
    const CommandOutcome outcome = upload.run(
        {server.url(u"127.0.0.1"_s).toString(), fieldsOf(fields), u"f.bin"_s, QByteArray("data")});
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    const RecordedRequest &request = server.requests().first();
    const QList<FormPart> parts = parseMultipart(request.header("Content-Type"), request.body);
    // The list holds two strings per field, so four strings give two fields, and with the file
    // three parts.
    QCOMPARE(parts.size(), fields.size() / 2 + 1);
    QCOMPARE(parts.last().contentType, fileContentType);
    // The content-type field itself still travels as a form field.
    for (qsizetype i = 0; i < fields.size() / 2; ++i)
        QCOMPARE(parts[i].body, fields[2 * i + 1].toUtf8());
}

// A content type that cannot be used as a header value must stop the upload instead of being left
// out. That includes an empty value: a field that is present but blank is an error, whereas a
// missing field is fine, as the table above shows.
void TestUploadPresignedPost::invalidContentTypeSendsNothing()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    Upload upload;
    for (const QString &bad :
         {u"not a type"_s, u"image/"_s, u"image/png\r\nX-Evil: 1"_s, QString()}) {
        const CommandOutcome outcome = upload.run({server.url(u"127.0.0.1"_s).toString(),
                                                   {{u"Content-Type"_s, bad}},
                                                   u"f.bin"_s,
                                                   QByteArray("data")});
        QCOMPARE(outcome.error, u"Dosya türü yükleme isteğine eklenemedi."_s);
    }
    // Each outcome is in: a sent upload would have ended only after the server took it.
    QCOMPARE(server.connectionAttempts(), 0);
}

// Any status from 200 to 299 counts as success, shown by an empty error. 404 and 413 have messages
// of their own, and the other failures carry the number, as in "(403)".
void TestUploadPresignedPost::statusMapping_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("200") << 200 << QString();
    QTest::newRow("201") << 201 << QString();
    QTest::newRow("204") << 204 << QString();
    QTest::newRow("299") << 299 << QString();
    QTest::newRow("400") << 400 << u"Dosya yüklenemedi (400)."_s;
    QTest::newRow("403") << 403 << u"Dosya yüklenemedi (403)."_s;
    QTest::newRow("404") << 404 << u"Dosya depolama alanı hazır değil."_s;
    QTest::newRow("413") << 413 << u"Dosya boyutu izin verilen sınırı aşıyor."_s;
    QTest::newRow("500") << 500 << u"Dosya yüklenemedi (500)."_s;
    QTest::newRow("503") << 503 << u"Dosya yüklenemedi (503)."_s;
}

void TestUploadPresignedPost::statusMapping()
{
    QFETCH(int, status);
    QFETCH(QString, error);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([status](const RecordedRequest &) {
        // The XML body is the same for every row, so the message can depend on the status alone.
        return PlannedResponse{
            status, {{"Content-Type", "application/xml"}}, "<Error><Code>X</Code></Error>"};
    });
    Upload upload;
    const CommandOutcome outcome = upload.run(
        {server.url(u"127.0.0.1"_s).toString(), {{u"key"_s, u"k"_s}}, u"f.bin"_s, QByteArray("1")});
    QCOMPARE(outcome.error, error);
    // One request for every row, 500 and 503 included: a failed upload is reported and not
    // retried.
    QCOMPARE(server.requests().size(), 1);
}

// Text without a scheme, or http without a host, is invalid; a complete URL of another kind gets
// the message about supported schemes.
void TestUploadPresignedPost::refusedBeforeSending_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");
    const QString invalid = u"Geçersiz yükleme bağlantısı."_s;
    const QString scheme = u"Yalnızca http veya https yükleme bağlantıları desteklenir."_s;
    QTest::newRow("not a URL") << u"upload here please"_s << invalid;
    QTest::newRow("relative") << u"/bucket/key"_s << invalid;
    QTest::newRow("empty") << QString() << invalid;
    QTest::newRow("http without host") << u"http://"_s << invalid;
    // The marker is replaced by the live server's port, so an attempt to connect would reach the
    // server and be counted.
    QTest::newRow("ftp") << u"ftp://127.0.0.1:%1/bucket"_s << scheme;
    QTest::newRow("file") << u"file:///tmp/bucket"_s << scheme;
}

void TestUploadPresignedPost::refusedBeforeSending()
{
    QFETCH(QString, url);
    QFETCH(QString, error);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    // Only the ftp row has a marker, and QString::arg() prints a warning when there is none to
    // replace.
    if (url.contains(u"%1"))
        url = url.arg(server.port());
    Upload upload;
    const CommandOutcome outcome = upload.run({url, {}, u"f.bin"_s, QByteArray("1")});
    QCOMPARE(outcome.error, error);
    // The outcome is in: a sent upload would have ended only after the server took it.
    QCOMPARE(server.connectionAttempts(), 0);
}

// A refused connection has no status to report, so it gets the general connection message, even
// for plain http.
void TestUploadPresignedPost::unreachableStorage()
{
    // The object has to live until the upload ends, so that the port keeps refusing connections
    // for the whole test.
    const corvane::test::RefusingPort refusing;
    QVERIFY(refusing.isValid());
    Upload upload;
    const CommandOutcome outcome = upload.run(
        {u"http://127.0.0.1:%1/bucket"_s.arg(refusing.port()), {}, u"f.bin"_s, QByteArray("1")});
    QCOMPARE(outcome.error, u"Dosya depolama servisine güvenli bağlantı kurulamadı."_s);
}

QTEST_GUILESS_MAIN(TestUploadPresignedPost)
#include "tst_upload_presigned_post.moc"
