// The client's hub reading: WebSocket text frames in arbitrary pieces, split into records and
// each record read as a hub message and as a handshake answer. A server (or whoever sits in
// the middle) chooses every byte.

#include "realtime/hub/HubProtocol.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace corvane::realtime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the frame size, so records straddle frames in every way.
    const qsizetype frame = 1 + data[0] % 64;
    const QByteArray input(reinterpret_cast<const char *>(data + 1),
                           static_cast<qsizetype>(size - 1));

    RecordFramer framer;
    QByteArray rebuilt;
    for (qsizetype at = 0; at < input.size(); at += frame) {
        for (const QByteArray &record : framer.feed(input.mid(at, frame))) {
            if (record.contains(recordSeparator))
                std::abort(); // a record never holds its own separator
            rebuilt += record + recordSeparator;
            HubParseError error;
            const auto message = hubProtocol::parseMessage(record, &error);
            if (message && message->type == HubMessage::Type::Completion &&
                message->invocationId.isNull())
                std::abort(); // a completion always names its invocation
            (void)hubProtocol::parseHandshakeResponse(record);
        }
    }
    // What the client sends reads back as sent, whatever the text: a method name or argument
    // can never end its record early.
    const QString text = QString::fromUtf8(input);
    const QByteArray sent = hubProtocol::encodeInvocation(text, text, QJsonArray{text, 1});
    if (sent.count(recordSeparator) != 1 || !sent.endsWith(recordSeparator))
        std::abort();
    const auto echoed = hubProtocol::parseMessage(sent.chopped(1), nullptr);
    if (!echoed || echoed->type != HubMessage::Type::Invocation || echoed->target != text ||
        echoed->invocationId != text || echoed->arguments != QJsonArray{text, 1})
        std::abort();

    // Nothing is lost or invented: the records and the unfinished tail are the input.
    if (rebuilt.size() + framer.pendingSize() != input.size() || !input.startsWith(rebuilt))
        std::abort();
    return 0;
}
