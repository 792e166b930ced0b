/*
 * Turns calls on the engine into work on an AudioWorker that lives on its own thread. Capture is
 * opened and closed by blocking calls, so the result is known on return; playback and mixer
 * changes are queued and run later in the order they were posted. Gain, output level and the
 * suppression switch skip the queue through atomics. Received packets take another way: the room
 * calls RingReceiver, which copies them into the worker's ring. The blocking calls need the audio
 * thread's event loop running and must not be made from that thread.
 */
#include "voice/audio/QtAudioEngine.h"

#include "voice/audio/AudioWorker.h"
#include "voice/room/MediaRoom.h"

namespace corvane::voice {

QtAudioEngine::QtAudioEngine(QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("audio"));
    m_thread.start(QThread::TimeCriticalPriority);
    // Created without a parent, because moveToThread() refuses an object that has one.
    m_worker = new AudioWorker;
    m_worker->moveToThread(&m_thread);
    // The receiver keeps a reference into the worker, so it may be called only while the worker
    // exists.
    m_receiver = std::make_unique<RingReceiver>(m_worker->receive.incoming());
}

QtAudioEngine::~QtAudioEngine()
{
    // Detaches the receiver from the room before the worker, whose ring it writes to, is deleted.
    stopPlayback();
    stopMicrophone();
    // Runs after the calls stopPlayback() queued, and on the worker's own thread. The event loop
    // must still turn for this, so quit() comes later.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool QtAudioEngine::startMicrophone(MediaRoom &room, const std::optional<QString> &deviceId,
                                    bool noiseSuppression)
{
    // From here the capture belongs to the call, so a later stopMicrophoneTest() returns early and
    // leaves it open.
    m_testing = false;
    m_worker->suppressionEnabled.store(noiseSuppression);
    bool opened = false;
    // The lambda takes the caller's locals by reference, which holds only because this call waits
    // until it has run.
    QMetaObject::invokeMethod(
        m_worker, [&] { opened = m_worker->openCapture(deviceId, true, &room); },
        Qt::BlockingQueuedConnection);
    if (!opened)
        return false;
    // Recorded only once capture has opened; the microphone test reads it to tell whether a call
    // is using the microphone.
    m_publishTo = &room;
    return true;
}

void QtAudioEngine::setNoiseSuppression(bool enabled)
{
    // The same packets go on; only whether their frames pass the suppressor changes, so the
    // listener hears no gap.
    m_worker->suppressionEnabled.store(enabled);
}

void QtAudioEngine::stopMicrophone()
{
    m_publishTo.clear();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->closeCapture(); }, Qt::BlockingQueuedConnection);
}

void QtAudioEngine::startPlayback(MediaRoom &room)
{
    m_playFrom = &room;
    ReceivePath *receive = &m_worker->receive;
    // Sources follow the participants (not per packet); packets go through the ring.
    const auto addSource = [this, receive](quint16 sessionId, double volume) {
        // Captures by value, since the call runs after this function may have returned. Source
        // changes go to the audio thread because the mixer is also read there.
        QMetaObject::invokeMethod(m_worker, [receive, sessionId, volume] {
            receive->mixer().addSource(sessionId);
            receive->mixer().setVolume(sessionId, volume);
        });
    };
    for (const RoomParticipant &participant : room.remoteParticipants())
        addSource(participant.sessionId, room.participantVolume(participant.userId));
    // With this engine as the context object, stopPlayback() can drop all three connections by one
    // disconnect.
    connect(&room, &MediaRoom::participantConnected, this,
            [addSource, &room](const RoomParticipant &participant) {
                addSource(participant.sessionId, room.participantVolume(participant.userId));
            });
    connect(&room, &MediaRoom::participantDisconnected, this,
            [this, receive](const RoomParticipant &participant) {
                // Takes the id alone: the participant reference may be gone when the queued call
                // runs.
                QMetaObject::invokeMethod(m_worker, [receive, id = participant.sessionId] {
                    receive->mixer().removeSource(id);
                });
            });
    connect(&room, &MediaRoom::participantVolumeChanged, this,
            [this, receive](quint16 sessionId, double volume) {
                QMetaObject::invokeMethod(m_worker, [receive, sessionId, volume] {
                    receive->mixer().setVolume(sessionId, volume);
                });
            });
    room.setAudioReceiver(m_receiver.get());
    // Posted after the calls for the participants already present, so their sources exist when the
    // device opens.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, device = m_outputDevice] { worker->openPlayback(device); });
    // stopPlayback() leaves the mixer undeafened while m_deafened keeps the chosen state, so it is
    // applied again here.
    setDeafened(m_deafened);
}

