#pragma once

#include "host/bridge/CommandOutcome.h"
#include "host/transfers/SaveDialog.h"
#include "host/transfers/TransferSettings.h"
#include "host/transfers/UrlOpener.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

namespace corvane::host {

// One form field of a presigned upload, sent back to object storage exactly as the service gave it.
struct FormField
{
    QString name;
    QString value;
};

// Arguments of `upload_presigned_post`.
struct UploadPresignedPostArgs
{
    QString url;
    QList<FormField> fields; // sent in this order, before the "file" part
    QString fileName;
    QByteArray fileBytes;
};

// Arguments of `download_attachment_to_path`.
struct DownloadAttachmentArgs
{
    QString url;
    QString fileName; // the name the interface suggests; cleaned before the dialog shows it
};

// Arguments of `open_external_url`.
struct OpenExternalUrlArgs
{
    QString url;
};

// The three transfer commands of the bridge. Each returns a future that finishes on the thread
// this object lives in (the GUI thread) with a JSON value or one Turkish sentence:
// - uploadPresignedPost: null on success;
// - downloadAttachmentToPath: the saved file's path, or null when the user cancelled the dialog;
// - openExternalUrl: null on success.
// Transfers talk to whatever address the service handed out, with a fresh client per transfer
// (not through the interface's network policy, which governs the interface's own requests).
class Transfers : public QObject
{
    Q_OBJECT

public:
    // A null dialog or opener selects the production one (the system file dialog, the desktop's
    // URL handler).
    explicit Transfers(TransferSettings settings = {}, std::unique_ptr<SaveDialog> dialog = nullptr,
                       std::unique_ptr<UrlOpener> opener = nullptr, QObject *parent = nullptr);
    ~Transfers() override;

    QFuture<CommandOutcome> uploadPresignedPost(UploadPresignedPostArgs args);
    QFuture<CommandOutcome> downloadAttachmentToPath(DownloadAttachmentArgs args);
    QFuture<CommandOutcome> openExternalUrl(OpenExternalUrlArgs args);

signals:
    // Bytes of an upload's form sent so far. `objectKey` is the form's "key" field, which names
    // the upload for whoever asked for it.
    void uploadProgress(const QString &objectKey, qint64 sentBytes, qint64 totalBytes);

private:
    TransferSettings m_settings;
    std::unique_ptr<SaveDialog> m_dialog;
    std::unique_ptr<UrlOpener> m_opener;
    // File writes and browser start-up run here so that the GUI thread never waits on the disk.
    QThreadPool m_blockingPool;
};

} // namespace corvane::host
