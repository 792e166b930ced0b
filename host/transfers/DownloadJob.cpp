/*
 * Streams one HTTP answer into a file and reports the outcome through a future. start sends the
 * request, onReadyRead feeds successful body bytes to the sink, and onFinished picks the failure
 * or commits the sink. Every outcome goes through settle, which completes the promise and
 * schedules the job's deletion, so the job must not be used after that.
 */
#include "host/transfers/DownloadJob.h"

#include "async/Async.h"
#include "host/transfers/FileNames.h"
#include "host/transfers/TransferMessages.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace corvane::host {

DownloadJob::DownloadJob(std::unique_ptr<LocalAwareHttpClient> client, QUrl url, QString targetPath,
                         QThreadPool *writerPool, QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_url(std::move(url))
    , m_targetPath(std::move(targetPath))
    , m_writerPool(writerPool)
{}

DownloadJob::~DownloadJob()
{
    // The reply belongs to the client; stop it before the sink goes so no late bytes arrive.
    if (m_reply) {
        // Comes before abort, which emits finished and would otherwise call onFinished on a job
        // being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_sink.reset();
}

QFuture<CommandOutcome> DownloadJob::start()
{
    m_promise.start();
    QFuture<CommandOutcome> future = m_promise.future();
    m_reply = m_client->get(QNetworkRequest(m_url));
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadJob::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadJob::onFinished);
    return future;
}

bool DownloadJob::hasSuccessStatus() const
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // There is no status when no HTTP answer arrived, for example after a refused connection; that
    // counts as a failed download.
    if (!status.isValid())
        return false;
    const int code = status.toInt();
    return code >= 200 && code <= 299;
}

void DownloadJob::onReadyRead()
{
    if (m_writeFailed)
        return;
    if (!hasSuccessStatus()) {
        // An error page is not the attachment; drop it instead of buffering it.
        m_reply->readAll();
        return;
    }
    // Created with the first successful bytes, so an error answer never touches the disk.
    if (!m_sink)
        m_sink = std::make_unique<DownloadSink>(m_targetPath, m_writerPool);
    if (m_sink->hasFailed()) {
        // Set before abort, because the finished signal that follows must find it and report the
        // disk rather than the network.
        m_writeFailed = true;
        m_reply->abort();
        return;
    }
    m_sink->append(m_reply->readAll());
}

void DownloadJob::onFinished()
{
    if (m_settled)
        return;
    if (m_writeFailed) {
        // Dropping the sink without a commit discards what was written.
        m_sink.reset();
        settle(CommandOutcome::failure(transferMessages::diskWriteFailed()));
        return;
    }
    // Checked before the reply's error, since a status such as 404 also sets one and would be
    // reported as a broken body.
    if (!hasSuccessStatus()) {
        m_sink.reset();
        settle(CommandOutcome::failure(transferMessages::downloadFailed()));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        // The answer started but its body did not arrive whole: nothing may stay on disk.
        m_sink.reset();
        settle(CommandOutcome::failure(transferMessages::downloadReadFailed()));
        return;
    }
    // An empty body brings no readyRead, so the sink is made here and a zero-byte file is still
    // saved.
    if (!m_sink)
        m_sink = std::make_unique<DownloadSink>(m_targetPath, m_writerPool);
    // Picks up bytes that arrived after the last readyRead; append ignores an empty chunk.
    m_sink->append(m_reply->readAll());
    // Write errors that onReadyRead did not see surface here, because the commit yields false
    // after any earlier failure.
    async::whenFinished(m_sink->commit(), this, [this](std::optional<bool> committed) {
        if (committed.value_or(false))
            settle(CommandOutcome::success(targetPathToString(QFile::encodeName(m_targetPath))));
        else
            settle(CommandOutcome::failure(transferMessages::diskWriteFailed()));
    });
}

void DownloadJob::settle(CommandOutcome outcome)
{
    // The first outcome wins, so the promise gets exactly one result.
    if (std::exchange(m_settled, true))
        return;
    m_promise.addResult(std::move(outcome));
    m_promise.finish();
    m_reply->disconnect(this);
    m_reply = nullptr;
    // This can run inside a signal of the reply, so the job is not deleted on the spot.
    deleteLater();
}

} // namespace corvane::host
