#pragma once

namespace corvane::voice {

// Voice runs at 48 kHz mono. The network carries 20 ms packets; the suppressor and the audio
// thread work in 10 ms frames.
constexpr int sampleRate = 48000;
constexpr int packetSamples = 960;
constexpr int frameSamples = 480;
constexpr int packetMs = 20;
constexpr int maxOpusPacketBytes = 1275;

} // namespace corvane::voice
