/*
 * Writes chunks to a QSaveFile on a thread pool, so the target path changes only when a commit
 * succeeds. Each append, commit or discard chains its task onto m_tail, which keeps the file work
 * in call order however many threads the pool has. The tasks share ownership of State and can
 * finish after the sink is gone. The first commit or discard sets m_closed, and later calls add no
 * work.
 */
#include "host/transfers/DownloadSink.h"

#include <QLoggingCategory>
#include <QSaveFile>

#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(lcTransferClient)

namespace corvane::host {

// Touched only by the chained worker tasks, one at a time; `failed` is also read by the caller.
struct DownloadSink::State
{
    QString targetPath;
    std::unique_ptr<QSaveFile> file;
    bool opened = false;
    std::atomic<bool> failed = false;

    void fail(const char *what)
    {
        // Only the first failure is logged. It also drops the file, so later tasks must go through
        // ensureOpen before using it.
        if (failed.exchange(true))
            return;
        qCWarning(lcTransferClient)
            << "download write failed:" << what << (file ? file->errorString() : QString());
        file.reset();
    }

    bool ensureOpen()
    {
        // Means that opening was tried, not that it worked: after a failure every later call
        // returns false without a retry.
        if (opened)
            return !failed;
        opened = true;
        file = std::make_unique<QSaveFile>(targetPath);
        if (!file->open(QIODevice::WriteOnly)) {
            fail("open");
            return false;
        }
        return true;
    }
};

DownloadSink::DownloadSink(QString targetPath, QThreadPool *pool)
    : m_state(std::make_shared<State>())
    , m_pool(pool)
    , m_tail(QtFuture::makeReadyFuture())
{
    m_state->targetPath = std::move(targetPath);
    // Opening early makes an unwritable folder stop the download before the body arrives.
    m_tail = m_tail.then(m_pool, [state = m_state] { state->ensureOpen(); });
}

DownloadSink::~DownloadSink()
{
    // Does nothing after a commit, so a commit still waiting in the pool goes ahead.
    discard();
}

bool DownloadSink::hasFailed() const
{
    // Covers only tasks that have already run; a failure in a queued write shows up in a later
    // call or in the commit.
    return m_state->failed.load();
}

void DownloadSink::append(QByteArray chunk)
{
    if (m_closed || chunk.isEmpty())
        return;
    m_tail = m_tail.then(m_pool, [state = m_state, chunk = std::move(chunk)] {
        if (!state->ensureOpen())
            return;
        // A short write is a failure too: 4000 bytes written of a 4096-byte chunk would leave a
        // hole in the file.
        if (state->file->write(chunk) != chunk.size())
            state->fail("write");
    });
}

QFuture<bool> DownloadSink::commit()
{
    if (m_closed)
        return QtFuture::makeReadyFuture(false);
    m_closed = true;
    QFuture<bool> done = m_tail.then(m_pool, [state = m_state] {
        // False after any failed open or write, so a truncated file never replaces the target.
        if (!state->ensureOpen())
            return false;
        const bool committed = state->file->commit();
        if (!committed)
            state->fail("commit");
        state->file.reset();
        return committed;
    });
    // Drops the bool but keeps the commit as the end of the chain.
    m_tail = QFuture<void>(done);
    return done;
}

void DownloadSink::discard()
{
    if (m_closed)
        return;
    m_closed = true;
    // QSaveFile removes its temporary file when destroyed without a commit.
    m_tail = m_tail.then(m_pool, [state = m_state] {
        // The file is already null if an earlier task failed.
        if (state->file)
            state->file->cancelWriting();
        state->file.reset();
    });
}

} // namespace corvane::host
