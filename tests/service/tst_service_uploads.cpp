/*
 * Drives the service's upload routes over HTTP, from the request for an upload session to the use
 * of the stored file. The path is the same for attachments and avatars: a session request answers
 * with form fields, an upload URL and an object key, postForm sends the bytes to that URL, and the
 * key is then handed back to the API, which decides whether it may be used. Each test builds its
 * own ServiceFixture, so users, servers and keys do not carry over between tests. Requests made
 * outside the fixture's call helper share one network manager. The last test leaves uploads aside
 * and checks that the hub's negotiate route answers on the service's port.
 */
#include "service/api/ServerRoutes.h"
#include "tests/service/ServiceFixture.h"

#include <QHttpMultiPart>

using namespace corvane::service;
using namespace corvane::service::testing;

class TestServiceUploads : public QObject
{
    Q_OBJECT

private:
    // The presigned form POST as the host performs it: the session's fields, then "file".
    int postForm(const QJsonObject &session, const QByteArray &bytes, const QByteArray &contentType)
    {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const QJsonObject fields = session.value(QStringLiteral("fields")).toObject();
        // Each session field becomes a part of its own. A value that is not a JSON string would go
        // out as an empty body, because toString() yields an empty string for other types.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
            part.setBody(it.value().toString().toUtf8());
            form->append(part);
        }
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"a.png\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(contentType));
        file.setBody(bytes);
        // The file part has to be appended last: S3-style form uploads ignore fields that follow
        // it, so a signature or policy placed after the file would not count.
        form->append(file);
        QNetworkReply *reply = m_network.post(
            QNetworkRequest(QUrl(session.value(QStringLiteral("uploadUrl")).toString())), form);
        // The multipart is read while the request is being sent, so it must live as long as the
        // reply. Parenting it to the reply keeps it alive and frees both together.
        form->setParent(reply);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The result of the wait is not checked here. After a timeout the reply has no status
        // attribute, toInt() gives 0, and the callers' test for a 2xx status fails on that.
        finished.wait(20000);
        // This only schedules the deletion for a later turn of the event loop, so reading the
        // status on the next line is still valid.
        reply->deleteLater();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // Replies are children of this manager. As a member it outlives the single tests, so a reply
    // waiting for its deferred deletion keeps its parent.
    QNetworkAccessManager m_network;

private slots:
    // The order of the attempts matters: attach too early, upload, attach as another user, attach
    // as the uploader, download, attach again. Bob tries before Alice succeeds, so his refusal
    // cannot come from the key having been used up.
    void attachmentTravelsThroughObjectStorage()
    {
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        const QJsonObject alice = fixture.registerUser(QStringLiteral("alice"));
        const QJsonObject bob = fixture.registerUser(QStringLiteral("bob"));
        const QString serverId =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("S")}}, tokenOf(alice))
                .object()
                .value(QStringLiteral("id"))
                .toString();
        // Bob is made a member so that his later refusal is about whose upload it is, not about
        // access to the channel.
        addMember(fixture.service->context(), serverId, idOf(bob));
        // No call here creates a channel: the text channel comes with the new server, and its id
        // is read straight from the database.
        const QString channelId =
            fixture.service->database()
                .scalar(
                    QStringLiteral("SELECT id FROM channels WHERE server_id = ? AND type = 'text'"),
                    {serverId})
                .toString();

        // Eight signature bytes and 100 filler bytes make 108, the size declared to the session
        // and later expected back. The filler is no picture data, so being reported as an image
        // cannot depend on decoding the whole file.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p');
        const Reply session = fixture.call(
            "POST",
            QStringLiteral("/channels/%1/messages/attachments/upload-session").arg(channelId),
            QJsonObject{{QStringLiteral("fileName"), QStringLiteral("a.png")},
                        {QStringLiteral("contentType"), QStringLiteral("image/png")},
                        {QStringLiteral("size"), png.size()}},
            tokenOf(alice));
        QCOMPARE(session.status, 200);
        const QString key = session.object().value(QStringLiteral("objectKey")).toString();
        // The message names only the key and a file name. The size and the image flag checked
        // further down must therefore come from the service's side, not from this request.
        const QJsonObject attachment{{QStringLiteral("objectKey"), key},
                                     {QStringLiteral("fileName"), QStringLiteral("a.png")}};
        const QString messages = QStringLiteral("/channels/%1/messages").arg(channelId);

        // Before the file arrives the key cannot be attached.
        Reply early = fixture.call(
            "POST", messages, QJsonObject{{QStringLiteral("attachments"), QJsonArray{attachment}}},
            tokenOf(alice));
        QCOMPARE(early.code(), QStringLiteral("messages.attachment_upload_invalid"));

        // Dividing by 100 accepts whichever success status the storage host answers with: 201 and
        // 204 both give 2, while 403 gives 4 and a timeout gives 0.
        QCOMPARE(postForm(session.object(), png, "image/png") / 100, 2);
        // Someone else's upload cannot be attached either.
        QCOMPARE(fixture
                     .call("POST", messages,
                           QJsonObject{{QStringLiteral("attachments"), QJsonArray{attachment}}},
                           tokenOf(bob))
                     .code(),
                 QStringLiteral("messages.attachment_upload_invalid"));
        // The message has no text, so an attachment alone is enough to make one.
        const Reply sent = fixture.call(
            "POST", messages, QJsonObject{{QStringLiteral("attachments"), QJsonArray{attachment}}},
            tokenOf(alice));
        QCOMPARE(sent.status, 201);
        const QJsonObject stored =
            sent.object().value(QStringLiteral("attachments")).toArray().first().toObject();
        QVERIFY(stored.value(QStringLiteral("isImage")).toBool());
        QCOMPARE(stored.value(QStringLiteral("sizeBytes")).toInt(), png.size());

        // The download carries no Authorization header, so the URL in the stored attachment must
        // be enough to fetch the file.
        QNetworkReply *download =
            m_network.get(QNetworkRequest(QUrl(stored.value(QStringLiteral("url")).toString())));
        QSignalSpy done(download, &QNetworkReply::finished);
        QVERIFY(done.wait(20000));
        // Comparing the bytes, and not just a status, shows that the file passed through storage
        // unchanged.
        QCOMPARE(download->readAll(), png);
        download->deleteLater();

        // Used once only.
        QCOMPARE(fixture
                     .call("POST", messages,
                           QJsonObject{{QStringLiteral("attachments"), QJsonArray{attachment}}},
                           tokenOf(alice))
                     .status,
                 400);
    }

    // What an attachment's upload session and a message's files may be: 25 MiB a file, a
    // plain file name, five files a message.
    void attachmentLimits_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Builds a request that is valid apart from what a row varies, so a refusal can be put
        // down to the name or the size given.
        auto request = [](const QString &name, qint64 size) {
            return QJsonObject{{QStringLiteral("fileName"), name},
                               {QStringLiteral("contentType"), QStringLiteral("application/pdf")},
                               {QStringLiteral("size"), size}};
        };
        // The limit is inclusive: 25 * 1024 * 1024 = 26214400 passes and 26214401, the next row,
        // does not.
        QTest::newRow("exactly 25 MiB")
            << request(QStringLiteral("a.pdf"), 26214400) << 200 << QString();
        QTest::newRow("one byte more") << request(QStringLiteral("a.pdf"), 26214401) << 413
                                       << QStringLiteral("messages.attachment_upload_invalid");
        // Zero is treated as a malformed request (400), not as a size outside the limit (413),
        // hence the different code.
        QTest::newRow("empty file") << request(QStringLiteral("a.pdf"), 0) << 400
                                    << QStringLiteral("messages.request_invalid");
        QTest::newRow("a path for a name")
            << request(QStringLiteral("../a.pdf"), 10) << 400
            << QStringLiteral("messages.attachment_file_name_invalid");
        // One name of 201 characters with no other fault, so only its length can cause the
        // refusal.
        QTest::newRow("a name too long") << request(QString(201, u'n'), 10) << 400
                                         << QStringLiteral("messages.attachment_file_name_invalid");
        // The key is removed altogether, which tests a missing field rather than an empty one.
        QJsonObject untyped = request(QStringLiteral("a.bin"), 10);
        untyped.remove(QStringLiteral("contentType"));
        QTest::newRow("no media type")
            << untyped << 400 << QStringLiteral("messages.request_invalid");
    }
    // The first half depends on the row; the check with six files is the same for each row and
    // does not use the session made before it.
    void attachmentLimits()
    {
        QFETCH(QJsonObject, request);
        QFETCH(int, status);
        QFETCH(QString, code);
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        const QJsonObject alice = fixture.registerUser(QStringLiteral("alice"));
        const QString serverId =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("S")}}, tokenOf(alice))
                .object()
                .value(QStringLiteral("id"))
                .toString();
        const QString channelId =
            fixture.service->database()
                .scalar(
                    QStringLiteral("SELECT id FROM channels WHERE server_id = ? AND type = 'text'"),
                    {serverId})
                .toString();
        const Reply session = fixture.call(
            "POST",
            QStringLiteral("/channels/%1/messages/attachments/upload-session").arg(channelId),
            request, tokenOf(alice));
        QCOMPARE(session.status, status);
        // Rows that succeed expect a null QString, which compares equal to the empty one, so this
        // also asserts that a 200 answer carries no error code.
        QCOMPARE(session.code(), code);

        // Six files are one too many, refused before any of them is looked at.
        QJsonArray six;
        // The keys k0 to k5 were never issued. If keys were looked up before the files were
        // counted, the answer would be messages.attachment_upload_invalid instead of the limit
        // code.
        for (int i = 0; i < 6; ++i)
            six.append(QJsonObject{{QStringLiteral("objectKey"), QStringLiteral("k%1").arg(i)},
                                   {QStringLiteral("fileName"), QStringLiteral("f%1").arg(i)}});
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/channels/%1/messages").arg(channelId),
                           QJsonObject{{QStringLiteral("attachments"), six}}, tokenOf(alice))
                     .code(),
                 QStringLiteral("messages.attachment_limit_exceeded"));
    }

    // The avatar goes the whole way: session, upload, then complete, which needs the object to be
    // there. The server icon is tested only for requests that are refused when the session is
    // asked for, so nothing is uploaded for it.
    void avatarAndServerIcon()
    {
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        const QString token = tokenOf(fixture.registerUser(QStringLiteral("carl")));
        const QJsonObject request{{QStringLiteral("fileName"), QStringLiteral("me.png")},
                                  {QStringLiteral("contentType"), QStringLiteral("image/png")},
                                  {QStringLiteral("size"), 10}};
        const Reply session =
            fixture.call("POST", QStringLiteral("/users/me/avatar/upload-session"), request, token);
        // The ten bytes match the declared size of 10. They are not PNG data, so the upload and
        // its completion rest on the declared type and size.
        QCOMPARE(postForm(session.object(), QByteArray(10, 'x'), "image/png") / 100, 2);
        const Reply user =
            fixture.call("POST", QStringLiteral("/users/me/avatar/complete"),
                         QJsonObject{{QStringLiteral("objectKey"),
                                      session.object().value(QStringLiteral("objectKey"))}},
                         token);
        QCOMPARE(user.status, 200);
        // The address announced with the session is the one the profile shows afterwards.
        QCOMPARE(user.object().value(QStringLiteral("avatarUrl")).toString(),
                 session.object().value(QStringLiteral("publicUrl")).toString());

        // A copy with only the media type changed, so the name and size remain acceptable and the
        // type alone is at fault.
        QJsonObject text = request;
        text.insert(QStringLiteral("contentType"), QStringLiteral("text/plain"));
        const QString serverId =
            fixture
                .call("POST", QStringLiteral("/servers"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("S")}}, token)
                .object()
                .value(QStringLiteral("id"))
                .toString();
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/servers/%1/icon/upload-session").arg(serverId),
                           text, token)
                     .code(),
                 QStringLiteral("moderation.server_media_invalid"));
        QJsonObject huge = request;
        // One billion bytes with an accepted name and type, which leaves the size as the only
        // ground for the 413.
        huge.insert(QStringLiteral("size"), 1e9);
        QCOMPARE(fixture
                     .call("POST", QStringLiteral("/servers/%1/icon/upload-session").arg(serverId),
                           huge, token)
                     .status,
                 413);
    }

    void hubNegotiatesOnTheSamePort()
    {
        ServiceFixture fixture;
        QVERIFY(fixture.started);
        const QString token = tokenOf(fixture.registerUser(QStringLiteral("dora")));
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/hubs/chat/negotiate?negotiateVersion=1")
                     .arg(fixture.service->port())));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        // The body is empty and its type is not JSON, so negotiating must not require a JSON body.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        QNetworkReply *reply = m_network.post(request, QByteArray());
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(20000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->readAll().contains("connectionToken"));
        reply->deleteLater();
    }
};

QTEST_GUILESS_MAIN(TestServiceUploads)
#include "tst_service_uploads.moc"
