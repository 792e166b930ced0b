// Attachments end to end through the program's own command bridge and transfer code against
// the service in-process: two pictures and a PDF go up one by one and come back byte for byte;
// a file the service refuses keeps the text and the other files; a saved attachment lands
// whole in the folder the user picked.

#include "host/app/BridgeHostChannel.h"
#include "host/bridge/HostBridge.h"
#include "host/bridge/PermissionList.h"
#include "host/bridge/TransferCommands.h"
#include "host/transfers/Transfers.h"
#include "messaging/attachments/AttachmentQueue.h"
#include "messaging/attachments/AttachmentSaver.h"
#include "messaging/composer/ComposerModel.h"
#include "shell/app/InterfaceModules.h"
#include "shell/main/MainViewModel.h"
#include "tests/core/live/LiveService.h"
#include "tests/messaging/ShownChannelView.h"
#include "tests/shell/support/LiveApp.h"
#include "tests/shell/support/Settled.h"
#include "tests/shell/support/ShownToasts.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

// The user picks a folder in the save dialog and keeps the suggested name.
class PickedFolder final : public host::SaveDialog
{
public:
    explicit PickedFolder(QString folder)
        : m_folder(std::move(folder))
    {}
    // Answers with a future that is already finished, so a save goes on without anyone at the
    // dialog. The path is the folder, a slash and the suggested name, which is what the end of the
    // test expects to find.
    QFuture<host::SaveChoice> askSavePath(const QString &suggestedName) override
    {
        return QtFuture::makeReadyFuture(host::SaveChoice::chosen(m_folder + u'/' + suggestedName));
    }

private:
    QString m_folder;
};

// Gives an empty array when the file cannot be opened, the same as for an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held before, which the test uses to make a queued file grow. The path
// comes back only when all the bytes were taken; an empty string marks a failure that callers have
// to check.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Puts the picture beside the test program and passes on whether saving worked.
bool shoot(QQuickWindow &window, const QString &name)
{
    return saveSettled(window, QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/attachments_%1.png").arg(name));
}

// Draws a pattern that varies in both directions and wraps at 256: the pixel at (300, 10) gets red
// 44, green 10 and blue 3000 % 256 = 184. The format is passed explicitly, and an empty string
// reports a failed save.
QString writePicture(const QString &path, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    return image.save(path, format) ? path : QString();
}

} // namespace

// Runs one long scenario in which later steps build on earlier ones: the message sent first is the
// one previewed, checked after the refused send and finally saved from. The helpers talk to the
// service over their own network manager, apart from the program's code, so what the program sent
// is confirmed from outside it.
class TestAttachmentsLive : public QObject
{
    Q_OBJECT

private:
    QNetworkAccessManager m_network;

