#pragma once

#include "voice/codec/AudioFormat.h"

#include <QByteArrayView>

#include <span>

struct OpusDecoder;

namespace corvane::voice {

// One Opus decoder per remote participant.
class VoiceDecoder
{
public:
    VoiceDecoder();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder &) = delete;
    VoiceDecoder &operator=(const VoiceDecoder &) = delete;

    bool isValid() const { return m_decoder != nullptr; }
    // Decodes one packet into 20 ms of samples; false (and silence) when the packet is bad.
    bool decode(QByteArrayView packet, std::span<float, packetSamples> out);
    // Fills the place of a lost packet: from the error correction data of the packet after it
    // when that one is at hand, else by concealment.
    void conceal(QByteArrayView nextPacket, std::span<float, packetSamples> out);

private:
    ::OpusDecoder *m_decoder = nullptr;
};

} // namespace corvane::voice
