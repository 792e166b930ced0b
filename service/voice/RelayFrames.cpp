/*
 * Parses frames coming from a participant and rebuilds them with the sender's id for the others,
 * leaving the audio bytes untouched.
 */
#include "service/voice/RelayFrames.h"

#include <QtEndian>

namespace corvane::service::voice {

std::optional<UpFrame> readUpFrame(QByteArrayView message)
{
    // Sizes from 9 to 1283 bytes pass, so the payload is never empty. The size test also has to
    // precede the read of message[0].
    if (message.size() <= frame::upHeaderSize ||
        message.size() > frame::upHeaderSize + frame::maxPayloadSize ||
        static_cast<quint8>(message[0]) != frame::audioKind)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(message.data());
    UpFrame result;
    result.voiceActivity = (bytes[1] & frame::voiceActivityFlag) != 0;
    result.sequence = qFromBigEndian<quint16>(bytes + 2);
    result.timestamp = qFromBigEndian<quint32>(bytes + 4);
    // A view into the message, not a copy: the message must outlive the frame.
    result.payload = message.sliced(frame::upHeaderSize);
    return result;
}

QByteArray downFrame(const UpFrame &frame, quint16 sender)
{
    QByteArray result(frame::downHeaderSize + frame.payload.size(), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<uchar *>(result.data());
    bytes[0] = frame::audioKind;
    // Only the voice flag is carried over; other flag bits are dropped.
    bytes[1] = frame.voiceActivity ? frame::voiceActivityFlag : 0;
    qToBigEndian<quint16>(sender, bytes + 2);
    qToBigEndian<quint16>(frame.sequence, bytes + 4);
    qToBigEndian<quint32>(frame.timestamp, bytes + 6);
    std::copy(frame.payload.begin(), frame.payload.end(), result.begin() + frame::downHeaderSize);
    return result;
}

} // namespace corvane::service::voice
