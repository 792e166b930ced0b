/*
 * Wraps a mono Opus decoder so that decode() and conceal() fill the whole output each time, with
 * silence on failure. The decoder carries state from packet to packet, so calls must follow the
 * order of the stream.
 */
#include "voice/codec/OpusDecoder.h"

#include <algorithm>
#include <opus.h>

namespace corvane::voice {

VoiceDecoder::VoiceDecoder()
{
    int error = OPUS_OK;
    m_decoder = opus_decoder_create(sampleRate, 1, &error);
    if (error != OPUS_OK)
        m_decoder = nullptr;
}

VoiceDecoder::~VoiceDecoder()
{
    if (m_decoder)
        opus_decoder_destroy(m_decoder);
}

bool VoiceDecoder::decode(QByteArrayView packet, std::span<float, packetSamples> out)
{
    // Without a decoder, -1 leads into the same failure branch as an Opus error.
    const int decoded =
        m_decoder ? opus_decode_float(m_decoder, reinterpret_cast<const uchar *>(packet.data()),
                                      static_cast<opus_int32>(packet.size()), out.data(),
                                      packetSamples, 0)
                  : -1;
    // Just 960 samples will do: a valid 10 ms packet gives 480 and is refused too.
    if (decoded != packetSamples) {
        std::fill(out.begin(), out.end(), 0.0f);
        return false;
    }
    return true;
}

void VoiceDecoder::conceal(QByteArrayView nextPacket, std::span<float, packetSamples> out)
{
    if (!m_decoder) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    // The next packet may carry a coarse copy of the lost one, which the last argument 1 asks for.
    // That packet must still go through decode() for its own sound. A null pointer with length 0
    // makes Opus extrapolate instead.
    const bool fec = !nextPacket.isEmpty();
    const int decoded = opus_decode_float(
        m_decoder, fec ? reinterpret_cast<const uchar *>(nextPacket.data()) : nullptr,
        fec ? static_cast<opus_int32>(nextPacket.size()) : 0, out.data(), packetSamples,
        fec ? 1 : 0);
    if (decoded != packetSamples)
        std::fill(out.begin(), out.end(), 0.0f);
}

} // namespace corvane::voice
