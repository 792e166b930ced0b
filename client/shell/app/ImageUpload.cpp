/*
 * Covers the two halves of an image upload: reading and checking a picked file, then posting bytes
 * through the host. readPickedImage yields a PickedImage that uploadThroughHost can take, but the
 * second function checks neither type nor size, so callers may also build the struct themselves.
 * While the command runs, an optional listener on the host's events feeds the progress callback,
 * and the command's answer ends both the listener and the returned future.
 */
#include "shell/app/ImageUpload.h"

#include "async/Async.h"
#include "shell/app/HostChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QPromise>

#include <memory>

namespace corvane::shell {

namespace {

// Avatars and banners stay well under this; a larger file is refused before it is read.
constexpr qint64 maxImageBytes = 8 * 1024 * 1024;

bool isAcceptedImage(const QString &mimeType)
{
    return mimeType == QLatin1String("image/png") || mimeType == QLatin1String("image/jpeg") ||
           mimeType == QLatin1String("image/webp");
}

} // namespace

std::optional<PickedImage> readPickedImage(const QUrl &fileUrl, QString *problem)
{
    // Lets each check below leave in one statement; the reason is stored only if the caller passed
    // a place for it.
    const auto fail = [problem](const QString &why) -> std::optional<PickedImage> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (!fileUrl.isLocalFile())
        return fail(QStringLiteral("not a local file"));
    QFile file(fileUrl.toLocalFile());
    // Exactly 8388608 bytes still passes. A file that does not exist has size 0 here and is caught
    // by open() instead.
    if (file.size() > maxImageBytes)
        return fail(QStringLiteral("file too large"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    PickedImage image;
    image.bytes = file.readAll();
    // The type comes from the bytes, so a text file renamed to .png is refused.
    const QString mimeType = QMimeDatabase().mimeTypeForData(image.bytes).name();
    if (!isAcceptedImage(mimeType))
        return fail(QStringLiteral("not a PNG, JPEG or WebP image"));
    image.file.fileName = QFileInfo(file).fileName();
    image.file.contentType = mimeType;
    // Counts the bytes actually read, so the stated size matches what is sent even if the file
    // changed after the size check.
    image.file.size = image.bytes.size();
    return image;
}

QFuture<std::optional<QString>>
uploadThroughHost(HostChannel *host, const api::UploadSession &session, const PickedImage &image,
                  std::function<void(qint64 sentBytes, qint64 totalBytes)> progress)
{
    if (!host)
        return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("no desktop host")));
    QJsonObject fields;
    for (auto it = session.fields.cbegin(); it != session.fields.cend(); ++it)
        fields.insert(it.key(), it.value());
    // The bridge carries bytes as a list of numbers.
    QJsonArray bytes;
    // The cast keeps each number within 0 to 255: byte 0xFF would become -1 where char is signed,
    // and goes out as 255.
    for (const char byte : image.bytes)
        bytes.append(int(static_cast<unsigned char>(byte)));
    const QJsonObject args{{QStringLiteral("url"), session.uploadUrl},
                           {QStringLiteral("fields"), fields},
                           {QStringLiteral("fileName"), image.file.fileName},
                           {QStringLiteral("fileBytes"), bytes}};
    // The host names the upload in its reports by the form's object key. The listener goes
    // with the answer, or with the host.
    QObject *listener = nullptr;
    // Connected before the command is invoked, so that early reports are not missed.
    if (progress) {
        listener = new QObject(host);
        // The event signal is shared by all uploads, so reports are matched on the key. Counts are
        // read as doubles because JSON numbers are, and a missing count reads as 0.
        QObject::connect(host, &HostChannel::hostEvent, listener,
                         [progress = std::move(progress),
                          key = session.objectKey](const QString &name, const QJsonValue &payload) {
                             const QJsonObject report = payload.toObject();
                             if (name == QLatin1String("corvane://upload-progress") &&
                                 report.value(QStringLiteral("key")).toString() == key)
                                 progress(
                                     qint64(report.value(QStringLiteral("sentBytes")).toDouble()),
                                     qint64(report.value(QStringLiteral("totalBytes")).toDouble()));
                         });
    }
    auto promise = async::startedPromise<std::optional<QString>>();
    async::whenFinished(host->invoke(QStringLiteral("upload_presigned_post"), args), host,
                        [promise, listener](std::optional<HostAnswer> answer) {
                            // Deleted before the result is published, so no progress call follows
                            // the outcome. Without a progress callback the pointer is null and the
                            // delete does nothing.
                            delete listener;
                            // An empty inner optional means success. A call that ended without an
                            // answer becomes an error text, so it cannot pass for a finished
                            // upload.
                            promise->addResult(!answer ? std::optional(QStringLiteral("no answer"))
                                               : answer->ok() ? std::nullopt
                                                              : std::optional(answer->error));
                            promise->finish();
                        });
    return promise->future();
}

} // namespace corvane::shell
