#include "voice/audio/AudioWorker.h"

#include "voice/room/MediaRoom.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <algorithm>

namespace corvane::voice {

Q_LOGGING_CATEGORY(lcAudio, "corvane.voice.audio")

namespace {

QAudioFormat formatFor(const QAudioDevice &device)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (device.isFormatSupported(format))
        return format;
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QAudioDevice pick(const QList<QAudioDevice> &devices, const QAudioDevice &fallback,
                  const std::optional<QString> &id)
{
    if (id) {
        for (const QAudioDevice &device : devices) {
            if (QString::fromUtf8(device.id()) == *id)
                return device;
        }
    }
    return fallback;
}

} // namespace

AudioWorker::AudioWorker()
{
    // Moves to the audio thread with the worker; as a member it leaves its parent before the
    // parent deletes its children.
    m_feed.setParent(this);
    m_feed.setTimerType(Qt::PreciseTimer);
    m_feed.setInterval(5);
    connect(&m_feed, &QTimer::timeout, this, &AudioWorker::feedPlayback);
    m_clock.start();
}

AudioWorker::~AudioWorker()
{
    closeCapture();
    closePlayback();
}

bool AudioWorker::openCapture(const std::optional<QString> &deviceId, bool suppression,
                              MediaRoom *room)
{
    closeCapture();
    const QAudioDevice device =
        pick(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput(), deviceId);
    if (device.isNull()) {
        qCWarning(lcAudio) << "no microphone";
        return false;
    }
    m_inputFormat = formatFor(device);
    m_source = new QAudioSource(device, m_inputFormat, this);
    // 5 ms pieces: every millisecond a sample waits here is heard as delay at the other end.
    m_source->setBufferSize(sampleRate / 200 * m_inputFormat.bytesPerFrame());
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError) {
        qCWarning(lcAudio) << "the microphone could not be opened" << m_source->error();
        closeCapture();
        return false;
    }
    m_bytes.resize(sampleRate * m_inputFormat.bytesPerFrame() / 10);
    m_samples.resize(sampleRate / 10);
    m_send = std::make_unique<SendPath>(suppression);
    m_send->setGain(inputGain.load());
    m_send->setSuppressionEnabled(suppressionEnabled.load());
    m_room = room;
    send.store(m_send.get());
    connect(m_input, &QIODevice::readyRead, this, &AudioWorker::readCapture);
    return true;
}

void AudioWorker::closeCapture()
{
    send.store(nullptr);
    m_room = nullptr;
    if (m_source) {
        m_source->stop();
        delete m_source;
        m_source = nullptr;
        m_input = nullptr;
    }
    m_send.reset();
}

void AudioWorker::readCapture()
{
    if (!m_input || !m_send)
        return;
    m_send->setGain(inputGain.load(std::memory_order_relaxed));
    m_send->setSuppressionEnabled(suppressionEnabled.load(std::memory_order_relaxed));
    const bool isFloat = m_inputFormat.sampleFormat() == QAudioFormat::Float;
    const qint64 bytesPerSample = isFloat ? 4 : 2;
    qint64 read = 0;
    while ((read = m_input->read(m_bytes.data(), static_cast<qint64>(m_bytes.size()))) > 0) {
        const qint64 count = read / bytesPerSample;
        if (isFloat) {
            std::memcpy(m_samples.data(), m_bytes.data(), count * 4);
        } else {
            const auto *in = reinterpret_cast<const qint16 *>(m_bytes.data());
            for (qint64 i = 0; i < count; ++i)
                m_samples[i] = in[i] / 32768.0f;
        }
        m_send->push(std::span<const float>(m_samples.data(), count));
    }
    // Straight to the room's network thread: the GUI thread is not on the audio's way.
    while (m_send->packets().pop(m_packet)) {
        if (m_room)
            m_room->publishAudio(QByteArrayView(m_packet.bytes.data(), m_packet.size),
                                 m_packet.voiceActivity);
    }
}

bool AudioWorker::openPlayback(const std::optional<QString> &deviceId)
{
    closePlayback();
    const QAudioDevice device =
        pick(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput(), deviceId);
    if (device.isNull()) {
        qCWarning(lcAudio) << "no output device";
        return false;
    }
    m_outputFormat = formatFor(device);
    m_sink = new QAudioSink(device, m_outputFormat, this);
    // About 20 ms of device buffer (the sound server grants 15 ms of it as queue), topped up in
    // whole milliseconds: the least queue that rides out this thread's scheduling hiccups.
    m_sink->setBufferSize(sampleRate / 50 * m_outputFormat.bytesPerFrame());
    m_output = m_sink->start();
    if (!m_output || m_sink->error() != QAudio::NoError) {
        qCWarning(lcAudio) << "the output device could not be opened" << m_sink->error();
        closePlayback();
        return false;
    }
    feedPlayback();
    m_feed.start();
    return true;
}

void AudioWorker::closePlayback()
{
    m_feed.stop();
    m_output = nullptr;
    if (m_sink) {
        // Deleting a sink just stopped crashed inside the sound server's backend (its callbacks
        // still on their way): a stopped sink is kept until the next one retires, or the worker
        // goes.
        m_sink->stop();
        delete m_retiredSink;
        m_retiredSink = m_sink;
        m_sink = nullptr;
    }
}

void AudioWorker::feedPlayback()
{
    if (!m_output)
        return;
    const bool isFloat = m_outputFormat.sampleFormat() == QAudioFormat::Float;
    const qint64 bytesPerSample = isFloat ? 4 : 2;
    qint64 free = m_sink->bytesFree();
    // Whole milliseconds at a time, as many as the device has room for.
    const auto spaceInSamples = [&] {
        constexpr qint64 stepSamples = sampleRate / 1000;
        const qint64 samples = std::min<qint64>(free / bytesPerSample, playbackChunkSamples);
        return samples - samples % stepSamples;
    };
    for (qint64 samples = spaceInSamples(); samples > 0; samples = spaceInSamples()) {
        const std::span<float> chunk(m_chunk.data(), static_cast<size_t>(samples));
        receive.render(chunk, m_clock.elapsed());
        if (isFloat) {
            std::memcpy(m_chunkBytes.data(), m_chunk.data(), samples * 4);
        } else {
            auto *out = reinterpret_cast<qint16 *>(m_chunkBytes.data());
            for (qint64 i = 0; i < samples; ++i)
                out[i] = static_cast<qint16>(m_chunk[i] * 32767.0f);
        }
        const qint64 bytes = samples * bytesPerSample;
        if (m_output->write(m_chunkBytes.data(), bytes) < bytes)
            return;
        free -= bytes;
    }
}

} // namespace corvane::voice
