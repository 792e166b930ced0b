#include "voice/codec/OpusEncoder.h"
#include "voice/relay/RelayRoom.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace corvane::voice;

namespace {

// A relay for one participant, on a thread of its own: it welcomes the connection and sends
// every audio frame back as if participant 7 had said it.
class ReflectingRelay final : public QObject
{
public:
    quint16 listen()
    {
        m_server = new QWebSocketServer(QStringLiteral("reflecting relay"),
                                        QWebSocketServer::NonSecureMode, this);
        connect(m_server, &QWebSocketServer::newConnection, this, &ReflectingRelay::accept);
        return m_server->listen(QHostAddress::LocalHost) ? m_server->serverPort() : 0;
    }

private:
    void accept()
    {
        while (QWebSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            socket->sendTextMessage(
                QStringLiteral(R"({"type":"welcome","self":{"sid":1,"userId":"ada","muted":true,)"
                               R"("canSpeak":true},"participants":[]})"));
            // Up: kind, flags, sequence, timestamp, packet. Down: the sender after the flags.
            connect(
                socket, &QWebSocket::binaryMessageReceived, socket, [socket](const QByteArray &up) {
                    socket->sendBinaryMessage(up.left(2) + QByteArray("\x00\x07", 2) + up.mid(2));
                });
        }
    }

    QWebSocketServer *m_server = nullptr;
};

// Counts what arrives, on whichever thread it arrives, and remembers the order.
struct Listener final : AudioReceiver
{
    void receiveAudio(quint16 sessionId, quint16 sequence, quint32 timestamp,
                      QByteArrayView packet) override
    {
        {
            std::lock_guard lock(mutex);
            inOrder = inOrder && sessionId == 7 && sequence == count &&
                      timestamp == count * quint32(packetSamples) && !packet.isEmpty();
            ++count;
        }
        arrived.notify_all();
    }
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
    bool inOrder = true;
};

} // namespace

class TestRelayRoom : public QObject
{
    Q_OBJECT

private slots:
    // Neither way of the audio passes the interface thread: with it blocked, processing no
    // event, packets published from another thread reach the relay and come back to the room's
    // receiver, in order and as sent.
    void audioFlowsWhileTheInterfaceThreadIsBusy()
    {
        QThread relayThread;
        relayThread.start();
        auto *relay = new ReflectingRelay;
        relay->moveToThread(&relayThread);
        quint16 port = 0;
        QMetaObject::invokeMethod(
            relay, [&] { port = relay->listen(); }, Qt::BlockingQueuedConnection);
        QVERIFY(port != 0);

        {
            RelayRoom room;
            QSignalSpy connected(&room, &MediaRoom::connected);
            room.connectToRoom(QUrl(QStringLiteral("ws://127.0.0.1:%1/media/channel/1").arg(port)),
                               QStringLiteral("token"));
            QVERIFY(connected.wait());
            room.setMicrophoneEnabled(true);
            Listener listener;
            room.setAudioReceiver(&listener);

            constexpr int packets = 10;
            std::thread talker([&room] {
                VoiceEncoder encoder;
                std::array<float, packetSamples> pcm{};
                std::array<char, maxOpusPacketBytes> packet{};
                for (int i = 0; i < packets; ++i)
                    room.publishAudio(QByteArrayView(packet.data(), encoder.encode(pcm, packet)),
                                      false);
            });
            bool heard = false;
            {
                std::unique_lock lock(listener.mutex);
                heard = listener.arrived.wait_for(lock, std::chrono::seconds(10),
                                                  [&] { return listener.count >= packets; });
            }
            talker.join();
            room.setAudioReceiver(nullptr);
            QVERIFY2(heard, qPrintable(QString::number(listener.count)));
            QVERIFY(listener.inOrder);
        }

        QMetaObject::invokeMethod(
            relay, [relay] { delete relay; }, Qt::BlockingQueuedConnection);
        relayThread.quit();
        relayThread.wait();
    }
};

QTEST_GUILESS_MAIN(TestRelayRoom)
#include "tst_relay_room.moc"
