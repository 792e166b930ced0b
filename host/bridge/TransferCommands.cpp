/*
 * Connects the bridge to Transfers. Three asynchronous commands unpack their checked JSON
 * arguments into the structures Transfers takes and return its future as it is, while upload
 * progress travels back as a bridge event. The handlers watch Transfers through a QPointer, so a
 * call that comes after its end gets a finished failure instead of reaching a dead object.
 */
#include "host/bridge/TransferCommands.h"

#include "host/bridge/ArgumentDecoding.h"
#include "host/bridge/HostBridge.h"
#include "host/transfers/TransferMessages.h"
#include "host/transfers/Transfers.h"

#include <QJsonObject>
#include <QPointer>

namespace corvane::host {

namespace {

// Yields an empty string for an absent or non-string value; the argument check has ruled out both
// before a handler runs.
QString text(const QJsonObject &args, const char *key)
{
    return args.value(QLatin1String(key)).toString();
}

// Transfers lives as long as the host; these answer a call that arrives while it shuts down.
QFuture<CommandOutcome> gone(const QString &sentence)
{
    return QtFuture::makeReadyFuture(CommandOutcome::failure(sentence));
}

} // namespace

void registerTransferCommands(HostBridge &bridge, Transfers &transfers)
{
    QPointer<Transfers> target(&transfers);

    // With the bridge as context object the connection ends when the bridge is destroyed, so the
    // captured reference is not used after that.
    QObject::connect(&transfers, &Transfers::uploadProgress, &bridge,
                     [&bridge](const QString &objectKey, qint64 sent, qint64 total) {
                         // JSON numbers are doubles here, which hold byte counts exactly up to
                         // 2^53.
                         bridge.emitEvent(
                             QStringLiteral("corvane://upload-progress"),
                             QJsonObject{{QStringLiteral("key"), objectKey},
                                         {QStringLiteral("sentBytes"), double(sent)},
                                         {QStringLiteral("totalBytes"), double(total)}});
                     });

    bridge.registerCommand(CommandDescriptor::asynchronous(
        QStringLiteral("upload_presigned_post"),
        {{QStringLiteral("url"), ArgumentType::String},
         {QStringLiteral("fields"), ArgumentType::StringMap},
         {QStringLiteral("fileName"), ArgumentType::String},
         {QStringLiteral("fileBytes"), ArgumentType::Bytes}},
        [target](const QJsonObject &args) {
            if (!target)
                return gone(transferMessages::clientUnavailable());
            UploadPresignedPostArgs upload;
            upload.url = text(args, "url");
            const auto fields = stringMapArgument(args, QStringLiteral("fields"));
            // The map iterates in key order, so fields sent as policy, key are appended as key,
            // policy.
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                upload.fields.append({it.key(), it.value()});
            upload.fileName = text(args, "fileName");
            upload.fileBytes = bytesArgument(args, QStringLiteral("fileBytes"));
            return target->uploadPresignedPost(std::move(upload));
        }));

    bridge.registerCommand(CommandDescriptor::asynchronous(
        QStringLiteral("download_attachment_to_path"),
        {{QStringLiteral("url"), ArgumentType::String},
         {QStringLiteral("fileName"), ArgumentType::String}},
        [target](const QJsonObject &args) {
            if (!target)
                return gone(transferMessages::clientUnavailable());
            // Filled by position, and both values are strings: swapping them would still compile
            // but pass the file name as the URL.
            return target->downloadAttachmentToPath({text(args, "url"), text(args, "fileName")});
        }));

    bridge.registerCommand(CommandDescriptor::asynchronous(
        QStringLiteral("open_external_url"), {{QStringLiteral("url"), ArgumentType::String}},
        [target](const QJsonObject &args) {
            // Answers with the sentence for a link that could not be opened, unlike the two
            // transfer commands, which report the client as unavailable.
            if (!target)
                return gone(transferMessages::linkOpenFailed());
            return target->openExternalUrl({text(args, "url")});
        }));
}

} // namespace corvane::host
