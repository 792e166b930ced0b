/*
 * Implements the one-shot hub timer on top of QTimer. start() stores a callback and arms the
 * timer, and the timeout handler empties that slot before calling, so one start() leads to at most
 * one call.
 */
#include "realtime/hub/HubTimers.h"

#include <QTimer>

namespace corvane::realtime {
namespace {

class QtHubTimer final : public HubTimer
{
public:
    QtHubTimer()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The callback may restart or destroy this timer; move it out first.
            auto callback = std::move(m_callback);
            m_callback = nullptr;
            if (callback)
                callback();
        });
    }

    void start(int milliseconds, std::function<void()> callback) override
    {
        m_callback = std::move(callback);
        m_timer.start(milliseconds);
    }

    void stop() override
    {
        m_timer.stop();
        // Clearing the callback also releases whatever it captured, instead of holding it until
        // the next start().
        m_callback = nullptr;
    }

    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace

std::unique_ptr<HubTimer> QtHubTimerFactory::createTimer()
{
    return std::make_unique<QtHubTimer>();
}

} // namespace corvane::realtime
