#pragma once

#include "messaging/attachments/AttachmentTransfers.h"

namespace corvane::shell {

class HostChannel;

// Attachment bytes through the desktop host's transfer commands: the presigned form upload and
// the download into a file the user picks in the system's save dialog.
class HostAttachmentTransfers final : public messaging::AttachmentTransfers
{
public:
    // Without a host (a run outside the desktop shell) every transfer fails.
    explicit HostAttachmentTransfers(HostChannel *host)
        : m_host(host)
    {}

    QFuture<std::optional<QString>> upload(const api::UploadSession &session,
                                           const QString &fileName, const QByteArray &bytes,
                                           UploadProgress progress = {}) override;
    QFuture<messaging::SaveOutcome> save(const QString &url, const QString &fileName) override;

private:
    HostChannel *m_host;
};

} // namespace corvane::shell
