#include "voice/audio/ThreadWake.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace corvane::voice {

ThreadWake::ThreadWake(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    for (int end : ends) {
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ThreadWake::answer);
#endif
}

ThreadWake::~ThreadWake()
{
#ifdef Q_OS_UNIX
    delete m_notifier;
    if (m_readEnd >= 0)
        ::close(m_readEnd);
    if (m_writeEnd >= 0)
        ::close(m_writeEnd);
#endif
}

void ThreadWake::wake()
{
    if (m_pending.exchange(true, std::memory_order_acq_rel))
        return;
#ifdef Q_OS_UNIX
    if (m_writeEnd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake.
        [[maybe_unused]] const auto written = ::write(m_writeEnd, &byte, 1);
        return;
    }
#endif
    // Without a pipe the wake goes as a queued call, which allocates.
    QMetaObject::invokeMethod(this, &ThreadWake::answer, Qt::QueuedConnection);
}

void ThreadWake::answer()
{
#ifdef Q_OS_UNIX
    char bytes[16];
    while (m_readEnd >= 0 && ::read(m_readEnd, bytes, sizeof bytes) > 0) {
    }
#endif
    // Cleared after the pipe is empty and before the answer: a wake from now on writes anew,
    // and whatever a wake in between announced is already there for the answer to find.
    m_pending.store(false, std::memory_order_release);
    emit woken();
}

} // namespace corvane::voice
