/*
 * Issues and checks signed JWTs that name a user, and keeps the signing key in a file. `issue`
 * signs the encoded header and payload with HMAC-SHA256; `verify` recomputes that signature before
 * it reads any claim, then returns the subject. Both take the time from the injected clock. No
 * token is stored, so validity rests on the key and the expiry alone, and a changed key voids
 * every token issued before.
 */
#include "service/core/AccessTokens.h"

#include "service/core/Crypto.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::service {

namespace {
constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr int keySize = 32;
} // namespace

AccessTokens::AccessTokens(QByteArray key, int lifetimeSeconds, Clock clock)
    : m_key(std::move(key))
    , m_lifetimeSeconds(lifetimeSeconds)
    , m_clock(std::move(clock))
{}

QString AccessTokens::issue(const QString &userId) const
{
    const qint64 now = m_clock().toSecsSinceEpoch();
    const QByteArray header =
        QJsonDocument(QJsonObject{{QStringLiteral("alg"), QStringLiteral("HS256")},
                                  {QStringLiteral("typ"), QStringLiteral("JWT")}})
            .toJson(QJsonDocument::Compact);
    // The random `jti` keeps two tokens for the same user apart even when they are issued within
    // one second.
    const QByteArray payload =
        QJsonDocument(QJsonObject{{QStringLiteral("sub"), userId},
                                  {QStringLiteral("iat"), now},
                                  {QStringLiteral("exp"), now + m_lifetimeSeconds},
                                  {QStringLiteral("jti"), crypto::randomToken(9)}})
            .toJson(QJsonDocument::Compact);
    const QByteArray signingInput = header.toBase64(base64Url) + '.' + payload.toBase64(base64Url);
    return QString::fromLatin1(signingInput + '.' +
                               crypto::hmacSha256(m_key, signingInput).toBase64(base64Url));
}

// Each failure gives an empty result without a reason, so callers cannot tell an expired token
// from a forged one.
std::optional<QString> AccessTokens::verify(const QByteArray &token) const
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    // The signature covers the encoded text as received, so nothing has to be rebuilt from parsed
    // JSON.
    const QByteArray expected = crypto::hmacSha256(m_key, parts[0] + '.' + parts[1]);
    // Without the abort option the decoder would skip illegal characters, and altered spellings of
    // a signature would still match.
    const auto signature = QByteArray::fromBase64Encoding(
        parts[2], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || !crypto::constantTimeEqual(*signature, expected))
        return std::nullopt;
    const auto headerBytes =
        QByteArray::fromBase64Encoding(parts[0], QByteArray::Base64UrlEncoding);
    // Bytes that are not a JSON object give an empty object here, which then fails the `alg` test.
    const QJsonObject header = QJsonDocument::fromJson(*headerBytes).object();
    if (header.value(QStringLiteral("alg")).toString() != QStringLiteral("HS256"))
        return std::nullopt;
    const auto payloadBytes =
        QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding);
    const QJsonObject payload = QJsonDocument::fromJson(*payloadBytes).object();
    const QJsonValue exp = payload.value(QStringLiteral("exp"));
    // A missing or non-numeric `exp` is refused. The expiry second itself is already too late:
    // issued at 1000 with a lifetime of 900, a token passes at 1899 and fails at 1900.
    if (!exp.isDouble() || exp.toDouble() <= static_cast<double>(m_clock().toSecsSinceEpoch()))
        return std::nullopt;
    const QString subject = payload.value(QStringLiteral("sub")).toString();
    if (subject.isEmpty())
        return std::nullopt;
    return subject;
}

// Returns an empty array on failure and writes the reason to `error`, which must not be null.
QByteArray AccessTokens::loadOrCreateKey(const QString &path, QString *error)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *error =
                QStringLiteral("cannot read the signing key %1: %2").arg(path, file.errorString());
            return {};
        }
        const QByteArray key = file.readAll();
        // A key of the wrong length is reported, not replaced, because a new key would void the
        // tokens already issued.
        if (key.size() != keySize) {
            *error = QStringLiteral("the signing key %1 is damaged").arg(path);
            return {};
        }
        return key;
    }
    const QByteArray key = crypto::randomBytes(keySize);
    // NewOnly makes opening fail if another process has created the file since the check above, so
    // its key is not overwritten. Permissions are narrowed before the key is written, so the bytes
    // never sit in a file with wider access.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(key) != key.size()) {
        *error =
            QStringLiteral("cannot write the signing key %1: %2").arg(path, file.errorString());
        return {};
    }
    return key;
}

} // namespace corvane::service
