#pragma once

#include "voice/codec/AudioFormat.h"

#include <QByteArrayView>

#include <span>

struct OpusEncoder;

namespace corvane::voice {

// One Opus encoder for a microphone: 48 kHz mono voice, in-band error correction on, so a
// receiver can rebuild a lost packet from the next one.
class VoiceEncoder
{
public:
    explicit VoiceEncoder(int bitrate = 32000);
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder &) = delete;
    VoiceEncoder &operator=(const VoiceEncoder &) = delete;

    bool isValid() const { return m_encoder != nullptr; }
    // Encodes one 20 ms packet into `out` (at least maxOpusPacketBytes); the packet's size, or
    // -1 on failure.
    int encode(std::span<const float, packetSamples> pcm, std::span<char> out);

private:
    ::OpusEncoder *m_encoder = nullptr;
};

} // namespace corvane::voice
