#pragma once

#include "voice/codec/AudioFormat.h"

#include <span>

namespace corvane::voice {

// Voice activity of the local microphone: a 10 ms frame louder than 0.018 RMS counts as speech,
// and the user is speaking until 180 ms pass without one.
class SpeakingDetector
{
public:
    static constexpr float threshold = 0.018f;
    static constexpr int holdFrames = 18;

    bool feed(std::span<const float, frameSamples> frame);
    bool isSpeaking() const { return m_framesSinceSpeech < holdFrames; }
    // The last frame's RMS level, 0 to 1, for the level meter.
    float level() const { return m_level; }

private:
    int m_framesSinceSpeech = holdFrames;
    float m_level = 0;
};

} // namespace corvane::voice
