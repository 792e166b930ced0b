#pragma once

#include "voice/codec/AudioFormat.h"

#include <QByteArrayView>

#include <array>
#include <vector>

namespace corvane::voice {

struct JitterSettings
{
    int minDepth = 1;  // packets held before playing starts, at the least
    int maxDepth = 8;  // and at the most, however bad the jitter
    int capacity = 16; // packets held at all; anything further ahead pushes the oldest out
    // Missing packets with nothing buffered behind them before the buffer waits again (the
    // sender went quiet) instead of concealing on.
    int rebufferAfterLosses = 5;
    // How long the first packet waits before playing starts, at the least (twice the measured
    // jitter is added): the margin that keeps the next packets in time for their turns.
    int startCushionMs = 6;
    // Pulls after which a buffer that never ran below its depth gives a packet back.
    int trimWindow = 10;
};

// One remote participant's packets between the network and the decoder: put back in order,
// held for a depth that follows the measured arrival jitter, bounded in memory and in delay.
// A packet missing with nothing behind it is taken as late, not lost: its turn is concealed and
// it plays when it comes, so the delay grows by a packet; a window of turns (200 ms) in which
// the buffer never ran below its depth gives that packet back. Every slot is allocated up front, so
// a packet never allocates.
class JitterBuffer
{
public:
    enum class Outcome
    {
        Packet,  // play `packet`
        Lost,    // conceal; `next` is the packet after the lost one when it is already here
        Waiting, // nothing to play yet (filling, or the sender is silent)
    };
    struct Pulled
    {
        Outcome outcome = Outcome::Waiting;
        QByteArrayView packet;
        QByteArrayView next;
    };
    struct Counters
    {
        quint64 late = 0;     // arrived after their turn
        quint64 overflow = 0; // pushed out by packets too far ahead
        quint64 lost = 0;     // concealed (lost, or waited for)
        quint64 trimmed = 0;  // dropped to bring the delay back to the target
    };

    explicit JitterBuffer(JitterSettings settings = {});

    void push(quint16 sequence, quint32 timestamp, QByteArrayView packet, qint64 arrivalMs);
    // Called once per 20 ms of playback; `nowMs` is on the clock of the arrivals.
    Pulled pull(qint64 nowMs);
    void clear();

    int depth() const { return m_count; }
    int targetDepth() const;
    double jitterMs() const { return m_jitterMs; }
    const Counters &counters() const { return m_counters; }

private:
    struct Slot
    {
        bool filled = false;
        quint16 sequence = 0;
        int size = 0;
        qint64 arrivalMs = 0;
        std::array<char, maxOpusPacketBytes> bytes{};
    };
    Slot &slotOf(quint16 sequence) { return m_slots[sequence % m_slots.size()]; }
    bool holds(quint16 sequence) const;
    bool readyToStart(qint64 nowMs) const;
    void trimAfterSteadyWindow();
    void discard(quint16 sequence, quint64 &counter);
    void trackJitter(quint32 timestamp, qint64 arrivalMs);

    JitterSettings m_settings;
    std::vector<Slot> m_slots;
    int m_count = 0;
    bool m_playing = false;
    quint16 m_next = 0;    // the sequence number whose turn is next
    quint16 m_highest = 0; // the newest sequence number held
    int m_emptyLosses = 0;
    int m_windowPulls = 0;
    int m_windowLowest = 0; // the fewest packets left behind a pull within the window
    bool m_haveTransit = false;
    double m_lastTransitMs = 0;
    double m_jitterMs = 0;
    Counters m_counters;
};

} // namespace corvane::voice
