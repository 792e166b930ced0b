#pragma once

#include "realtime/hub/HubTimers.h"

#include <QObject>

#include <functional>
#include <memory>

namespace corvane::realtime {

class ResumeSignals;

// Brings the hub back once the connection's own retries are used up or a start failed: one
// more start after a fixed interval, again and again for as long as one is wanted, and at once
// when the network comes back or the machine wakes, since that is when a lost connection is
// most likely to work again.
class HubRetryLoop : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int intervalMs = 30000;
        HubTimerFactory *timers = nullptr;      // required
        ResumeSignals *resumeSignals = nullptr; // none: timed tries only
        // Whether a start is wanted now: the hub should be up, is not, and nothing is starting it.
        std::function<bool()> wanted;
        std::function<void()> start;
    };

    explicit HubRetryLoop(Options options, QObject *parent = nullptr);

    // Arms the next timed try, replacing one armed before; nothing when no start is wanted.
    void scheduleNext();
    void cancel();

signals:
    // Right before a start this loop began, in the same call: a test knows at once whether a
    // timer or a resume led to a try.
    void trying();

private:
    void tryNow();

    Options m_options;
    std::unique_ptr<HubTimer> m_timer;
};

} // namespace corvane::realtime
