// The running instance reads whatever any local process writes to its socket.

#include "host/links/HandOffMessage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace corvane::host;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)decodeHandOff(bytes);
    (void)decodeHandOff(bytes.trimmed());

    // What a later launch sends arrives as it was sent: links split from the input at NULs
    // (valid text, as command-line arguments are).
    QStringList links;
    for (const QByteArray &piece : bytes.split('\0'))
        links.append(QString::fromUtf8(piece));
    const QByteArray line = encodeHandOff(links);
    if (!line.endsWith('\n') || line.count('\n') != 1)
        std::abort(); // one line per hand-off: the reader stops at the first line break
    const auto decoded = decodeHandOff(line.trimmed());
    if (!decoded || *decoded != links)
        std::abort();
    return 0;
}
