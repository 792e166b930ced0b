#include "voice/audio/ReceivePath.h"
#include "voice/audio/SendPath.h"
#include "voice/audio/Suppressor.h"
#include "voice/audio/SuppressorThread.h"
#include "voice/codec/OpusEncoder.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

using namespace corvane::voice;

namespace {

// Speech-like input: a tone with a slow swell, and some noise under it.
std::array<float, frameSamples> frameAt(qint64 index, QRandomGenerator &random)
{
    std::array<float, frameSamples> frame;
    for (int i = 0; i < frameSamples; ++i) {
        const double t = double(index * frameSamples + i) / sampleRate;
        frame[i] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 180 * t) *
                                          (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t)) +
                                      0.02 * (random.generateDouble() * 2 - 1));
    }
    return frame;
}

// One 10 ms frame through the suppressor, as its thread runs it.
void suppressorPerFrame(benchmark::State &state)
{
    auto suppressor = makeSuppressor();
    QRandomGenerator random(1);
    qint64 index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = frameAt(index++, random);
        state.ResumeTiming();
        SuppressorThread::denoise(*suppressor, frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(suppressorPerFrame)->Unit(benchmark::kMicrosecond);

// 10 ms of capture through gain, the scheduler, speaking detection and (every other frame) the
// Opus encoder; suppression off, as its thread's share is measured above.
void sendPathPerFrame(benchmark::State &state)
{
    SendPath path(false);
    QRandomGenerator random(2);
    std::vector<std::array<float, frameSamples>> frames;
    for (int i = 0; i < 200; ++i)
        frames.push_back(frameAt(i, random));
    OutgoingPacket packet;
    std::size_t index = 0;
    for (auto _ : state) {
        path.push(frames[index++ % frames.size()]);
        while (path.packets().pop(packet))
            benchmark::DoNotOptimize(packet);
    }
}
BENCHMARK(sendPathPerFrame)->Unit(benchmark::kMicrosecond);

// 10 ms of output with ten people talking at once: their packets into the jitter buffers,
// decoding and mixing (half a 20 ms packet per iteration).
void receivePathTenSpeakersPerFrame(benchmark::State &state)
{
    constexpr int speakers = 10;
    ReceivePath path;
    QRandomGenerator random(3);
    std::vector<std::vector<QByteArray>> packets(speakers);
    for (int s = 0; s < speakers; ++s) {
        VoiceEncoder encoder;
        path.mixer().addSource(quint16(s + 1));
        for (int p = 0; p < 100; ++p) {
            std::array<float, packetSamples> pcm;
            const auto a = frameAt(2 * p, random);
            const auto b = frameAt(2 * p + 1, random);
            std::copy(a.begin(), a.end(), pcm.begin());
            std::copy(b.begin(), b.end(), pcm.begin() + frameSamples);
            std::array<char, maxOpusPacketBytes> out;
            packets[s].push_back(QByteArray(out.data(), encoder.encode(pcm, out)));
        }
    }
    std::array<float, frameSamples> out;
    qint64 frame = 0;
    quint16 sequence = 0;
    for (auto _ : state) {
        if (frame % 2 == 0) {
            for (int s = 0; s < speakers; ++s) {
                const QByteArray &bytes = packets[s][sequence % 100];
                IncomingPacket packet;
                packet.sessionId = quint16(s + 1);
                packet.sequence = sequence;
                packet.timestamp = sequence * 960u;
                packet.size = int(bytes.size());
                std::copy(bytes.begin(), bytes.end(), packet.bytes.begin());
                path.incoming().push(packet);
            }
            ++sequence;
        }
        path.render(out, frame * 10);
        benchmark::DoNotOptimize(out);
        ++frame;
    }
}
BENCHMARK(receivePathTenSpeakersPerFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
