#pragma once

#include "voice/audio/SpscRing.h"
#include "voice/codec/AudioFormat.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <span>

namespace corvane::voice {

// A 10 ms frame on its way to the suppressor and back.
struct DenoiseFrame
{
    quint32 id = 0;
    std::array<float, frameSamples> samples{};
};

using DenoiseRing = SpscRing<DenoiseFrame, 16>;

// The audio thread's side of noise suppression. Captured samples are cut into 480-sample
// frames; each goes out to the suppressor's thread (at most six at once, the rest pass raw)
// while its raw copy is kept. Frames are played in order, one frame behind the input: a
// denoised frame when it is back, the raw copy once two newer frames have been captured, so the
// suppressor can never add more than that delay. A frame that comes back after its turn is
// dropped. Everything is preallocated; nothing here allocates, locks or waits.
class FrameScheduler
{
public:
    static constexpr int targetDelayFrames = 2;
    static constexpr int maxPendingFrames = 6;

    // `wake` tells the suppressor's thread that a frame is waiting; it must not block.
    FrameScheduler(DenoiseRing &toSuppressor, DenoiseRing &fromSuppressor,
                   std::function<void()> wake = {});

    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Takes `in` and writes as many samples to `out`.
    void process(std::span<const float> in, std::span<float> out);

    int pending() const { return m_pending; }
    struct Counters
    {
        quint64 denoised = 0; // frames played denoised
        quint64 raw = 0;      // frames played raw
        quint64 late = 0;     // denoised frames back after their turn
    };
    const Counters &counters() const { return m_counters; }

private:
    struct Slot
    {
        bool filled = false;
        bool denoised = false;
        quint32 id = 0;
        std::array<float, frameSamples> samples{};
    };
    static constexpr std::size_t slotCount = 32;
    Slot &readySlot(quint32 id) { return m_ready[id % slotCount]; }
    Slot &fallbackSlot(quint32 id) { return m_fallback[id % slotCount]; }
    void takeAnswers();
    void queueFrame();
    void loadNextOutputFrame();

    DenoiseRing &m_toSuppressor;
    DenoiseRing &m_fromSuppressor;
    std::function<void()> m_wake;
    bool m_enabled = true;
    std::array<float, frameSamples> m_input{};
    int m_inputIndex = 0;
    std::array<float, frameSamples> m_output{};
    int m_outputIndex = frameSamples;
    bool m_hasOutput = false;
    quint32 m_nextFrameId = 0;
    quint32 m_nextOutputFrameId = 0;
    int m_pending = 0;
    std::array<Slot, slotCount> m_ready{};
    std::array<Slot, slotCount> m_fallback{};
    DenoiseFrame m_message;
    Counters m_counters;
};

} // namespace corvane::voice
