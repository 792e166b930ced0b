#pragma once

#include "api/WireRecords.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::messaging {

// How a save ended: a path, a cancelled dialog (neither), or a failure.
struct SaveOutcome
{
    QString path;
    QString error;
    bool cancelled() const { return path.isEmpty() && error.isEmpty(); }
};

// Moving attachment bytes between this computer and object storage: the desktop host's
// presigned form upload and its streamed download into a file the user picks.
class AttachmentTransfers
{
public:
    // Bytes of the form sent so far, while an upload runs.
    using UploadProgress = std::function<void(qint64 sentBytes, qint64 totalBytes)>;

    virtual ~AttachmentTransfers() = default;
    // Nothing when the file went up, else the host's reason.
    virtual QFuture<std::optional<QString>> upload(const api::UploadSession &session,
                                                   const QString &fileName, const QByteArray &bytes,
                                                   UploadProgress progress = {}) = 0;
    virtual QFuture<SaveOutcome> save(const QString &url, const QString &fileName) = 0;
};

} // namespace corvane::messaging
