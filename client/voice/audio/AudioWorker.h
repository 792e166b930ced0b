#pragma once

#include "voice/audio/ReceivePath.h"
#include "voice/audio/SendPath.h"

#include <QAudioFormat>
#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QAudioSink;
class QAudioSource;

namespace corvane::voice {

// What the output device pulls: the receive path's samples in the device's format. Its
// buffers grow to the largest request once and are reused.
class MixDevice final : public QIODevice
{
public:
    MixDevice(ReceivePath &path, QElapsedTimer &clock);
    void setFormat(const QAudioFormat &format) { m_format = format; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

private:
    ReceivePath &m_path;
    QElapsedTimer &m_clock;
    QAudioFormat m_format;
    std::vector<float> m_samples;
};

// Lives on the audio thread: the capture and output devices and the two paths between them and
// the network. Called only by queued calls from the engine.
class AudioWorker final : public QObject
{
public:
    AudioWorker();
    ~AudioWorker() override;

    bool openCapture(const std::optional<QString> &deviceId, bool suppression, bool publish);
    void closeCapture();
    bool openPlayback(const std::optional<QString> &deviceId);
    void closePlayback();

    // Read by the GUI thread while capture is open; set before and cleared after.
    std::atomic<SendPath *> send{nullptr};
    ReceivePath receive;
    std::atomic<float> inputGain{1.0f};
    std::atomic<bool> suppressionEnabled{true};

private:
    void readCapture();

    QElapsedTimer m_clock;
    std::unique_ptr<SendPath> m_send;
    QAudioSource *m_source = nullptr;
    QIODevice *m_input = nullptr;
    QAudioFormat m_inputFormat;
    std::vector<char> m_bytes;
    std::vector<float> m_samples;
    QAudioSink *m_sink = nullptr;
    MixDevice m_mix;
};

} // namespace corvane::voice
