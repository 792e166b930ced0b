#pragma once

#include "voice/audio/Suppressor.h"

#include <array>

namespace webrtc {
class AudioProcessing;
}

namespace corvane::voice {

// WebRTC's audio processing with its noise suppressor alone (no gain control, no echo
// cancellation, no high-pass filter), at its strongest level.
class WebRtcSuppressor final : public Suppressor
{
public:
    static std::unique_ptr<WebRtcSuppressor> create();
    ~WebRtcSuppressor() override;

    Kind kind() const override { return Kind::WebRtc; }
    void processFrame(std::span<float, frameSamples> samples) override;

private:
    explicit WebRtcSuppressor(webrtc::AudioProcessing *processing);
    webrtc::AudioProcessing *m_processing;
    std::array<float, frameSamples> m_scaled{};
};

} // namespace corvane::voice
