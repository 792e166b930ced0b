#pragma once

#include "voice/audio/ReceivePath.h"
#include "voice/audio/SendPath.h"

#include <QAudioFormat>
#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QAudioSink;
class QAudioSource;

namespace corvane::voice {

class MediaRoom;

// What the output device is given at a time: 10 ms.
inline constexpr int playbackChunkSamples = sampleRate / 100;

// Lives on the audio thread: the capture and output devices and the two paths between them and
// the network. Called only by queued calls from the engine.
class AudioWorker final : public QObject
{
public:
    AudioWorker();
    ~AudioWorker() override;

    // Packets go to `room` (none: the microphone test, which only reads the level).
    bool openCapture(const std::optional<QString> &deviceId, bool suppression, MediaRoom *room);
    void closeCapture();
    bool openPlayback(const std::optional<QString> &deviceId);
    void closePlayback();

    // Read by the GUI thread (the level) while capture is open; set before and cleared after.
    std::atomic<SendPath *> send{nullptr};
    ReceivePath receive;
    std::atomic<float> inputGain{1.0f};
    std::atomic<bool> suppressionEnabled{true};

private:
    void readCapture();
    void feedPlayback();

    QElapsedTimer m_clock;
    MediaRoom *m_room = nullptr;
    OutgoingPacket m_packet;
    std::unique_ptr<SendPath> m_send;
    QAudioSource *m_source = nullptr;
    QIODevice *m_input = nullptr;
    QAudioFormat m_inputFormat;
    std::vector<char> m_bytes;
    std::vector<float> m_samples;
    QAudioSink *m_sink = nullptr;
    QAudioSink *m_retiredSink = nullptr;
    QIODevice *m_output = nullptr;
    QAudioFormat m_outputFormat;
    // The device is fed rather than left to pull: a pulling sink of the sound server's backend
    // asked once and then never again.
    QTimer m_feed;
    std::array<float, playbackChunkSamples> m_chunk{};
    std::array<char, playbackChunkSamples * sizeof(float)> m_chunkBytes{};
};

} // namespace corvane::voice
