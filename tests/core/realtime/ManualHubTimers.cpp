/*
 * Runs timers on a clock that moves only in advance(). Each timer shares an entry with the
 * factory: start and stop write to it, and advance picks the due ones from the list and calls
 * them. Timers keep a plain pointer to the factory, which has to outlive their use.
 */
#include "tests/core/realtime/ManualHubTimers.h"

#include <algorithm>

namespace corvane::realtime::testing {

class ManualHubTimers::Timer final : public HubTimer
{
public:
    Timer(ManualHubTimers *owner, std::shared_ptr<Entry> entry)
        : m_owner(owner)
        , m_entry(std::move(entry))
    {}
    // The factory's list keeps the entry, so it must be disarmed here or it would fire after the
    // timer is gone.
    ~Timer() override { m_entry->active = false; }

    void start(int milliseconds, std::function<void()> callback) override
    {
        m_entry->deadline = m_owner->m_now + milliseconds;
        // Breaks ties between equal deadlines: the timer started first fires first, and a restart
        // moves it to the back.
        m_entry->serial = ++m_owner->m_serial;
        m_entry->callback = std::move(callback);
        m_entry->active = true;
    }
    void stop() override
    {
        m_entry->active = false;
        m_entry->callback = nullptr;
    }
    bool isActive() const override { return m_entry->active; }

private:
    ManualHubTimers *m_owner;
    std::shared_ptr<Entry> m_entry;
};

std::unique_ptr<HubTimer> ManualHubTimers::createTimer()
{
    auto entry = std::make_shared<Entry>();
    m_entries.append(entry);
    return std::make_unique<Timer>(this, entry);
}

bool ManualHubTimers::isArmedFor(qint64 milliseconds) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const auto &entry) {
        return entry->active && entry->deadline == m_now + milliseconds;
    });
}

qsizetype ManualHubTimers::armedCount() const
{
    return std::count_if(m_entries.cbegin(), m_entries.cend(),
                         [](const auto &entry) { return entry->active; });
}

void ManualHubTimers::advance(qint64 milliseconds)
{
    const qint64 target = m_now + milliseconds;
    // Searches afresh after each callback, since that may start or stop timers. A 10 ms timer that
    // restarts itself fires at 10 and 20 during advance(25) and stays armed for 30.
    for (;;) {
        std::shared_ptr<Entry> next;
        for (const auto &entry : m_entries) {
            if (!entry->active || entry->deadline > target)
                continue;
            if (!next || entry->deadline < next->deadline ||
                (entry->deadline == next->deadline && entry->serial < next->serial))
                next = entry;
        }
        if (!next)
            break;
        m_now = std::max(m_now, next->deadline);
        // Disarmed and emptied before the call, so a callback can restart its own timer without
        // that being undone afterwards.
        next->active = false;
        auto callback = std::exchange(next->callback, nullptr);
        if (callback)
            callback();
    }
    m_now = target;
}

} // namespace corvane::realtime::testing
