/*
 * Empties the ring into the mixer before each mix, so a packet counts from the first render after
 * its arrival.
 */
#include "voice/audio/ReceivePath.h"

#include <algorithm>

namespace corvane::voice {

ReceivePath::ReceivePath(JitterSettings jitter)
    : m_mixer(jitter)
{}

void ReceivePath::takePackets(qint64 nowMs)
{
    while (m_incoming.pop(m_packet))
        m_mixer.receive(m_packet.sessionId, m_packet.sequence, m_packet.timestamp,
                        QByteArrayView(m_packet.bytes.data(), m_packet.size), nowMs);
}

void ReceivePath::render(std::span<float> out, qint64 nowMs)
{
    takePackets(nowMs);
    m_mixer.mix(out, nowMs);
    const float level = m_level.load(std::memory_order_relaxed);
    // At level 2.0 a mixed sample of 0.7 becomes 1.4 and is clipped to 1.0.
    for (float &sample : out)
        sample = std::clamp(sample * level, -1.0f, 1.0f);
}

} // namespace corvane::voice
