/*
 * Tests object uploads from single functions up to real HTTP requests on the loopback interface.
 * The HTTP tests share one pattern: a fixture starts a server, a session supplies signed form
 * fields, a form POST carries them back with the file, and the test compares the status with what
 * the service then holds. The other tests call key checking, key generation, storage, signing or
 * form parsing directly. Where a test has a matching data function, its rows give both the input
 * and the expected outcome.
 */
#include "service/http/HttpServer.h"
#include "service/objects/MultipartForm.h"
#include "service/objects/ObjectKey.h"
#include "service/objects/ObjectRoutes.h"
#include "service/objects/ObjectService.h"

#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::service;
using namespace corvane::service::objects;
using namespace Qt::StringLiterals;

namespace {

using Fields = QList<QPair<QString, QString>>;

// Gives a fixed id of 32 lowercase hex digits, the length that keys use after the slash. Being
// constant, it suits keys that are well formed but were never handed out.
QString hex32()
{
    return QString(32, QLatin1Char('a'));
}

// The service's HTTP server with object storage mounted, a clock the test sets, and a client.
struct ObjectsFixture
{
    // Uses memory storage unless a test needs files on disk. The storage is moved on into the
    // service, so a test that wants to disturb it afterwards has to do so through the folder it
    // chose.
    explicit ObjectsFixture(std::unique_ptr<ObjectStorage> storage = ObjectStorage::inMemory())
    {
        // Port 0 lets the system pick a free port, so parallel test runs do not collide. The
        // number is known only after listening, which is why the base URL is built afterwards.
        server.listen(QHostAddress::LocalHost, 0);
        base = QUrl(u"http://127.0.0.1:%1/objects"_s.arg(server.serverPort()));
        // The signer gets a function, not a number, so a later change to the clock member takes
        // effect at its next reading. The function captures this fixture's address, so the fixture
        // must stay where it was built.
        auto signer =
            std::make_unique<UploadSigner>(UploadSigner::randomKey(), [this] { return clock; });
        service = std::make_unique<ObjectService>(std::move(storage), std::move(signer), base);
        mountObjects(server, *service);
    }

    // Opens a session of 600 seconds for a file me.png of the kind avatars. The result is
    // dereferenced unchecked, so the arguments and the storage must be such that a session can be
    // made.
    UploadSession session(qint64 maxSize = 100, const QString &contentType = u"image/png"_s)
    {
        return *service->createUploadSession({u"avatars"_s, u"me.png"_s, contentType, maxSize},
                                             std::chrono::seconds(600));
    }

    // The form POST as a client makes it: every field, then the part "file".
    int post(const QUrl &url, const Fields &fields, const QByteArray &bytes, bool withFile = true)
    {
        // Allocated on the heap because the network manager reads from it after post() has
        // returned; a local object could vanish while the request is still being sent.
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[name, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           u"form-data; name=\"%1\""_s.arg(name));
            part.setBody(value.toUtf8());
            multipart->append(part);
        }
        // The file part goes last, after the fields that describe it. Leaving it out produces a
        // form with signed fields but nothing to store.
        if (withFile) {
            QHttpPart file;
            file.setHeader(QNetworkRequest::ContentDispositionHeader,
                           u"form-data; name=\"file\"; filename=\"me.png\""_s);
            file.setHeader(QNetworkRequest::ContentTypeHeader, u"image/png"_s);
            file.setBody(bytes);
            multipart->append(file);
        }
        QNetworkReply *reply = network.post(QNetworkRequest(url), multipart);
        // The reply takes ownership here, so the form data lives as long as the request that reads
        // it and is freed together with it.
        multipart->setParent(reply);
        return finish(reply);
    }

    // Fetches a URL and returns the status. Either output pointer may be null when the caller has
    // no use for that value.
    int get(const QUrl &url, QByteArray *body = nullptr, QByteArray *contentType = nullptr)
    {
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        const int status = finish(reply);
        // finish() has already drained the reply, and a second readAll() would give nothing, so
        // the body comes from lastBody. Headers are not consumed by reading and can still be taken
        // from the reply.
        if (body)
            *body = lastBody;
        if (contentType)
            *contentType = reply->rawHeader("Content-Type");
        return status;
    }

