#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace corvane::voice {

// A single-producer single-consumer ring of fixed slots: how the audio thread and another
// thread hand each other frames without a lock and without allocating. Items are copied in
// and out; a full ring refuses the item.
template<typename T, std::size_t Capacity>
class SpscRing
{
    static_assert(Capacity >= 2);

public:
    bool push(const T &item)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) % Capacity;
        if (next == m_head.load(std::memory_order_acquire))
            return false;
        m_slots[tail] = item;
        m_tail.store(next, std::memory_order_release);
        return true;
    }
    bool pop(T &item)
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return false;
        item = m_slots[head];
        m_head.store((head + 1) % Capacity, std::memory_order_release);
        return true;
    }
    bool isEmpty() const
    {
        return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
    }

private:
    std::array<T, Capacity> m_slots{};
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};

} // namespace corvane::voice