    // Fetches an address with no token, so the address alone has to be enough to get the file.
    // After 20 seconds it returns whatever can be read by then, and the comparison of bytes in the
    // test then shows the failure.
    QByteArray served(const QString &url)
    {
        QNetworkReply *reply = m_network.get(QNetworkRequest(QUrl(url)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Waiting for a signal that has already come would use up the whole timeout.
        if (!reply->isFinished())
            finished.wait(20000);
        // Deletion waits for the event loop, so the reply can still be read on the next line.
        reply->deleteLater();
        return reply->readAll();
    }

    // Sends one JSON request to the service and waits up to 20 seconds. The HTTP status is not
    // passed on: an answer that is not a JSON object becomes an empty object, and callers notice
    // by the fields it lacks. `path` is set as a URL path, so a question mark in it would be
    // encoded and not start a query.
    QJsonValue rest(const LiveService &service, const QByteArray &method, const QString &path,
                    const QJsonObject &body = {}, const QString &token = {})
    {
        QUrl url = service.endpoints().restBaseUrl();
        url.setPath(url.path() + path);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = m_network.sendCustomRequest(
            request, method, method == "GET" ? QByteArray() : QJsonDocument(body).toJson());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(20000);
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // The newest message of a channel as another member reads it.
    QJsonObject newestAs(const LiveService &service, const QString &user, const QString &channelId)
    {
        // Logs in anew on each call. If the login fails the token is empty, and rest() then leaves
        // out the Authorization header.
        const QString token =
            rest(service, "POST", u"/auth/login"_s,
                 {{u"identifier"_s, user}, {u"password"_s, user + u"-demo-pass"_s}})
                .toObject()
                .value(u"accessToken"_s)
                .toString();
        // Takes the last element as the newest, so it relies on the service listing messages from
        // oldest to newest.
        return rest(service, "GET", u"/channels/%1/messages"_s.arg(channelId), {}, token)
            .toObject()
            .value(u"messages"_s)
            .toArray()
            .last()
            .toObject();
    }

private slots:
    // Goes through sending, reading back, previewing, a refused upload, pasting and saving in one
    // session. The order matters: the refused send leaves two entries in the queue, so the pasted
    // picture is expected at row 2.
    void sendsRefusesAndSaves()
    {
        LiveService service;
        QVERIFY(service.isRunning());
        QTemporaryDir files;
        QTemporaryDir saved;
        // The bridge, the transfers and the channel are declared before the app that is given a
        // pointer to the channel, so they outlive it when the locals are destroyed in reverse.
        host::HostBridge bridge(host::PermissionList::mainWindow());
        host::Transfers transfers({}, std::make_unique<PickedFolder>(saved.path()));
        host::registerTransferCommands(bridge, transfers);
        host::BridgeHostChannel channel(bridge);
        LiveApp app(service.endpoints(), false);
        // Set before build(), so the app is put together with the real command bridge at hand.
        app.realHost = &channel;
        app.build();
        QVERIFY(app.signIn(u"ada"_s));
        shell::AppContext &context = *app.context;
        Stores &stores = context.stores();
        ShownChannelView shown;
        QVERIFY2(
            shown.show(context, QSize(960, 720), context.composer(), context.attachmentSaver()),
            qPrintable(shown.error));
        QQuickItem *view = shown.view;
        // Start-up runs on asynchronously; the test goes on only once it has finished and the view
        // has settled on the general channel.
        const QFuture<void> started = context.mainView()->start();
        QTRY_VERIFY_WITH_TIMEOUT(started.isFinished(), 30000);
        const QString general = service.channelId(u"general"_s);
        QTRY_COMPARE(context.channelView()->channelId(), general);
        messaging::ComposerModel &composer = *context.composer();
        messaging::AttachmentQueue &queue = *composer.attachments();
        // Watches the queue from here to the end and fails the test if its signals, rows or
        // indexes contradict each other.
        QAbstractItemModelTester queueTester(&queue);

        // Two pictures (one large, shown only as its thumbnail) and a PDF without a known type.
        const QStringList paths{
            writePicture(files.filePath(u"wide.png"_s), QSize(1600, 900), "PNG"),
            writePicture(files.filePath(u"photo.jpg"_s), QSize(640, 480), "JPEG"),
            writeFile(files.filePath(u"report.PDF"_s),
                      "%PDF-1.4\n" + QByteArray(40000, 'r') + "\n%%EOF\n")};
        // An empty string in the list means that one of the files could not be written.
        QVERIFY(!paths.contains(QString()));
        queue.addUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])});
        // The PDF is dropped on the channel.
        {
            // The drag events only point to this data and do not own it, so it has to live until
            // the drop has been handled. Inside this block the name hides the temporary folder.
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile(paths[2])});
            const QPoint middle(shown.window.width() / 2, shown.window.height() / 2);
            // The enter event comes first, as in a real drag: the view has to accept it and show
            // its overlay before the drop can take the overlay away again.
            QDragEnterEvent enter(middle, Qt::CopyAction, &files, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&shown.window, &enter);
            QVERIFY(enter.isAccepted());
            QTRY_VERIFY(findItem(view, u"dropOverlay"_s)->isVisible());
            QDropEvent drop(middle, Qt::CopyAction, &files, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&shown.window, &drop);
            QVERIFY(!findItem(view, u"dropOverlay"_s)->isVisible());
        }
        // Entries are there at once, whereas the thumbnails checked next may arrive later and are
        // waited for.
        QCOMPARE(queue.count(), 3);
        for (int row : {0, 1}) {
            QTRY_VERIFY(!queue.index(row)
                             .data(messaging::AttachmentQueue::ThumbnailRole)
                             .value<QImage>()
                             .isNull());
            const QImage thumbnail =
                queue.index(row).data(messaging::AttachmentQueue::ThumbnailRole).value<QImage>();
            // Both edges are checked because the limit applies to the longer one: a picture of
            // 1600 x 900 must shrink by its width.
            QVERIFY(thumbnail.width() <= messaging::AttachmentQueue::kThumbnailEdge);
            QVERIFY(thumbnail.height() <= messaging::AttachmentQueue::kThumbnailEdge);
        }
        QVERIFY(queue.index(2)
                    .data(messaging::AttachmentQueue::ThumbnailRole)
                    .value<QImage>()
                    .isNull());

        QQuickItem *text = findItem(view, u"composerText"_s);
        QVERIFY(text);
        // Written to the text item and read from the model, which shows that the view passes its
        // text on.
        text->setProperty("text", u"The files for Monday"_s);
        QCOMPARE(composer.text(), u"The files for Monday"_s);
        QVERIFY(findItem(view, u"queued_wide.png"_s));
        QVERIFY(shoot(shown.window, u"queue"_s));
        // The bytes sent of each upload, as the strip hears of them.
        QHash<QString, QList<double>> sent;
        // Stays connected for the rest of the test, so uploads of the second send can add to
        // `sent` too; the map has to be checked before that.
        connect(&queue, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    if (!roles.contains(messaging::AttachmentQueue::ProgressRole))
                        return;
                    // One signal may cover several rows, so each row in the range is read.
                    for (int row = from.row(); row <= to.row(); ++row) {
                        const QModelIndex at = queue.index(row);
                        const double part =
                            at.data(messaging::AttachmentQueue::ProgressRole).toDouble();
                        // Leaves out the zero of an upload that has not begun. Lists are kept by
                        // file name, so the files sent need different names.
                        if (part > 0)
                            sent[at.data(messaging::AttachmentQueue::NameRole).toString()].append(
                                part);
                    }
                });
        // Created just before sending, so the check for errors below looks at this send.
        ShownToasts toasts(stores.toast);
        composer.send();
        // The flag has to be up as soon as send() returns; otherwise the wait below could end
        // before anything was sent.
        QVERIFY(composer.sending());
        QTRY_VERIFY_WITH_TIMEOUT(!composer.sending(), 30000);
        QVERIFY(std::none_of(toasts.shown().cbegin(), toasts.shown().cend(),
                             [](const Toast &toast) { return toast.type == u"error"_s; }));
        QCOMPARE(sent.size(), 3);
        for (const QList<double> &parts : std::as_const(sent)) {
            // Progress may repeat but not fall back: 0.4, 0.4, 1.0 passes and 0.6, 0.4, 1.0 does
            // not. Each file has to end at 1.0.
            QVERIFY(std::is_sorted(parts.cbegin(), parts.cend()));
            QCOMPARE(parts.last(), 1.0);
        }
        QCOMPARE(queue.count(), 0);
        QCOMPARE(composer.text(), QString());

        // bora reads the message with its three files; the service serves exactly their bytes.
        const QJsonObject newest = newestAs(service, u"bora"_s, general);
        QCOMPARE(newest.value(u"content"_s).toString(), u"The files for Monday"_s);
        const QJsonArray attachments = newest.value(u"attachments"_s).toArray();
        QCOMPARE(attachments.size(), 3);
        // Attachments are expected in the order they were queued, with the upper-case suffix of
        // the PDF kept.
        const QStringList names{u"wide.png"_s, u"photo.jpg"_s, u"report.PDF"_s};
        const QList<bool> images{true, true, false};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject attachment = attachments.at(i).toObject();
            QCOMPARE(attachment.value(u"fileName"_s).toString(), names.at(i));
            QCOMPARE(attachment.value(u"isImage"_s).toBool(), images.at(i));
            QCOMPARE(served(attachment.value(u"url"_s).toString()), fileBytes(paths.at(i)));
        }
        QCOMPARE(attachments.at(2).toObject().value(u"contentType"_s).toString(),
                 u"application/pdf"_s);
        // ada's own timeline draws them.
        messaging::TimelineModel &rows = *context.channelView()->timeline();
        // Kept for later: it shows that the refused send posted nothing, and it names the message
        // to save from.
        const QString messageId = newest.value(u"id"_s).toString();
        QTRY_VERIFY(rows.rowOf(messageId) >= 0);
        QCOMPARE(rows.index(rows.rowOf(messageId), 0)
                     .data(messaging::TimelineModel::AttachmentsRole)
                     .toList()
                     .size(),
                 3);

        // The row shows the pictures as tiles and the PDF with its save button; a tile opens
        // the preview.
        QQuickItem *tile = nullptr;
        // The search is repeated and assigned on each try, so `tile` holds the item once the row
        // has been built.
        QTRY_VERIFY((tile = findItem(view, u"attachmentTile_wide.png"_s)) != nullptr);
        QTRY_VERIFY(findItem(view, u"saveAttachment_report.PDF"_s) != nullptr);
        QTRY_VERIFY(tile->isVisible());
        // The tiles ask the service for fresh addresses and show the pictures from them.
        const QString wideId = attachments.at(0).toObject().value(u"id"_s).toString();
        QTRY_VERIFY(context.attachmentSaver()->addresses().contains(wideId));
        QVERIFY(shoot(shown.window, u"message"_s));
        // The middle of the tile is turned from its own coordinates into those of the window,
        // where the click is made.
        QTest::mouseClick(
            &shown.window, Qt::LeftButton, {},
            tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
        // Looked up among the view's child objects and as a plain QObject, so it need not be a
        // visual item.
        QObject *preview = view->findChild<QObject *>(u"imagePreview"_s);
        QVERIFY(preview);
        QTRY_VERIFY(preview->property("opened").toBool());
        // Searches from the root of the window, which also covers what is shown outside the view
        // itself.
        QTRY_VERIFY(textsContaining(shown.window.contentItem(), u"Loading image..."_s).isEmpty());
        QVERIFY(shoot(shown.window, u"preview"_s));
        QTest::keyClick(&shown.window, Qt::Key_Escape);
        QTRY_VERIFY(!preview->property("opened").toBool());

        // A file that grew past the limit after it was queued: the service refuses it; the
        // text stays, the file before it went up and stays ready, the refused one says why.
        const QString notes = writeFile(files.filePath(u"notes.txt"_s), "short notes\n");
        const QString log = writeFile(files.filePath(u"server.log"_s), "starting\n");
        queue.addUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(log)});
        QCOMPARE(queue.count(), 2);
        // Has to come after addUrls(): 26 MB is above the 25 MB limit, so the queue would have
        // turned the file away itself and the service would never have been asked.
        QVERIFY(!writeFile(log, QByteArray(26 * 1024 * 1024, 'l')).isEmpty());
        text->setProperty("text", u"Logs attached"_s);
        composer.send();
        QTRY_VERIFY_WITH_TIMEOUT(!composer.sending(), 30000);
        const QString refusal = u"The attachment upload is invalid or incomplete."_s;
        QCOMPARE(toastsOf(stores, u"error"_s).last(), refusal);
        QCOMPARE(composer.text(), u"Logs attached"_s);
        QCOMPARE(queue.count(), 2);
        QCOMPARE(queue.entries().at(0).status, u"uploaded"_s);
        // "short notes" and its line break make 12 bytes.
        QCOMPARE(queue.index(0).data(messaging::AttachmentQueue::StatusTextRole).toString(),
                 u"12 B - Ready"_s);
        QVERIFY(queue.index(1).data(messaging::AttachmentQueue::FailedRole).toBool());
        // Only the end is compared, since other text may stand before the reason.
        QVERIFY(queue.index(1)
                    .data(messaging::AttachmentQueue::StatusTextRole)
                    .toString()
                    .endsWith(refusal));
        // The newest message is still the first one, so no message went out with only part of its
        // files.
        QCOMPARE(newestAs(service, u"bora"_s, general).value(u"id"_s).toString(), messageId);

        // A picture pasted from the clipboard joins the queue as a PNG with its thumbnail.
        QImage pasted(300, 200, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        pasted.fill(Qt::darkCyan);
        QGuiApplication::clipboard()->setImage(pasted);
        QVERIFY(queue.pasteImage());
        // The pasted picture may join after pasteImage() has returned, behind the two entries left
        // from the refused send.
        QTRY_COMPARE(queue.count(), 3);
        QCOMPARE(queue.entries().at(2).name, u"Pasted image.png"_s);
        QTRY_VERIFY(!queue.index(2)
                         .data(messaging::AttachmentQueue::ThumbnailRole)
                         .value<QImage>()
                         .isNull());

        // Saving the PDF: the folder the user picked holds exactly its bytes.
        messaging::AttachmentSaver &saver = *context.attachmentSaver();
        // Set up before save(), so that the signal cannot be missed.
        QSignalSpy savedSpy(&saver, &messaging::AttachmentSaver::finished);
        const QString pdfId = attachments.at(2).toObject().value(u"id"_s).toString();
        saver.save(general, messageId, pdfId, u"report.PDF"_s);
        QVERIFY(savedSpy.wait(20000));
        // The second argument of the signal is the path the file was saved to.
        const QString path = savedSpy.first().at(1).toString();
        QCOMPARE(path, saved.filePath(u"report.PDF"_s));
        QCOMPARE(fileBytes(path), fileBytes(paths.at(2)));
        QCOMPARE(toastsOf(stores, u"success"_s).last(), u"File saved"_s);
    }
};

// Windows, the clipboard and drag events need a GUI application, which this macro sets up.
QTEST_MAIN(TestAttachmentsLive)
#include "tst_attachments_live.moc"
