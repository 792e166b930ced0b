/*
 * Carries attachment bytes up and down by way of the host's commands. An upload is repacked as a
 * PickedImage and handed to the shared upload function, while a save invokes its own command and
 * turns the answer into a SaveOutcome. Both report failure through the future's value.
 */
#include "shell/app/HostAttachmentTransfers.h"

#include "async/Async.h"
#include "shell/app/HostChannel.h"
#include "shell/app/ImageUpload.h"

namespace corvane::shell {

QFuture<std::optional<QString>> HostAttachmentTransfers::upload(const api::UploadSession &session,
                                                                const QString &fileName,
                                                                const QByteArray &bytes,
                                                                UploadProgress progress)
{
    // The content type stays unset because uploadThroughHost reads only the name and the bytes.
    PickedImage file;
    file.file.fileName = fileName;
    file.file.size = bytes.size();
    file.bytes = bytes;
    return uploadThroughHost(m_host, session, file, std::move(progress));
}

QFuture<messaging::SaveOutcome> HostAttachmentTransfers::save(const QString &url,
                                                              const QString &fileName)
{
    // Checked here because the host is dereferenced below; upload() leaves the same check to
    // uploadThroughHost.
    if (!m_host)
        return QtFuture::makeReadyFuture(
            messaging::SaveOutcome{{}, QStringLiteral("no desktop host")});
    return async::continueWith(m_host->invoke(QStringLiteral("download_attachment_to_path"),
                                              QJsonObject{{QStringLiteral("url"), url},
                                                          {QStringLiteral("fileName"), fileName}}),
                               m_host, [](const HostAnswer &answer) {
                                   // Exactly one side is filled from the answer: the value as a
                                   // string on success, the error text on refusal.
                                   return answer.ok()
                                              ? messaging::SaveOutcome{answer.value.toString(), {}}
                                              : messaging::SaveOutcome{{}, answer.error};
                               });
}

} // namespace corvane::shell
