/*
 * Reduces each frame to its RMS level and counts the quiet frames since the last loud one.
 */
#include "voice/audio/SpeakingDetector.h"

#include <cmath>

namespace corvane::voice {

bool SpeakingDetector::feed(std::span<const float, frameSamples> frame)
{
    double sum = 0;
    for (float sample : frame)
        sum += double(sample) * sample;
    m_level = static_cast<float>(std::sqrt(sum / frameSamples));
    // The count stops at 18, so long silence cannot overflow it.
    if (m_level > threshold)
        m_framesSinceSpeech = 0;
    else if (m_framesSinceSpeech < holdFrames)
        ++m_framesSinceSpeech;
    return isSpeaking();
}

} // namespace corvane::voice
