#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace corvane::service::voice {

// The relay's binary audio frames (docs/voice-relay.md). A participant sends
//   kind(1) flags(1) sequence(2) timestamp(4) opus...
// and receives the same with the sender's session id after the flags:
//   kind(1) flags(1) sender(2) sequence(2) timestamp(4) opus...
// Integers are big-endian; the timestamp counts 48 kHz samples.
namespace frame {
constexpr quint8 audioKind = 0x01;
constexpr quint8 voiceActivityFlag = 0x01;
constexpr qsizetype upHeaderSize = 8;
constexpr qsizetype downHeaderSize = 10;
// The largest Opus packet of one frame.
constexpr qsizetype maxPayloadSize = 1275;
} // namespace frame

struct UpFrame
{
    bool voiceActivity = false;
    quint16 sequence = 0;
    quint32 timestamp = 0;
    QByteArrayView payload;
};

// Empty when the message is not an audio frame of a permitted size.
std::optional<UpFrame> readUpFrame(QByteArrayView message);
// The frame as forwarded to the others, stamped with the sender.
QByteArray downFrame(const UpFrame &frame, quint16 sender);

} // namespace corvane::service::voice
