#pragma once

#include "voice/audio/AudioEngine.h"
#include "voice/audio/ReceivePath.h"
#include "voice/room/MediaRoom.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

namespace corvane::voice {

class AudioWorker;
class MediaRoom;

// The run's sound: capture and playback with Qt Multimedia at 48 kHz on the chosen devices, on
// an audio thread of its own. The GUI thread tells it what to do by queued calls and exchanges
// packets with the room's network thread through lock-free rings, so a busy interface delays
// no packet. Nothing on the audio path locks or allocates per frame.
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
    // Hands the room's packets to the audio thread's ring, on the room's network thread.
    class RingReceiver final : public AudioReceiver
    {
    public:
        explicit RingReceiver(IncomingRing &ring)
            : m_ring(ring)
        {}
        void receiveAudio(quint16 sessionId, quint16 sequence, quint32 timestamp,
                          QByteArrayView packet) override;

    private:
        IncomingRing &m_ring;
        IncomingPacket m_packet;
    };

    QThread m_thread;
    AudioWorker *m_worker = nullptr;
    QPointer<MediaRoom> m_publishTo;
    QPointer<MediaRoom> m_playFrom;
    std::unique_ptr<RingReceiver> m_receiver;
    bool m_deafened = false;
    bool m_testing = false;
    std::optional<QString> m_outputDevice;
};

} // namespace corvane::voice
