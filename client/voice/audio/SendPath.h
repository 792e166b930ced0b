#pragma once

#include "voice/audio/FrameScheduler.h"
#include "voice/audio/SpeakingDetector.h"
#include "voice/audio/SpscRing.h"
#include "voice/codec/OpusEncoder.h"

#include <atomic>
#include <memory>
#include <optional>

namespace corvane::voice {

class SuppressorThread;

// One encoded 20 ms packet on its way from the audio thread to the network.
struct OutgoingPacket
{
    int size = 0;
    bool voiceActivity = false;
    std::array<char, maxOpusPacketBytes> bytes{};
};
using PacketRing = SpscRing<OutgoingPacket, 32>;

// The microphone's way to the network, on the audio thread: input gain, noise suppression
// behind the frame scheduler (the captured frames as they are when it is off or could not start),
// speaking detection, and Opus packets of 20 ms into a ring the GUI thread empties. Settings come
// in through atomics.
class SendPath
{
public:
    // `suppression`: whether a suppressor may run at all; without one the frames pass raw.
    explicit SendPath(bool suppression);
    ~SendPath();

    // Samples at 48 kHz mono, any count.
    void push(std::span<const float> samples);
    PacketRing &packets() { return m_packets; }

    void setGain(float gain) { m_gain.store(gain, std::memory_order_relaxed); }
    void setSuppressionEnabled(bool enabled)
    {
        m_suppressionWanted.store(enabled, std::memory_order_relaxed);
    }
    bool hasSuppressor() const { return m_suppressor != nullptr; }
    bool isSpeaking() const { return m_speaking.load(std::memory_order_relaxed); }
    float level() const { return m_level.load(std::memory_order_relaxed); }
    quint64 droppedPackets() const { return m_dropped; }

private:
    void processFrame();

    DenoiseRing m_toSuppressor;
    DenoiseRing m_fromSuppressor;
    std::unique_ptr<SuppressorThread> m_suppressor;
    FrameScheduler m_scheduler;
    SpeakingDetector m_detector;
    VoiceEncoder m_encoder;
    std::atomic<float> m_gain{1.0f};
    std::atomic<bool> m_suppressionWanted{true};
    std::atomic<bool> m_speaking{false};
    std::atomic<float> m_level{0.0f};
    std::array<float, frameSamples> m_frame{};
    int m_frameFill = 0;
    std::array<float, frameSamples> m_scheduled{};
    std::array<float, frameSamples> m_processed{};
    std::optional<bool> m_wasSuppressing; // none before the first frame
    std::array<float, packetSamples> m_packetPcm{};
    int m_packetFill = 0;
    bool m_packetVoice = false;
    OutgoingPacket m_packet;
    PacketRing m_packets;
    quint64 m_dropped = 0;
};

} // namespace corvane::voice
