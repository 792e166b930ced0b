/*
 * Carries the relay's traffic over one WebSocket. Outgoing audio is popped from the ring after a
 * wake and sent as binary messages; incoming audio is unpacked and handed straight to the
 * receiver. Text goes out as given and comes in as JSON events, except pings, which are answered
 * on the spot. setUp() must run before the other calls, since it makes the socket and the wake
 * they use.
 */
#include "voice/relay/RelayLink.h"

#include "voice/audio/ThreadWake.h"
#include "voice/room/MediaRoom.h"

#include <QJsonDocument>
#include <QWebSocket>
#include <QtEndian>

namespace corvane::voice {

RelayLink::~RelayLink()
{
    if (m_socket) {
        // Keeps the socket's last signals from reaching a half-destroyed link.
        m_socket->disconnect(this);
        // A leave or close said just before goes out first.
        m_socket->flush();
        m_socket->abort();
    }
}

void RelayLink::setUp()
{
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_framesReady = new ThreadWake(this);
    m_message.reserve(relayUpHeaderSize + maxOpusPacketBytes);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RelayLink::onText);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &RelayLink::onFrame);
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        emit closed(m_socket->closeReason().isEmpty() ? m_socket->errorString()
                                                      : m_socket->closeReason());
    });
    connect(m_framesReady, &ThreadWake::woken, this, &RelayLink::sendFrames);
}

void RelayLink::open(const QUrl &address)
{
    m_socket->open(address);
}

void RelayLink::sendText(const QString &text)
{
    // Text is dropped, not queued, while the socket isn't open.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->sendTextMessage(text);
}

void RelayLink::close(bool leave)
{
    if (leave)
        sendText(QStringLiteral(R"({"type":"leave"})"));
    m_socket->close();
}

void RelayLink::wakeForFrames()
{
    m_framesReady->wake();
}

void RelayLink::sendFrames()
{
    while (m_outgoing.pop(m_frame)) {
        // Frames are still popped while offline, so old audio doesn't go out after a later
        // connect.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            continue;
        m_message.resize(m_frame.size);
        std::copy_n(m_frame.bytes.data(), m_frame.size, m_message.data());
        m_socket->sendBinaryMessage(m_message);
    }
}

void RelayLink::onText(const QString &text)
{
    // Text that isn't a JSON object becomes an empty one and is passed on as an event without a
    // type.
    const QJsonObject event = QJsonDocument::fromJson(text.toUtf8()).object();
    if (event.value(QStringLiteral("type")).toString() != QStringLiteral("ping")) {
        emit eventReceived(event);
        return;
    }
    m_socket->sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("pong")},
                                  {QStringLiteral("id"), event.value(QStringLiteral("id"))}})
            .toJson(QJsonDocument::Compact)));
}

void RelayLink::onFrame(const QByteArray &frame)
{
    // A frame of just the header has no packet and is dropped too.
    if (!m_receiver || frame.size() <= relayDownHeaderSize ||
        static_cast<quint8>(frame[0]) != relayAudioKind)
        return;
    const auto *bytes = reinterpret_cast<const uchar *>(frame.constData());
    // Numbers are big-endian: bytes 0x01 0x2C at offset 4 read as 300. The packet is a view into
    // `frame`, so the receiver must copy what it keeps.
    m_receiver->receiveAudio(qFromBigEndian<quint16>(bytes + 2), qFromBigEndian<quint16>(bytes + 4),
                             qFromBigEndian<quint32>(bytes + 6),
                             QByteArrayView(frame).sliced(relayDownHeaderSize));
}

} // namespace corvane::voice
