// "corvane" links come from any web page or any other program on the machine.

#include "shell/root/DeepLink.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {
void checkCode(const std::optional<QString> &code)
{
    // A code is handed to the service as it is: never blank, never with outer blanks.
    if (code && (code->isEmpty() || *code != code->trimmed()))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const corvane::shell::LaunchCodes codes = corvane::shell::parseDeepLink(text);
    checkCode(codes.handoffCode);
    checkCode(codes.inviteCode);
    // The same link behind a known scheme and host reaches the query and path handling.
    for (const QString &prefix :
         {QStringLiteral("corvane://auth?"), QStringLiteral("corvane://invite/")}) {
        const corvane::shell::LaunchCodes more = corvane::shell::parseDeepLink(prefix + text);
        checkCode(more.handoffCode);
        checkCode(more.inviteCode);
    }

    // A code a web page puts into a link, percent-encoded, comes back as it was: blanks around
    // it are dropped and an invite loses its leading slashes, nothing else changes.
    const QString code = text.trimmed();
    if (!code.isEmpty() && !code.startsWith(u'/')) {
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(code));
        const auto auth =
            corvane::shell::parseDeepLink(QStringLiteral("corvane://auth?code=") + encoded +
                                          QStringLiteral("&invite=") + encoded);
        if (auth.handoffCode != code || auth.inviteCode != code)
            std::abort();
        if (corvane::shell::parseDeepLink(QStringLiteral("corvane://invite/") + encoded)
                .inviteCode != code)
            std::abort();
    }
    return 0;
}