    // Runs the event loop until the reply ends, then stores the body and returns the HTTP status.
    // A timeout gives -1 and leaves lastBody from the request before. A connection that fails
    // without any HTTP answer has no status attribute, which converts to 0. Neither value can be
    // mistaken for an expected status.
    int finish(QNetworkReply *reply)
    {
        // Ties the reply to the manager, so it outlives this call and get() can still read its
        // headers.
        reply->setParent(&network);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The spy sees only signals sent after it was created. For a reply that had already
        // finished, waiting would last the full ten seconds and then report a failure, hence the
        // check first.
        if (!reply->isFinished() && !done.wait(10000))
            return -1;
        lastBody = reply->readAll();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // The signer's time in seconds. It moves only when a test changes it, so expiry can be tested
    // without waiting.
    qint64 clock = 1'000'000;
    http::HttpServer server;
    QUrl base;
    std::unique_ptr<ObjectService> service;
    QNetworkAccessManager network;
    QByteArray lastBody;
};

// Forges a policy: decodes the field, replaces one value and encodes it again as unpadded
// base64url. The signature is left alone, so it still belongs to the old text. The result remains
// readable JSON, so a refusal cannot be blamed on a broken encoding.
QString policyWith(const QString &encoded, const QString &key, const QJsonValue &value)
{
    QJsonObject policy =
        QJsonDocument::fromJson(
            QByteArray::fromBase64(encoded.toLatin1(), QByteArray::Base64UrlEncoding))
            .object();
    policy.insert(key, value);
    return QString::fromLatin1(
        QJsonDocument(policy)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Overwrites the value of each field with this name. A name that is not there is ignored, not
// added.
void setField(Fields &fields, const QString &name, const QString &value)
{
    for (auto &field : fields) {
        if (field.first == name)
            field.second = value;
    }
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself; it fills the table for the slot of the same name, which then runs once per row with
// fresh local state.
class ObjectStorageTest : public QObject
{
    Q_OBJECT
private slots:
    void uploadThenServe();
    void formIsCheckedAgainstThePolicy_data();
    void formIsCheckedAgainstThePolicy();
    void storageNotReadyAnswers404();
    void keyForm_data();
    void keyForm();
    void generatedKeysStayInTheirForm_data();
    void generatedKeysStayInTheirForm();
    void escapingPathsAreRefusedOverHttp_data();
    void escapingPathsAreRefusedOverHttp();
    void folderStorageKeepsObjectsInside();
    void signingKeyBelongsToTheDataFolder();
    void multipartBodies_data();
    void multipartBodies();
    void formNamesAreReadAsBrowsersSendThem();
};

void ObjectStorageTest::uploadThenServe()
{
    ObjectsFixture fixture;
    const UploadSession session = fixture.session();
    QVERIFY(session.objectKey.startsWith(u"avatars/"_s));
    QVERIFY(session.objectKey.endsWith(u".png"_s));
    QCOMPARE(session.uploadUrl, fixture.base);
    QCOMPARE(session.publicUrl.toString(), fixture.base.toString() + u"/"_s + session.objectKey);
    const QJsonObject json = session.toJson();
    QCOMPARE(json.value(u"objectKey"_s).toString(), session.objectKey);
    QCOMPARE(json.value(u"fields"_s).toObject().value(u"Content-Type"_s).toString(),
             u"image/png"_s);

    // Opening a session only promises a key. Nothing may exist under it until the form has been
    // accepted.
    QVERIFY(!fixture.service->exists(session.objectKey));
    // The length is given explicitly: 8 signature bytes plus 6 for "-bytes" make 14. The non-ASCII
    // byte and the line breaks would expose any text conversion or line-based trimming between
    // upload and download.
    const QByteArray bytes("\x89PNG\r\n\x1a\n-bytes", 14);
    QCOMPARE(fixture.post(session.uploadUrl, session.fields, bytes), 204);
    QVERIFY(fixture.service->exists(session.objectKey));

    QByteArray body, contentType;
    QCOMPARE(fixture.get(session.publicUrl, &body, &contentType), 200);
    QCOMPARE(body, bytes);
    QCOMPARE(contentType, QByteArray("image/png"));
    // A well-formed key with nothing stored under it, so this 404 is about a missing object and
    // not about a malformed path.
    QCOMPARE(fixture.get(QUrl(fixture.base.toString() + u"/avatars/"_s + hex32())), 404);
}

// Each row names one change to an otherwise valid form, in a small notation that the test decodes:
// size= sets the file length, and the prefixes field:, policy: and signature: say which part is
// altered. Altered or expired forms expect 403, an oversized file 413 and a missing file 400.
void ObjectStorageTest::formIsCheckedAgainstThePolicy_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::newRow("untouched") << "" << 204;
    // The limit is inclusive: with a maximum of 100, a file of 100 bytes is stored and one of 101
    // is refused.
    QTest::newRow("file exactly at the limit") << "size=100" << 204;
    QTest::newRow("file one byte over") << "size=101" << 413;
    QTest::newRow("other key in the field") << "field:key" << 403;
    QTest::newRow("other content type in the field") << "field:Content-Type" << 403;
    QTest::newRow("policy key rewritten") << "policy:key" << 403;
    QTest::newRow("policy content type rewritten") << "policy:contentType" << 403;
    QTest::newRow("policy expiry extended") << "policy:expires" << 403;
    QTest::newRow("policy size raised") << "policy:maxSize" << 403;
    QTest::newRow("signature flipped") << "signature:flip" << 403;
    QTest::newRow("signature missing") << "signature:drop" << 403;
    QTest::newRow("signed under another key") << "signature:foreign" << 403;
    QTest::newRow("policy expired") << "expire" << 403;
    QTest::newRow("no file part") << "nofile" << 400;
}

// Starts from a fresh session and applies the row's single change before posting. An unknown
// change would match no branch and post the untouched form, so a new row needs a branch here as
// well.
void ObjectStorageTest::formIsCheckedAgainstThePolicy()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    ObjectsFixture fixture;
    const UploadSession session = fixture.session(100);
    Fields fields = session.fields;
    QByteArray bytes(50, 'x');
    bool withFile = true;
    QString policy;
    for (const auto &[name, value] : fields) {
        if (name == u"policy"_s)
            policy = value;
    }

    if (change.startsWith(u"size="_s)) {
        // Skips the five characters of "size=", so "size=101" yields a file of 101 bytes.
        bytes = QByteArray(change.sliced(5).toInt(), 'x');
    } else if (change == u"field:key"_s) {
        // Takes the key of a second session from the same service. It is a genuine key, so the
        // only thing wrong is that it differs from the one in the signed policy.
        setField(fields, u"key"_s, fixture.session().objectKey);
    } else if (change == u"field:Content-Type"_s) {
        setField(fields, u"Content-Type"_s, u"text/html"_s);
    } else if (change == u"policy:key"_s) {
        setField(fields, u"policy"_s, policyWith(policy, u"key"_s, u"avatars/"_s + hex32()));
    } else if (change == u"policy:contentType"_s) {
        setField(fields, u"policy"_s, policyWith(policy, u"contentType"_s, u"text/html"_s));
    } else if (change == u"policy:expires"_s) {
        // Far beyond the fixture's clock of 1'000'000, so if the rewritten policy were believed,
        // the form would count as current.
        setField(fields, u"policy"_s, policyWith(policy, u"expires"_s, 9'999'999'999.0));
    } else if (change == u"policy:maxSize"_s) {
        setField(fields, u"policy"_s, policyWith(policy, u"maxSize"_s, 1e9));
    } else if (change == u"signature:flip"_s) {
        for (auto &field : fields) {
            // Picks a digit that differs from the present one: '0' becomes '1' and anything else
            // becomes '0'. Writing a fixed character would leave some signatures unchanged and
            // make the test fail at random.
            if (field.first == u"signature"_s)
                field.second[0] = field.second[0] == QLatin1Char('0') ? u'1' : u'0';
        }
    } else if (change == u"signature:drop"_s) {
        fields.removeIf([](const auto &field) { return field.first == u"signature"_s; });
    } else if (change == u"signature:foreign"_s) {
        // This signer shares the fixture's clock but has its own random key. Its fields agree with
        // each other and have not expired, so the signing key is what has to give them away.
        UploadSigner other(UploadSigner::randomKey(), [&] { return fixture.clock; });
        const auto foreign =
            other.createSession({u"avatars"_s, u"a.png"_s, u"image/png"_s, 100}, fixture.base,
                                fixture.base, std::chrono::seconds(600));
        fields = foreign->fields;
    } else if (change == u"expire"_s) {
        // One second past the session's 600: the clock goes from 1'000'000 to 1'000'601.
        fixture.clock += 601;
    } else if (change == u"nofile"_s) {
        withFile = false;
    }

    QCOMPARE(fixture.post(session.uploadUrl, fields, bytes, withFile), status);
    // The status alone is not enough: a refused form must also leave nothing under the session's
    // key, and an accepted one must have stored it.
    QCOMPARE(fixture.service->exists(session.objectKey), status == 204);
}

// The session is opened while the folder exists, and the folder is deleted before the post. The
// form itself is therefore valid, and the answer depends on the storage alone.
void ObjectStorageTest::storageNotReadyAnswers404()
{
    QTemporaryDir temp;
    const QString folder = temp.filePath(u"objects"_s);
    ObjectsFixture fixture(ObjectStorage::inFolder(folder));
    const UploadSession session = fixture.session();
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(fixture.post(session.uploadUrl, session.fields, "x"), 404);
}

// Valid keys here are a lowercase kind that may contain a dash, one slash, 32 lowercase hex digits
// and an optional extension. The refused rows mostly break one of these rules at a time.
void ObjectStorageTest::keyForm_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("valid");
    const QString hex = hex32();
    QTest::newRow("plain") << u"avatars/"_s + hex << true;
    QTest::newRow("with extension") << u"attachments/"_s + hex + u".pdf"_s << true;
    QTest::newRow("dash in kind") << u"server-icons/"_s + hex << true;
    QTest::newRow("parent first") << u"../"_s + hex << false;
    QTest::newRow("parent inside") << u"avatars/../../etc/passwd"_s << false;
    QTest::newRow("parent after key") << u"avatars/"_s + hex + u"/.."_s << false;
    QTest::newRow("dot-dot extension") << u"avatars/"_s + hex + u".."_s << false;
    QTest::newRow("absolute") << u"/etc/passwd"_s << false;
    QTest::newRow("absolute with form") << u"/avatars/"_s + hex << false;
    QTest::newRow("backslash") << u"avatars\\"_s + hex << false;
    QTest::newRow("nested") << u"avatars/x/"_s + hex << false;
    QTest::newRow("upper case") << u"Avatars/"_s + hex.toUpper() << false;
    // One digit short, 31 instead of 32, so the id length has to match exactly.
    QTest::newRow("short id") << u"avatars/"_s + hex.left(31) << false;
    // The check sees the text as it stands and does not decode it, so %2F does not count as the
    // slash.
    QTest::newRow("encoded slash") << u"avatars%2F"_s + hex << false;
    // A regular expression ending in a plain $ also matches just before a final newline, so this
    // row fails if the pattern is anchored that loosely.
    QTest::newRow("trailing newline") << u"avatars/"_s + hex + u"\n"_s << false;
    // C file functions stop at a NUL, so the name checked and the name opened could differ if this
    // were let through.
    QTest::newRow("nul") << u"avatars/"_s + hex + QChar(0) + u".png"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("type file name") << u"avatars/"_s + hex + u"~type"_s << false;
}

// Asks the same question twice, of the checking function and of a storage. put() must refuse a
// malformed key by itself, without relying on its caller to have checked, and must leave nothing
// behind.
void ObjectStorageTest::keyForm()
{
    QFETCH(QString, key);
    QFETCH(bool, valid);
    QCOMPARE(isValidObjectKey(key), valid);
    auto storage = ObjectStorage::inMemory();
    QCOMPARE(storage->put(key, "x", u"text/plain"_s), valid);
    QCOMPARE(storage->exists(key), valid);
}

void ObjectStorageTest::generatedKeysStayInTheirForm_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("suffix"); // "-" when no key is made
    // The extension is kept in lower case, since an upper-case one would not fit the key form.
    QTest::newRow("image") << "avatars"
                           << "Me.PNG"
                           << ".png";
    QTest::newRow("no extension") << "attachments"
                                  << "README"
                                  << "";
    QTest::newRow("path in file name") << "attachments"
                                       << "../../etc/passwd"
                                       << "";
    // The text after the last dot is "/x", which is no extension. The earlier ".png" is not picked
    // up in its place.
    QTest::newRow("escape in extension") << "attachments"
                                         << "a.png/../../x"
                                         << "";
    // Eleven characters after the dot. An extension that is too long is dropped whole, not
    // shortened.
    QTest::newRow("overlong extension") << "attachments"
                                        << "a.abcdefghijk"
                                        << "";
    // A bad kind yields no key at all, unlike a bad file name, which costs only the extension.
    QTest::newRow("kind with slash") << "a/b"
                                     << "x.png"
                                     << "-";
    QTest::newRow("kind with parent") << ".."
                                      << "x.png"
                                      << "-";
    QTest::newRow("empty kind") << ""
                                << "x.png"
                                << "-";
}

void ObjectStorageTest::generatedKeysStayInTheirForm()
{
    QFETCH(QString, kind);
    QFETCH(QString, fileName);
    QFETCH(QString, suffix);
    const auto key = generateObjectKey(kind, fileName);
    if (suffix == u"-"_s) {
        QVERIFY(!key);
        return;
    }
    QVERIFY(key);
    QVERIFY2(isValidObjectKey(*key), qPrintable(*key));
    QVERIFY(key->startsWith(kind + u"/"_s));
    // The exact length shows that nothing else from the file name got in. For "avatars" and
    // "Me.PNG" it is 7 + 1 + 32 + 4 = 44. With an empty suffix the endsWith() check below passes
    // for any key, so this line is what proves the extension is absent.
    QCOMPARE(key->size(), kind.size() + 1 + 32 + suffix.size());
    QVERIFY(key->endsWith(suffix));
    // Equal arguments must still give different keys, or a second upload of the same file name
    // would land on the first.
    QVERIFY(*key != generateObjectKey(kind, fileName));
}

// Request targets exactly as they go on the wire, with plain and percent-encoded ways of climbing
// out of the object path.
void ObjectStorageTest::escapingPathsAreRefusedOverHttp_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("parent segments") << QByteArray("/objects/../../etc/passwd");
    QTest::newRow("encoded parent") << QByteArray("/objects/..%2F..%2Fetc%2Fpasswd");
    QTest::newRow("encoded absolute") << QByteArray("/objects/%2Fetc%2Fpasswd");
    QTest::newRow("kind then parent") << QByteArray("/objects/avatars/../../../etc/passwd");
    QTest::newRow("type file") << QByteArray(
        "/objects/avatars/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa~type");
}

void ObjectStorageTest::escapingPathsAreRefusedOverHttp()
{
    QFETCH(QByteArray, target);
    QTemporaryDir temp;
    const QString folder = temp.filePath(u"data/objects"_s);
    ObjectsFixture fixture(ObjectStorage::inFolder(folder));
    // Bait outside the storage folder, and a type file inside it.
    QFile bait(temp.filePath(u"data/passwd"_s));
    // QFile does not create missing directories, so this open relies on the storage having made
    // the data folder. The fixture must therefore be built first.
    QVERIFY(bait.open(QIODevice::WriteOnly));
    bait.write("secret");
    bait.close();
    const UploadSession session = fixture.session();
    QCOMPARE(fixture.post(session.uploadUrl, session.fields, "x"), 204);

    // Sent raw: a client library would normalise the dots away before they reach the server.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, fixture.server.serverPort());
    QVERIFY(socket.waitForConnected(5000));
    // Connection: close asks the server to hang up after answering. The wait below takes the
    // disconnect as the end of the answer, so without this header it could run into its timeout.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // Waits with the event loop running and collects data as it comes, since the answer may arrive
    // in several pieces.
    QVERIFY(QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    answer += socket.readAll();
    // The exact refusal status is left open. What counts is that the answer is no success and
    // contains neither the bait's text nor the stored content type.
    QVERIFY2(!answer.startsWith("HTTP/1.1 200"), answer.constData());
    QVERIFY(!answer.contains("secret"));
    QVERIFY(!answer.contains("image/png"));
}

void ObjectStorageTest::folderStorageKeepsObjectsInside()
{
    QTemporaryDir temp;
    const QString folder = temp.filePath(u"objects"_s);
    // Generated, not written out, so the key surely has the accepted form and the refusals below
    // are due to their own paths.
    const QString key = *generateObjectKey(u"emojis"_s, u"party.gif"_s);
    {
        // The inner scope destroys this storage before the folder is opened again, so what is read
        // later must come from disk and not from memory.
        auto storage = ObjectStorage::inFolder(folder);
        QVERIFY(storage->isReady());
        QVERIFY(storage->put(key, "GIF89a", u"image/gif"_s));
        QVERIFY(!storage->put(u"../escape"_s, "x", u"text/plain"_s));
        QVERIFY(!storage->put(u"/tmp/escape"_s, "x", u"text/plain"_s));
        // Seen from inside the folder, this path leads back to the storage folder itself, so
        // obeying it could delete everything stored.
        QVERIFY(!storage->remove(u"../objects"_s));
    }
    QVERIFY(!QFile::exists(temp.filePath(u"escape"_s)));
    auto reopened = ObjectStorage::inFolder(folder);
    const auto object = reopened->get(key);
    QVERIFY(object);
    QCOMPARE(object->bytes, QByteArray("GIF89a"));
    // The content type has to survive the reopening too, because it is served along with the
    // bytes.
    QCOMPARE(object->contentType, u"image/gif"_s);
    QVERIFY(reopened->remove(key));
    QVERIFY(!reopened->exists(key));
}

// The first call for a folder creates the key and later calls must return the same one; otherwise
// forms signed before a restart would stop being accepted. Another folder gets another key.
void ObjectStorageTest::signingKeyBelongsToTheDataFolder()
{
    QTemporaryDir first, second;
    const auto key = UploadSigner::loadOrCreateKey(first.path());
    QVERIFY(key);
    QCOMPARE(key->size(), UploadSigner::keySize);
    QCOMPARE(UploadSigner::loadOrCreateKey(first.path()), key);
    QVERIFY(UploadSigner::loadOrCreateKey(second.path()) != key);
    const QFile::Permissions permissions =
        QFile::permissions(first.filePath(u"upload-signing.key"_s));
    // Masks out the owner's bits and requires the rest to be empty: whoever can read this key can
    // sign forms.
    QCOMPARE(permissions &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    // A form signed for one data folder is refused by another.
    UploadSigner signer(*key), stranger(*UploadSigner::loadOrCreateKey(second.path()));
    const auto session = signer.createSession({u"icons"_s, u"i.png"_s, u"image/png"_s, 10}, QUrl(),
                                              QUrl(), std::chrono::seconds(60));
    // Sessions list their fields in order, while verify() looks them up by name, hence the
    // conversion.
    QHash<QString, QString> fields;
    for (const auto &[name, value] : session->fields)
        fields.insert(name, value);
    QVERIFY(std::holds_alternative<UploadGrant>(signer.verify(fields)));
    QVERIFY(std::holds_alternative<UploadRefusal>(stranger.verify(fields)));

    // A damaged key file is not silently replaced.
    QFile damaged(first.filePath(u"upload-signing.key"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("short");
    // Closing flushes the buffered bytes, so the load below meets the damaged content and not an
    // empty file.
    damaged.close();
    QVERIFY(!UploadSigner::loadOrCreateKey(first.path()));
}

// The first two rows are accepted and list the part names in order. In the others one fault
// refuses the whole body, even where an earlier part could be read.
void ObjectStorageTest::multipartBodies_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("names"); // empty: refused

    const QByteArray part1 = "Content-Disposition: form-data; name=\"key\"\r\n\r\nvalue";
    // Made to mislead a simple parser: the file name has a semicolon inside its quotes, and the
    // data starts with a line break and two dashes, like a delimiter, but followed by x instead of
    // the boundary.
    const QByteArray part2 = "Content-Disposition: form-data; name=\"file\"; "
                             "filename=\"a;b.png\"\r\nContent-Type: image/png\r\n\r\n\r\n--x\r\n";
    QTest::newRow("two parts") << QByteArray("multipart/form-data; boundary=BB")
                               << QByteArray("--BB\r\n" + part1 + "\r\n--BB\r\n" + part2 +
                                             "\r\n--BB--\r\n")
                               << QStringList{u"key"_s, u"file"_s};
    // The boundary contains a space and so needs quotes. Text before the first delimiter is
    // skipped, and the closing delimiter is accepted without a final line break.
    QTest::newRow("quoted boundary and preamble")
        << QByteArray("multipart/form-data; boundary=\"B B\"")
        << QByteArray("preamble\r\n--B B\r\n" + part1 + "\r\n--B B--") << QStringList{u"key"_s};
    // A body cut off in transit looks like this. Accepting it could store a truncated file as if
    // it were complete.
    QTest::newRow("no closing delimiter") << QByteArray("multipart/form-data; boundary=BB")
                                          << QByteArray("--BB\r\n" + part1) << QStringList();
    QTest::newRow("no boundary") << QByteArray("multipart/form-data")
                                 << QByteArray("--BB\r\n" + part1 + "\r\n--BB--") << QStringList();
    QTest::newRow("not multipart")
        << QByteArray("application/json") << QByteArray("{}") << QStringList();
    QTest::newRow("part without name")
        << QByteArray("multipart/form-data; boundary=BB")
        << QByteArray("--BB\r\nContent-Disposition: form-data\r\n\r\nv\r\n--BB--") << QStringList();
    QTest::newRow("unterminated quote")
        << QByteArray("multipart/form-data; boundary=BB")
        << QByteArray("--BB\r\nContent-Disposition: form-data; name=\"k\r\n\r\nv\r\n--BB--")
        << QStringList();
    // The blank line that ends the headers is missing, so the next delimiter arrives while headers
    // are still being read.
    QTest::newRow("headers never end") << QByteArray("multipart/form-data; boundary=BB")
                                       << QByteArray("--BB\r\nContent-Disposition: form-data; "
                                                     "name=\"k\"\r\n--BB--")
                                       << QStringList();
}

void ObjectStorageTest::multipartBodies()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, names);
    const auto parsed = parseMultipartForm(contentType, body);
    // The parser returns either the list of parts or a string, and the string alternative means
    // refusal.
    if (names.isEmpty()) {
        QVERIFY(std::holds_alternative<QString>(parsed));
        return;
    }
    QVERIFY(std::holds_alternative<QList<FormPart>>(parsed));
    QStringList actual;
    for (const FormPart &part : std::get<QList<FormPart>>(parsed))
        actual.append(part.name);
    QCOMPARE(actual, names);
    const auto &parts = std::get<QList<FormPart>>(parsed);
    // Both accepted rows begin with the same part, so this holds for each. The block below applies
    // only to the row with a second part.
    QCOMPARE(parts.first().data, QByteArray("value"));
    if (parts.size() > 1) {
        QCOMPARE(parts[1].fileName, u"a;b.png"_s);
        QCOMPARE(parts[1].contentType, QByteArray("image/png"));
        // The line break that belongs to the delimiter is removed, but those belonging to the data
        // stay. Trimming whitespace here would corrupt binary files.
        QCOMPARE(parts[1].data, QByteArray("\r\n--x\r\n"));
    }
}

void ObjectStorageTest::formNamesAreReadAsBrowsersSendThem()
{
    // Browsers (and the host) send a backslash in a name as it is and percent-escape a quote;
    // a MIME boundary may still escape with a backslash.
    const QByteArray body = "--B\"B\r\nContent-Disposition: form-data; name=\"a\\b\"; "
                            "filename=\"C:\\new\\%22x%22.png\"\r\n\r\ndata\r\n--B\"B--";
    // After C++ unescaping the header reads boundary="B\"B", and removing the MIME escape gives
    // B"B, which is what the delimiters in the body use. The name in the body, a\b, must keep its
    // backslash, so the two kinds of quoted value need different treatment.
    const auto parsed = parseMultipartForm("multipart/form-data; boundary=\"B\\\"B\"", body);
    const auto *parts = std::get_if<QList<FormPart>>(&parsed);
    // get_if() gives null when the body was refused, so the test fails cleanly here instead of
    // throwing.
    QVERIFY(parts && parts->size() == 1);
    QCOMPARE(parts->first().name, u"a\\b"_s);
    // The percent escapes stay as sent, and the Windows path is not cut down to its last
    // component.
    QCOMPARE(parts->first().fileName, u"C:\\new\\%22x%22.png"_s);
    QCOMPARE(parts->first().data, QByteArray("data"));
}

// Runs the tests under a QCoreApplication, which provides the event loop that networking needs
// without requiring a display. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ObjectStorageTest)
#include "tst_ObjectStorage.moc"
