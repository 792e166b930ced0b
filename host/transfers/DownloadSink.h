#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <memory>

namespace corvane::host {

// Streams a download into a temporary file beside the target and renames it into place only
// when the whole body arrived, so a failed or cut download never leaves a partial file. Writes run
// one after another on a worker pool, never on the caller's thread.
class DownloadSink
{
public:
    DownloadSink(QString targetPath, QThreadPool *pool);
    // Without commit() the temporary file is removed.
    ~DownloadSink();

    DownloadSink(const DownloadSink &) = delete;
    DownloadSink &operator=(const DownloadSink &) = delete;

    void append(QByteArray chunk);
    // True once the disk refused the file; the caller then stops the download instead of
    // receiving bytes it cannot keep. Safe to ask from any thread.
    bool hasFailed() const;
    // Finishes the file and moves it into place; true when the file is complete on disk.
    QFuture<bool> commit();
    // Drops what was written; the target stays as it was.
    void discard();

private:
    struct State;
    std::shared_ptr<State> m_state;
    QThreadPool *m_pool;
    QFuture<void> m_tail;
    bool m_closed = false;
};

} // namespace corvane::host
