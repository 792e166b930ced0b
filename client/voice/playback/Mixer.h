#pragma once

#include "voice/codec/AudioFormat.h"
#include "voice/codec/OpusDecoder.h"
#include "voice/playback/JitterBuffer.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace corvane::voice {

// The receive side of a room: one jitter buffer and decoder per remote participant (a source,
// keyed by the room's session id), mixed with each participant's volume (0 to 2.0) and local
// mute. Each source keeps its own 20 ms turn: it starts playing at whatever sample its buffer
// is ready, not at the next boundary of someone else's packet. Deafened, every source is detached:
// its buffer is emptied and new packets are dropped until the deafen ends. Sources are made when a
// participant joins, never per packet.
class Mixer
{
public:
    explicit Mixer(JitterSettings jitter = {});

    void addSource(quint16 id);
    void removeSource(quint16 id);
    bool hasSource(quint16 id) const { return find(id) != nullptr; }
    void setVolume(quint16 id, double volume);
    void setLocallyMuted(quint16 id, bool muted);
    void setDeafened(bool deafened);
    bool isDeafened() const { return m_deafened; }

    void receive(quint16 id, quint16 sequence, quint32 timestamp, QByteArrayView packet,
                 qint64 arrivalMs);
    // Fills `out` (any length) with the next samples; `nowMs` is on the arrivals' clock.
    void mix(std::span<float> out, qint64 nowMs);

    const JitterBuffer *bufferOf(quint16 id) const;

private:
    struct Source
    {
        explicit Source(quint16 id, JitterSettings jitter)
            : id(id)
            , buffer(jitter)
        {}
        quint16 id;
        float volume = 1.0f;
        bool muted = false;
        JitterBuffer buffer;
        VoiceDecoder decoder;
        std::array<float, packetSamples> decoded{};
        int played = packetSamples; // samples of `decoded` already mixed
        bool silent = false;        // `decoded` holds a turn that is not heard
    };
    // Decodes the source's next turn; false while its buffer has nothing to play yet.
    bool nextTurn(Source &source, qint64 nowMs);
    Source *find(quint16 id) const;

    JitterSettings m_jitter;
    std::vector<std::unique_ptr<Source>> m_sources;
    bool m_deafened = false;
};

} // namespace corvane::voice
