#pragma once

#include "realtime/hub/HubTimers.h"

#include <QList>

#include <functional>
#include <memory>

namespace corvane::realtime::testing {

// Timers that fire only when a test advances the clock, so keep-alives, time-outs and
// reconnect delays run without waiting.
class ManualHubTimers final : public HubTimerFactory
{
public:
    std::unique_ptr<HubTimer> createTimer() override;
    // Moves the clock forward, firing due timers in order of their deadlines.
    void advance(qint64 milliseconds);
    qint64 now() const { return m_now; }
    // Whether a timer is armed to fire exactly that long from now; tests wait for it before
    // advancing, because a delay is often armed in a continuation after a reply.
    bool isArmedFor(qint64 milliseconds) const;
    // Timers armed now, whatever their delay: none means nothing is due to happen by itself.
    qsizetype armedCount() const;

private:
    struct Entry
    {
        qint64 deadline = 0;
        quint64 serial = 0;
        bool active = false;
        std::function<void()> callback;
    };
    class Timer;

    qint64 m_now = 0;
    quint64 m_serial = 0;
    QList<std::shared_ptr<Entry>> m_entries;
};

} // namespace corvane::realtime::testing
