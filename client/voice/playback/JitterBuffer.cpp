#include "voice/playback/JitterBuffer.h"

#include <algorithm>
#include <cmath>

namespace corvane::voice {

namespace {

int ahead(quint16 sequence, quint16 from)
{
    return static_cast<qint16>(static_cast<quint16>(sequence - from));
}

// A buffer holding more than this above its target trims one packet per pull.
constexpr int trimMargin = 2;
constexpr double maxJitterChangeMs = 1000;

} // namespace

JitterBuffer::JitterBuffer(JitterSettings settings)
    : m_settings(settings)
    , m_slots(static_cast<size_t>(std::max(2, settings.capacity)))
{}

int JitterBuffer::targetDepth() const
{
    // Two mean deviations of the arrival time cover nearly every late packet; within a packet
    // the start's cushion covers them.
    const int depth = 1 + static_cast<int>(std::floor(2.0 * m_jitterMs / packetMs));
    return std::clamp(depth, m_settings.minDepth, m_settings.maxDepth);
}

bool JitterBuffer::holds(quint16 sequence) const
{
    const Slot &slot = m_slots[sequence % m_slots.size()];
    return slot.filled && slot.sequence == sequence;
}

void JitterBuffer::discard(quint16 sequence, quint64 &counter)
{
    Slot &slot = slotOf(sequence);
    if (slot.filled && slot.sequence == sequence) {
        slot.filled = false;
        --m_count;
        ++counter;
    }
}

void JitterBuffer::trackJitter(quint32 timestamp, qint64 arrivalMs)
{
    const double transit = static_cast<double>(arrivalMs) - timestamp / (sampleRate / 1000.0);
    // A jump of seconds is a sender that started over, not the network's jitter.
    const double change = std::abs(transit - m_lastTransitMs);
    if (m_haveTransit && change < maxJitterChangeMs)
        m_jitterMs += (change - m_jitterMs) / 16.0;
    m_lastTransitMs = transit;
    m_haveTransit = true;
}

void JitterBuffer::push(quint16 sequence, quint32 timestamp, QByteArrayView packet,
                        qint64 arrivalMs)
{
    if (packet.isEmpty() || packet.size() > maxOpusPacketBytes)
        return;
    trackJitter(timestamp, arrivalMs);
    const int capacity = static_cast<int>(m_slots.size());
    if (m_count == 0 && !m_playing) {
        m_next = sequence;
        m_highest = sequence;
    } else if (ahead(sequence, m_next) < 0) {
        // Behind the next turn: late while playing; while filling, an earlier start if it
        // keeps the newest packet within the buffer.
        if (m_playing || ahead(m_highest, sequence) >= capacity) {
            ++m_counters.late;
            return;
        }
        m_next = sequence;
    } else if (ahead(sequence, m_next) >= capacity) {
        // Too far ahead: the oldest turns give way, played or not.
        const int skip = ahead(sequence, m_next) - capacity + 1;
        if (skip >= capacity) {
            // A sender that started over: fill again from its new packet.
            for (Slot &slot : m_slots) {
                if (slot.filled) {
                    slot.filled = false;
                    ++m_counters.overflow;
                }
            }
            m_count = 0;
            m_next = sequence;
            m_highest = sequence;
            m_playing = false;
        } else {
            for (int i = 0; i < skip; ++i, ++m_next)
                discard(m_next, m_counters.overflow);
        }
    }
    if (ahead(sequence, m_highest) > 0 || m_count == 0)
        m_highest = sequence;
    Slot &slot = slotOf(sequence);
    if (slot.filled && slot.sequence == sequence)
        return; // a duplicate
    if (!slot.filled)
        ++m_count;
    slot.filled = true;
    slot.sequence = sequence;
    slot.size = static_cast<int>(packet.size());
    slot.arrivalMs = arrivalMs;
    std::copy(packet.begin(), packet.end(), slot.bytes.begin());
}

bool JitterBuffer::readyToStart(qint64 nowMs) const
{
    if (m_count == 0 || ahead(m_highest, m_next) + 1 < targetDepth())
        return false;
    // The oldest packet held (the first to play, or the first after a gap).
    qint64 oldestMs = nowMs;
    for (const Slot &slot : m_slots) {
        if (slot.filled)
            oldestMs = std::min(oldestMs, slot.arrivalMs);
    }
    const double cushionMs = m_settings.startCushionMs + 2.0 * m_jitterMs;
    return nowMs - oldestMs >= std::min(cushionMs, double(m_settings.maxDepth * packetMs));
}

void JitterBuffer::trimAfterSteadyWindow()
{
    m_windowLowest = m_windowPulls == 0 ? m_count : std::min(m_windowLowest, m_count);
    if (++m_windowPulls < m_settings.trimWindow)
        return;
    // A whole window with a packet to spare at every turn: the delay is a packet longer than
    // the jitter needs.
    if (m_windowLowest >= targetDepth() && m_count > 0) {
        discard(m_next, m_counters.trimmed);
        ++m_next;
    }
    m_windowPulls = 0;
}

JitterBuffer::Pulled JitterBuffer::pull(qint64 nowMs)
{
    if (!m_playing) {
        if (!readyToStart(nowMs))
            return {};
        m_playing = true;
        m_emptyLosses = 0;
        m_windowPulls = 0;
    }
    if (m_count > targetDepth() + trimMargin) {
        discard(m_next, m_counters.trimmed);
        ++m_next;
    }
    Slot &slot = slotOf(m_next);
    if (slot.filled && slot.sequence == m_next) {
        slot.filled = false;
        --m_count;
        ++m_next;
        m_emptyLosses = 0;
        trimAfterSteadyWindow();
        return {Outcome::Packet, QByteArrayView(slot.bytes.data(), slot.size), {}};
    }
    if (m_count == 0) {
        // Nothing newer is here: the packet is late rather than lost, and its turn waits for
        // it. A sender quiet for longer has stopped, and playing starts over when it returns.
        if (++m_emptyLosses > m_settings.rebufferAfterLosses) {
            m_playing = false;
            return {};
        }
        ++m_counters.lost;
        m_windowPulls = 0;
        return {Outcome::Lost, {}, {}};
    }
    ++m_counters.lost;
    const quint16 after = static_cast<quint16>(m_next + 1);
    ++m_next;
    if (holds(after)) {
        const Slot &next = slotOf(after);
        return {Outcome::Lost, {}, QByteArrayView(next.bytes.data(), next.size)};
    }
    return {Outcome::Lost, {}, {}};
}

void JitterBuffer::clear()
{
    for (Slot &slot : m_slots)
        slot.filled = false;
    m_count = 0;
    m_playing = false;
    m_emptyLosses = 0;
    m_windowPulls = 0;
}

} // namespace corvane::voice
