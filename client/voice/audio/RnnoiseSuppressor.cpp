/*
 * Owns one RNNoise state from create() to destruction; create() answers null instead of an object
 * without a state.
 */
#include "voice/audio/RnnoiseSuppressor.h"

#include <algorithm>
#include <rnnoise.h>

namespace corvane::voice {

std::unique_ptr<RnnoiseSuppressor> RnnoiseSuppressor::create()
{
    // processFrame() hands over buffers of 480 samples, and the library reads and writes one whole
    // frame of its own size.
    if (rnnoise_get_frame_size() != frameSamples)
        return nullptr;
    DenoiseState *state = rnnoise_create(nullptr);
    if (!state)
        return nullptr;
    return std::unique_ptr<RnnoiseSuppressor>(new RnnoiseSuppressor(state));
}

RnnoiseSuppressor::RnnoiseSuppressor(DenoiseState *state)
    : m_state(state)
{}

RnnoiseSuppressor::~RnnoiseSuppressor()
{
    rnnoise_destroy(m_state);
}

void RnnoiseSuppressor::processFrame(std::span<float, frameSamples> samples)
{
    // The voice-activity probability it answers is not used.
    rnnoise_process_frame(m_state, m_output.data(), samples.data());
    // The result replaces the input, as the in-place contract asks.
    std::copy(m_output.begin(), m_output.end(), samples.begin());
}

} // namespace corvane::voice
