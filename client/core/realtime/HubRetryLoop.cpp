/*
 * Keeps one timer and asks the wanted callback both before arming it and before starting, since
 * the answer may change in between. A try does not arm the next one: the owner calls scheduleNext
 * once that start has ended.
 */
#include "realtime/HubRetryLoop.h"

#include "realtime/ResumeSignals.h"

namespace corvane::realtime {

HubRetryLoop::HubRetryLoop(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_timer(m_options.timers->createTimer())
{
    if (m_options.resumeSignals)
        connect(m_options.resumeSignals, &ResumeSignals::resumed, this, &HubRetryLoop::tryNow);
}

void HubRetryLoop::scheduleNext()
{
    if (!m_options.wanted()) {
        m_timer->stop();
        return;
    }
    m_timer->start(m_options.intervalMs, [this] { tryNow(); });
}

void HubRetryLoop::cancel()
{
    m_timer->stop();
}

void HubRetryLoop::tryNow()
{
    m_timer->stop();
    if (!m_options.wanted())
        return;
    emit trying();
    m_options.start();
}

} // namespace corvane::realtime