void QtAudioEngine::stopPlayback()
{
    // Null when nothing was started or the room has been destroyed; the worker is told to close
    // either way.
    if (m_playFrom) {
        m_playFrom->setAudioReceiver(nullptr);
        m_playFrom->disconnect(this);
    }
    m_playFrom.clear();
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] {
        worker->closePlayback();
        worker->receive.mixer().setDeafened(false);
    });
}

void QtAudioEngine::setDeafened(bool deafened)
{
    m_deafened = deafened;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, deafened] { worker->receive.mixer().setDeafened(deafened); });
}

void QtAudioEngine::setInputGain(double percent)
{
    // Percent becomes a factor, limited to 0 to 2: 150 gives 1.5 and 250 gives 2.0.
    m_worker->inputGain.store(static_cast<float>(std::clamp(percent, 0.0, 200.0) / 100.0));
}

void QtAudioEngine::setOutputLevel(double percent)
{
    m_worker->receive.setOutputLevel(static_cast<float>(std::clamp(percent, 0.0, 200.0) / 100.0));
}

void QtAudioEngine::setOutputDevice(const std::optional<QString> &deviceId)
{
    // Kept even when nothing plays, for the next startPlayback() to open.
    m_outputDevice = deviceId;
    if (m_playFrom)
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker, deviceId] { worker->openPlayback(deviceId); });
}

bool QtAudioEngine::startMicrophoneTest(const std::optional<QString> &deviceId)
{
    // In a call the microphone already runs: the test reads its level.
    if (m_publishTo)
        return true;
    // Set before the attempt and kept if it fails, so stopMicrophoneTest() still closes the
    // capture.
    m_testing = true;
    bool opened = false;
    QMetaObject::invokeMethod(
        m_worker, [&] { opened = m_worker->openCapture(deviceId, false, nullptr); },
        Qt::BlockingQueuedConnection);
    return opened;
}

void QtAudioEngine::stopMicrophoneTest()
{
    // A test begun during a call did not set the flag, so ending it leaves the call's microphone
    // running.
    if (!m_testing)
        return;
    m_testing = false;
    if (!m_publishTo)
        stopMicrophone();
}

float QtAudioEngine::inputLevel() const
{
    // A null send path reads as level 0.
    const SendPath *send = m_worker->send.load();
    return send ? send->level() : 0.0f;
}

bool QtAudioEngine::isSpeaking() const
{
    const SendPath *send = m_worker->send.load();
    return send && send->isSpeaking();
}

void QtAudioEngine::RingReceiver::receiveAudio(quint16 sessionId, quint16 sequence,
                                               quint32 timestamp, QByteArrayView packet)
{
    m_packet.sessionId = sessionId;
    m_packet.sequence = sequence;
    m_packet.timestamp = timestamp;
    // Limits the copy to the slot's array: of 1400 bytes the first 1275 are kept.
    m_packet.size = static_cast<int>(std::min<qsizetype>(packet.size(), maxOpusPacketBytes));
    std::copy_n(packet.data(), m_packet.size, m_packet.bytes.begin());
    // One m_packet serves all calls and the ring allows one producer, so calls must not overlap.
    // The 128 slots hold at most 127 packets; when they are full the new one is dropped.
    m_ring.push(m_packet);
}

} // namespace corvane::voice
