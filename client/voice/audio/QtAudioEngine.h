#pragma once

#include "voice/audio/AudioEngine.h"
#include "voice/audio/ThreadWake.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>

namespace corvane::voice {

class AudioWorker;
class MediaRoom;

// The run's sound: capture and playback with Qt Multimedia at 48 kHz on the chosen devices, on
// an audio thread of its own. The GUI thread tells it what to do by queued calls and exchanges
// packets with it through lock-free rings; a packet ready to send wakes this thread at once
// (every millisecond there counts in a call). Nothing on the audio path locks or allocates per
// frame.
class QtAudioEngine final : public QObject, public AudioEngine
{
    Q_OBJECT
public:
    explicit QtAudioEngine(QObject *parent = nullptr);
    ~QtAudioEngine() override;

    bool startMicrophone(MediaRoom &room, const std::optional<QString> &deviceId,
                         bool noiseSuppression) override;
    void setNoiseSuppression(bool enabled) override;
    void stopMicrophone() override;
    void startPlayback(MediaRoom &room) override;
    void stopPlayback() override;
    void setDeafened(bool deafened) override;

    void setInputGain(double percent) override;
    void setOutputLevel(double percent) override;
    void setOutputDevice(const std::optional<QString> &deviceId) override;

    // The microphone test of the settings: capture without a room, its level read by level().
    bool startMicrophoneTest(const std::optional<QString> &deviceId) override;
    void stopMicrophoneTest() override;
    float inputLevel() const override;
    bool isSpeaking() const;

private:
    void drain();

    QThread m_thread;
    AudioWorker *m_worker = nullptr;
    QPointer<MediaRoom> m_publishTo;
    QPointer<MediaRoom> m_playFrom;
    ThreadWake m_packetsReady;
    bool m_deafened = false;
    bool m_testing = false;
    std::optional<QString> m_outputDevice;
};

} // namespace corvane::voice
