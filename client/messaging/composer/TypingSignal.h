#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvane::messaging {

// The "is typing" signal of one composer: an edit that leaves text sends it, unless one went
// out less than the interval ago or the hub is not connected (an edit made offline is not
// remembered for later).
class TypingSignal
{
public:
    static constexpr qint64 kIntervalMs = 2000;

    struct Options
    {
        std::function<qint64()> nowMs;   // a monotonic clock
        std::function<bool()> connected; // the hub connection is up
        std::function<void()> send;      // StartTyping for the composer's channel
    };

    explicit TypingSignal(Options options)
        : m_o(std::move(options))
    {}

    void edited(const QString &text);
    // Another channel: its first edit signals at once.
    void reset() { m_lastSentMs.reset(); }

private:
    Options m_o;
    std::optional<qint64> m_lastSentMs;
};

} // namespace corvane::messaging
