#pragma once

#include <functional>
#include <memory>

namespace corvane::realtime {

// A one-shot timer. The hub connection asks a factory for its timers so tests can drive time
// by hand instead of waiting for keep-alives, time-outs and reconnect delays.
class HubTimer
{
public:
    virtual ~HubTimer() = default;
    // Schedules `callback` after `milliseconds`, replacing anything scheduled before.
    virtual void start(int milliseconds, std::function<void()> callback) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class HubTimerFactory
{
public:
    virtual ~HubTimerFactory() = default;
    virtual std::unique_ptr<HubTimer> createTimer() = 0;
};

// Timers on the Qt event loop of the calling thread.
class QtHubTimerFactory final : public HubTimerFactory
{
public:
    std::unique_ptr<HubTimer> createTimer() override;
};

} // namespace corvane::realtime
