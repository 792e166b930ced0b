#include "DownloadSink.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>

Q_DECLARE_LOGGING_CATEGORY(lcTransferClient)

namespace corvane::host {

// Touched only by the chained worker tasks, one at a time, except for the failure callback
// which is handed back to the context's thread.
struct DownloadSink::State
{
    QString targetPath;
    std::unique_ptr<QSaveFile> file;
    bool opened = false;
    bool failed = false;
    QPointer<QObject> context;
    std::function<void()> onWriteFailed;

    void fail(const char *what)
    {
        if (failed)
            return;
        failed = true;
        qCWarning(lcTransferClient)
            << "download write failed:" << what << (file ? file->errorString() : QString());
        file.reset();
        if (context && onWriteFailed)
            QMetaObject::invokeMethod(context, onWriteFailed, Qt::QueuedConnection);
    }

    bool ensureOpen()
    {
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

DownloadSink::DownloadSink(QString targetPath, QThreadPool *pool, QObject *context,
                           std::function<void()> onWriteFailed)
    : m_state(std::make_shared<State>())
    , m_pool(pool)
    , m_tail(QtFuture::makeReadyFuture())
{
    m_state->targetPath = std::move(targetPath);
    m_state->context = context;
    m_state->onWriteFailed = std::move(onWriteFailed);
    // Opening early makes an unwritable folder stop the download before the body arrives.
    m_tail = m_tail.then(m_pool, [state = m_state] { state->ensureOpen(); });
}

DownloadSink::~DownloadSink()
{
    discard();
}

void DownloadSink::append(QByteArray chunk)
{
    if (m_closed || chunk.isEmpty())
        return;
    m_tail = m_tail.then(m_pool, [state = m_state, chunk = std::move(chunk)] {
        if (!state->ensureOpen())
            return;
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
        if (!state->ensureOpen())
            return false;
        const bool committed = state->file->commit();
        if (!committed)
            state->fail("commit");
        state->file.reset();
        return committed;
    });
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
        if (state->file)
            state->file->cancelWriting();
        state->file.reset();
    });
}

} // namespace corvane::host
