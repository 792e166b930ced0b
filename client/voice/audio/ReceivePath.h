#pragma once

#include "voice/audio/SpscRing.h"
#include "voice/playback/Mixer.h"

#include <atomic>

namespace corvane::voice {

// One received packet on its way from the network to the audio thread.
struct IncomingPacket
{
    quint16 sessionId = 0;
    quint16 sequence = 0;
    quint32 timestamp = 0;
    int size = 0;
    std::array<char, maxOpusPacketBytes> bytes{};
};
using IncomingRing = SpscRing<IncomingPacket, 128>;

// The room's sound on the audio thread: packets from the ring into the mixer's jitter buffers,
// mixed and scaled by the output level as the device asks for samples. The GUI thread fills the
// ring and changes the level through an atomic.
class ReceivePath
{
public:
    explicit ReceivePath(JitterSettings jitter = {});

    IncomingRing &incoming() { return m_incoming; }
    Mixer &mixer() { return m_mixer; }
    void setOutputLevel(float level) { m_level.store(level, std::memory_order_relaxed); }
    // Fills `out` with the next samples; `nowMs` is the audio clock, for the jitter estimate.
    void render(std::span<float> out, qint64 nowMs);

private:
    void takePackets(qint64 nowMs);

    IncomingRing m_incoming;
    Mixer m_mixer;
    std::atomic<float> m_level{1.0f};
    IncomingPacket m_packet;
};

} // namespace corvane::voice
