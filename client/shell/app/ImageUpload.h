#pragma once

#include "api/WireRecords.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <optional>

namespace corvane::shell {

class HostChannel;

// An image the user picked, read into memory for its upload.
struct PickedImage
{
    api::UploadFile file;
    QByteArray bytes;
};

// Reads a local PNG, JPEG or WebP file (by its content, not its name). Anything else, or a
// file that cannot be read, gives nothing and says why in `problem`.
std::optional<PickedImage> readPickedImage(const QUrl &fileUrl, QString *problem = nullptr);

// Posts the image to the session's presigned form through the desktop host. The future
// carries the host's refusal, or nothing when the upload went through. `progress`, when given,
// hears the host's reports of the bytes sent until then.
QFuture<std::optional<QString>>
uploadThroughHost(HostChannel *host, const api::UploadSession &session, const PickedImage &image,
                  std::function<void(qint64 sentBytes, qint64 totalBytes)> progress = {});

} // namespace corvane::shell
