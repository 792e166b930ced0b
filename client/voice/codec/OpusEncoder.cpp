/*
 * Turns fixed-size packets of float samples into Opus bytes with one libopus encoder, created and
 * tuned in the constructor and freed with the object. If creation fails, encode() returns -1 on
 * each call.
 */
#include "voice/codec/OpusEncoder.h"

#include <opus.h>

namespace corvane::voice {

VoiceEncoder::VoiceEncoder(int bitrate)
{
    int error = OPUS_OK;
    m_encoder = opus_encoder_create(sampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK) {
        m_encoder = nullptr;
        return;
    }
    opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(bitrate));
    opus_encoder_ctl(m_encoder, OPUS_SET_INBAND_FEC(1));
    // The encoder weighs its in-band correction by the loss it expects; at 0 percent it would add
    // none.
    opus_encoder_ctl(m_encoder, OPUS_SET_PACKET_LOSS_PERC(5));
    opus_encoder_ctl(m_encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
}

VoiceEncoder::~VoiceEncoder()
{
    if (m_encoder)
        opus_encoder_destroy(m_encoder);
}

int VoiceEncoder::encode(std::span<const float, packetSamples> pcm, std::span<char> out)
{
    if (!m_encoder)
        return -1;
    const int size = opus_encode_float(m_encoder, pcm.data(), packetSamples,
                                       reinterpret_cast<unsigned char *>(out.data()),
                                       static_cast<opus_int32>(out.size()));
    return size < 0 ? -1 : size;
}

} // namespace corvane::voice
