/*
 * Sums the voices of a room into one block of samples. Packets pass through receive() into their
 * source's jitter buffer; mix() pulls them out a turn at a time through nextTurn(), decodes them
 * and adds them up. A source's `played` links the two steps: at packetSamples its decoded turn is
 * used up and the next must be pulled.
 */
#include "voice/playback/Mixer.h"

#include <algorithm>

namespace corvane::voice {

Mixer::Mixer(JitterSettings jitter)
    : m_jitter(jitter)
{}

Mixer::Source *Mixer::find(quint16 id) const
{
    for (const auto &source : m_sources) {
        if (source->id == id)
            return source.get();
    }
    return nullptr;
}

void Mixer::addSource(quint16 id)
{
    // A repeated join keeps the existing buffer, volume and mute.
    if (!find(id))
        m_sources.push_back(std::make_unique<Source>(id, m_jitter));
}

void Mixer::removeSource(quint16 id)
{
    std::erase_if(m_sources, [id](const auto &source) { return source->id == id; });
}

void Mixer::setVolume(quint16 id, double volume)
{
    if (Source *source = find(id))
        source->volume = static_cast<float>(std::clamp(volume, 0.0, 2.0));
}

void Mixer::setLocallyMuted(quint16 id, bool muted)
{
    if (Source *source = find(id))
        source->muted = muted;
}

void Mixer::setDeafened(bool deafened)
{
    m_deafened = deafened;
    if (deafened) {
        for (const auto &source : m_sources) {
            source->buffer.clear();
            // Marks the half-played turn as used up, so its rest isn't heard when the deafen ends.
            source->played = packetSamples;
        }
    }
}

void Mixer::receive(quint16 id, quint16 sequence, quint32 timestamp, QByteArrayView packet,
                    qint64 arrivalMs)
{
    if (m_deafened)
        return;
    if (Source *source = find(id))
        source->buffer.push(sequence, timestamp, packet, arrivalMs);
}

bool Mixer::nextTurn(Source &source, qint64 nowMs)
{
    const JitterBuffer::Pulled pulled = source.buffer.pull(nowMs);
    if (pulled.outcome == JitterBuffer::Outcome::Waiting)
        return false;
    source.played = 0;
    // A silenced source is still pulled, so its buffer keeps time.
    source.silent = source.muted || source.volume <= 0.0f;
    // Decided once per turn: `decoded` isn't refreshed here, so an unmute is heard from the next
    // turn on.
    if (source.silent)
        return true;
    // The pulled views point into the buffer's slots, so they are decoded before another push can
    // overwrite them.
    if (pulled.outcome == JitterBuffer::Outcome::Packet)
        source.decoder.decode(pulled.packet, source.decoded);
    else
        source.decoder.conceal(pulled.next, source.decoded);
    return true;
}

void Mixer::mix(std::span<float> out, qint64 nowMs)
{
    std::fill(out.begin(), out.end(), 0.0f);
    if (m_deafened)
        return;
    for (const auto &source : m_sources) {
        std::size_t at = 0;
        while (at < out.size()) {
            // A source with nothing yet stays out of this call and is asked again next time.
            if (source->played == packetSamples && !nextTurn(*source, nowMs))
                break;
            // With 960-sample packets, `played` at 480 and 1440 samples wanted, the first pass
            // takes 480 and the next a whole new turn of 960.
            const std::size_t count =
                std::min(out.size() - at, std::size_t(packetSamples - source->played));
            if (!source->silent) {
                const float *from = source->decoded.data() + source->played;
                for (std::size_t i = 0; i < count; ++i)
                    out[at + i] += source->volume * from[i];
            }
            source->played += static_cast<int>(count);
            at += count;
        }
    }
    // Clamped only after the whole sum: two voices at 0.8 give 1.6, cut to 1.0.
    for (float &sample : out)
        sample = std::clamp(sample, -1.0f, 1.0f);
}

const JitterBuffer *Mixer::bufferOf(quint16 id) const
{
    const Source *source = find(id);
    return source ? &source->buffer : nullptr;
}

} // namespace corvane::voice
