// The access-token expiry reader gets whatever the credential store or the service handed
// over. Every input must give an answer (a number or none) without crashing.

#include "session/TokenExpiry.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // The input as a whole token.
    (void)corvane::readTokenExpiry(QString::fromUtf8(bytes));

    // The input as the decoded payload of a well-formed token, to reach the JSON reading.
    const QByteArray payload =
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const auto exp =
        corvane::readTokenExpiry(QString::fromLatin1("eyJhbGciOiJIUzI1NiJ9." + payload + ".c2ln"));
    if (exp && std::isnan(*exp))
        std::abort(); // JSON has no NaN: a NaN means the number was misread
    return 0;
}
