/*
 * Runs each frame through a WebRTC processing object that create() has set up and this class owns.
 * Samples are scaled down for the library and back up afterwards.
 */
#include "voice/audio/WebRtcSuppressor.h"

#include <algorithm>
#include <webrtc/modules/audio_processing/include/audio_processing.h>

namespace corvane::voice {

std::unique_ptr<WebRtcSuppressor> WebRtcSuppressor::create()
{
    webrtc::AudioProcessing *processing = webrtc::AudioProcessing::Create();
    if (!processing)
        return nullptr;
    // Both steps must succeed; until the wrapper exists nothing else owns the object, so a failure
    // deletes it here.
    if (processing->noise_suppression()->Enable(true) != webrtc::AudioProcessing::kNoError ||
        processing->noise_suppression()->set_level(webrtc::NoiseSuppression::kVeryHigh) !=
            webrtc::AudioProcessing::kNoError) {
        delete processing;
        return nullptr;
    }
    // The other stages are switched off explicitly, so that they do not alter the voice.
    processing->high_pass_filter()->Enable(false);
    processing->gain_control()->Enable(false);
    processing->echo_cancellation()->Enable(false);
    processing->voice_detection()->Enable(false);
    return std::unique_ptr<WebRtcSuppressor>(new WebRtcSuppressor(processing));
}

WebRtcSuppressor::WebRtcSuppressor(webrtc::AudioProcessing *processing)
    : m_processing(processing)
{}

WebRtcSuppressor::~WebRtcSuppressor()
{
    delete m_processing;
}

void WebRtcSuppressor::processFrame(std::span<float, frameSamples> samples)
{
    // The frame comes in the 16-bit range; WebRTC's float interface takes -1..1.
    for (int i = 0; i < frameSamples; ++i)
        m_scaled[i] = samples[i] / 32768.0f;
    // The library takes one pointer per channel. Mono needs one, and source and destination share
    // the buffer to work in place.
    const float *source[] = {m_scaled.data()};
    float *destination[] = {m_scaled.data()};
    // WebRTC works in 10 ms chunks, which at 48000 Hz is the 480 samples of a frame.
    const webrtc::StreamConfig config(sampleRate, 1);
    if (m_processing->ProcessStream(source, config, config, destination) !=
        webrtc::AudioProcessing::kNoError)
        return; // the frame stays as it was
    // Written back only on success; 0.25 returns as 8192.
    for (int i = 0; i < frameSamples; ++i)
        samples[i] = std::clamp(m_scaled[i], -1.0f, 1.0f) * 32768.0f;
}

} // namespace corvane::voice
