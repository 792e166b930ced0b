/*
 * Carries out the bridge's upload, download and open-link commands and answers each through a
 * future. Every command first parses its address and checks the scheme, and a refusal comes back
 * as a future that is already finished. After that the upload posts a form built in memory, the
 * download waits for the save dialog before it creates a DownloadJob, and the link goes to the
 * opener on the worker pool. Upload clients and download jobs in progress belong to the Transfers
 * object, and downloads and link opening share the pool.
 */
#include "host/transfers/Transfers.h"

#include "async/Async.h"
#include "host/transfers/DownloadJob.h"
#include "host/transfers/FileNames.h"
#include "host/transfers/HttpClient.h"
#include "host/transfers/MultipartBody.h"
#include "host/transfers/SaveDialog.h"
#include "host/transfers/TransferMessages.h"
#include "host/transfers/UrlOpener.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace corvane::host {

namespace {

// Gives nothing for text that is invalid or relative, such as "files/a.txt". Other schemes pass
// here so that isWebScheme can refuse them with a sentence of their own.
std::optional<QUrl> parseAbsoluteUrl(const QString &text)
{
    // Tolerant like a browser's address parser: a space in a path is encoded, not refused.
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // A web address without a host names nothing to connect to.
    if ((url.scheme() == u"http" || url.scheme() == u"https") && url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

QFuture<CommandOutcome> settled(CommandOutcome outcome)
{
    return QtFuture::makeReadyFuture(std::move(outcome));
}

CommandOutcome uploadOutcome(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status attribute no HTTP response arrived, as after a refused connection or a
    // failed TLS check. With one, the number alone decides: 204 succeeds, 403 falls through to the
    // general sentence.
    if (!status.isValid())
        return CommandOutcome::failure(transferMessages::storageUnreachable());
    const int code = status.toInt();
    if (code >= 200 && code <= 299)
        return CommandOutcome::success();
    if (code == 404)
        return CommandOutcome::failure(transferMessages::storageNotReady());
    if (code == 413)
        return CommandOutcome::failure(transferMessages::fileTooLarge());
    return CommandOutcome::failure(transferMessages::uploadFailed(code));
}

} // namespace

Transfers::Transfers(TransferSettings settings, std::unique_ptr<SaveDialog> dialog,
                     std::unique_ptr<UrlOpener> opener, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_dialog(dialog ? std::move(dialog) : std::make_unique<SystemSaveDialog>())
    , m_opener(opener ? std::move(opener) : std::make_unique<DesktopUrlOpener>())
{}

// Deletes the jobs by hand because ~QObject would delete them only after the members, and with
// them the pool, are gone.
Transfers::~Transfers()
{
    // Running downloads hand their temporary files to the worker pool for removal, so they must
    // go before the pool drains and stops.
    qDeleteAll(findChildren<DownloadJob *>(Qt::FindDirectChildrenOnly));
    // Open-link tasks hold a bare pointer to the opener, so they must end while m_opener still
    // exists.
    m_blockingPool.waitForDone();
}

QFuture<CommandOutcome> Transfers::uploadPresignedPost(UploadPresignedPostArgs args)
{
    const std::optional<QUrl> url = parseAbsoluteUrl(args.url);
    if (!url)
        return settled(CommandOutcome::failure(transferMessages::invalidUploadUrl()));
    if (!isWebScheme(*url))
        return settled(CommandOutcome::failure(transferMessages::uploadSchemeRefused()));

    // A field that is present but empty is refused, since it does not match the pattern; a missing
    // field just leaves out the file part's Content-Type line.
    const std::optional<QString> contentType = formContentType(args.fields);
    if (contentType && !isValidMediaType(*contentType))
        return settled(CommandOutcome::failure(transferMessages::contentTypeRefused()));
    MultipartBody form =
        buildMultipartForm(args.fields, args.fileName, args.fileBytes, contentType);
    args.fileBytes.clear(); // the body holds the only copy the upload needs

    std::unique_ptr<LocalAwareHttpClient> built = buildLocalAwareHttpClient(*url, m_settings);
    if (!built)
        return settled(CommandOutcome::failure(transferMessages::clientUnavailable()));
    // The parent takes ownership, so the client outlives this call. It goes away after the reply
    // finishes, or with this object if that comes first.
    LocalAwareHttpClient *client = built.release();
    client->setParent(this);

    // Copied into the progress handler because args is gone when reports arrive. It stays empty
    // without a "key" field, and with several the last one wins.
    QString objectKey;
    for (const FormField &field : std::as_const(args.fields)) {
        if (field.name == QLatin1String("key"))
            objectKey = field.value;
    }

    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType);
    QNetworkReply *reply = client->post(request, form.body);
    connect(reply, &QNetworkReply::uploadProgress, this,
            [this, objectKey](qint64 sent, qint64 total) {
                // The last report, total 0, comes after the body went out and says nothing new.
                if (total > 0)
                    emit uploadProgress(objectKey, sent, total);
            });

    auto promise = std::make_shared<QPromise<CommandOutcome>>();
    promise->start();
    // The reply is a child of its client, so deleting the client frees both. deleteLater puts that
    // off until the signal has returned, since the reply must not be destroyed while it is still
    // emitting.
    connect(reply, &QNetworkReply::finished, client, [promise, reply, client] {
        promise->addResult(uploadOutcome(reply));
        promise->finish();
        client->deleteLater();
    });
    return promise->future();
}

QFuture<CommandOutcome> Transfers::downloadAttachmentToPath(DownloadAttachmentArgs args)
{
    const std::optional<QUrl> parsed = parseAbsoluteUrl(args.url);
    if (!parsed)
        return settled(CommandOutcome::failure(transferMessages::invalidDownloadUrl()));
    if (!isWebScheme(*parsed))
        return settled(CommandOutcome::failure(transferMessages::downloadSchemeRefused()));

    // The user picks the place first; the request starts only after that.
    auto chosen = async::startedPromise<SaveChoice>();
    // Turns both an answer and a missing answer into one SaveChoice, so the step below has a
    // single set of cases to handle.
    async::whenFinished(m_dialog->askSavePath(sanitizeFileName(args.fileName)), this,
                        [chosen](std::optional<SaveChoice> choice) {
                            // A dialog that went away without an answer failed.
                            chosen->addResult(choice.value_or(SaveChoice::failed()));
                            chosen->finish();
                        });
    return async::continueWith(
        chosen->future(), this,
        [this, url = *parsed](SaveChoice choice) -> QFuture<CommandOutcome> {
            switch (choice.kind) {
            case SaveChoice::Kind::Failed:
                return settled(CommandOutcome::failure(transferMessages::saveDialogFailed()));
            // Cancelling is no error: the outcome is a success without a path, and no client is
            // built.
            case SaveChoice::Kind::Cancelled:
                return settled(CommandOutcome::success());
            case SaveChoice::Kind::Chosen:
                break;
            }
            std::unique_ptr<LocalAwareHttpClient> client =
                buildLocalAwareHttpClient(url, m_settings);
            if (!client)
                return settled(CommandOutcome::failure(transferMessages::clientUnavailable()));
            // The job takes over the client. As a child of this object it is found by the
            // destructor if it is still running.
            auto *job = new DownloadJob(std::move(client), url, choice.path, &m_blockingPool, this);
            return job->start();
        });
}

QFuture<CommandOutcome> Transfers::openExternalUrl(OpenExternalUrlArgs args)
{
    const std::optional<QUrl> url = parseAbsoluteUrl(args.url);
    if (!url)
        return settled(CommandOutcome::failure(transferMessages::invalidLink()));
    if (!isWebScheme(*url))
        return settled(CommandOutcome::failure(transferMessages::linkSchemeRefused()));

    // The parsed form, not the raw argument: what the browser gets is what was checked.
    const QString normalised = url->toString(QUrl::FullyEncoded);
    UrlOpener *opener = m_opener.get();
    auto outcome = async::startedPromise<CommandOutcome>();
    async::whenFinished(
        QtConcurrent::run(&m_blockingPool,
                          [opener, normalised] { return opener->open(normalised); }),
        this, [outcome](std::optional<bool> started) {
            // An empty optional means the task ended without a result, which is kept apart from an
            // opener that ran and returned false.
            if (!started)
                outcome->addResult(CommandOutcome::failure(transferMessages::linkOpenFailed()));
            else if (*started)
                outcome->addResult(CommandOutcome::success());
            else
                outcome->addResult(CommandOutcome::failure(transferMessages::browserStartFailed()));
            outcome->finish();
        });
    return outcome->future();
}

} // namespace corvane::host
