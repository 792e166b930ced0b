#pragma once

#include <QObject>

#include <atomic>

class QSocketNotifier;

namespace corvane::voice {

// Wakes the event loop of the thread this object lives on from any other thread, without a
// lock or an allocation on the waking side: one byte down a pipe that a socket notifier here
// watches. Wakes coalesce: one made while another is still unanswered adds nothing.
class ThreadWake final : public QObject
{
    Q_OBJECT
public:
    explicit ThreadWake(QObject *parent = nullptr);
    ~ThreadWake() override;

    // Any thread.
    void wake();

signals:
    void woken();

private:
    void answer();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::atomic<bool> m_pending{false};
};

} // namespace corvane::voice
