#pragma once

#include "voice/audio/SpscRing.h"
#include "voice/codec/AudioFormat.h"

#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <array>

class QWebSocket;

namespace corvane::voice {

class AudioReceiver;
class ThreadWake;

// Frame layouts of the relay (docs/voice-relay.md).
inline constexpr quint8 relayAudioKind = 0x01;
inline constexpr quint8 relayVoiceActivityFlag = 0x01;
inline constexpr qsizetype relayUpHeaderSize = 8;
inline constexpr qsizetype relayDownHeaderSize = 10;

// One audio frame on its way to the relay, header and Opus packet, as it is sent.
struct RelayFrame
{
    int size = 0;
    std::array<char, relayUpHeaderSize + maxOpusPacketBytes> bytes{};
};
using RelayFrameRing = SpscRing<RelayFrame, 32>;

// The relay's WebSocket on a network thread of its own. Audio frames leave from a ring the
// audio thread fills and arrive at the room's audio receiver here, so no packet waits for the
// GUI thread; the room's events and requests pass between this thread and the GUI thread as
// JSON text. The relay's pings are answered here too, so the round trip it measures is the
// network's. Made on the GUI thread, moved to the network thread, then set up there.
class RelayLink final : public QObject
{
    Q_OBJECT
public:
    RelayLink() = default;
    ~RelayLink() override;

    // Network thread.
    void setUp();
    void open(const QUrl &address);
    void sendText(const QString &text);
    // Says "leave" first when `leave` and the socket is open.
    void close(bool leave);
    void setReceiver(AudioReceiver *receiver) { m_receiver = receiver; }

    // The producing thread (the audio engine's): a frame goes into the ring, then a wake.
    RelayFrameRing &outgoing() { return m_outgoing; }
    void wakeForFrames();

signals:
    void eventReceived(const QJsonObject &event);
    // The socket closed or never opened: the relay's close reason, else the socket's error.
    void closed(const QString &reason);

private:
    void onText(const QString &text);
    void onFrame(const QByteArray &frame);
    void sendFrames();

    QWebSocket *m_socket = nullptr;
    ThreadWake *m_framesReady = nullptr;
    AudioReceiver *m_receiver = nullptr;
    RelayFrameRing m_outgoing;
    RelayFrame m_frame;
    QByteArray m_message;
};

} // namespace corvane::voice
