#include "voice/audio/SendPath.h"

#include "voice/audio/SuppressorThread.h"

#include <algorithm>

namespace corvane::voice {

SendPath::SendPath(bool suppression)
    : m_scheduler(m_toSuppressor, m_fromSuppressor, [this] {
        if (m_suppressor)
            m_suppressor->wake();
    })
{
    if (suppression) {
        if (auto suppressor = makeSuppressor())
            m_suppressor = std::make_unique<SuppressorThread>(m_toSuppressor, m_fromSuppressor,
                                                              std::move(suppressor));
    }
}

SendPath::~SendPath() = default;

void SendPath::push(std::span<const float> samples)
{
    for (float sample : samples) {
        m_frame[m_frameFill++] = sample;
        if (m_frameFill == frameSamples) {
            processFrame();
            m_frameFill = 0;
        }
    }
}

void SendPath::processFrame()
{
    const float gain = m_gain.load(std::memory_order_relaxed);
    for (float &sample : m_frame)
        sample = std::clamp(sample * gain, -1.0f, 1.0f);
    const bool suppressing = m_suppressor && m_suppressionWanted.load(std::memory_order_relaxed);
    // The scheduler runs either way, so a switch finds it warm. Without suppression the
    // captured frame goes out as it is, without the scheduler's one-frame lag.
    m_scheduler.setEnabled(suppressing);
    m_scheduler.process(m_frame, m_scheduled);
    const std::array<float, frameSamples> &now = suppressing ? m_scheduled : m_frame;
    if (m_wasSuppressing.value_or(suppressing) == suppressing) {
        m_processed = now;
    } else {
        // A switch fades from one source to the other over the frame: the two differ by a
        // frame of lag, and a cut would click.
        const std::array<float, frameSamples> &before = suppressing ? m_frame : m_scheduled;
        for (int i = 0; i < frameSamples; ++i) {
            const float toNow = (i + 1) / static_cast<float>(frameSamples);
            m_processed[i] = before[i] * (1.0f - toNow) + now[i] * toNow;
        }
    }
    m_wasSuppressing = suppressing;
    const bool speaking = m_detector.feed(m_processed);
    m_speaking.store(speaking, std::memory_order_relaxed);
    m_level.store(m_detector.level(), std::memory_order_relaxed);
    std::copy(m_processed.begin(), m_processed.end(), m_packetPcm.begin() + m_packetFill);
    m_packetFill += frameSamples;
    m_packetVoice = m_packetVoice || speaking;
    if (m_packetFill < packetSamples)
        return;
    m_packet.size = m_encoder.encode(m_packetPcm, m_packet.bytes);
    m_packet.voiceActivity = m_packetVoice;
    if (m_packet.size > 0 && !m_packets.push(m_packet))
        ++m_dropped;
    m_packetFill = 0;
    m_packetVoice = false;
}

} // namespace corvane::voice
