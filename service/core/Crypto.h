#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::service::crypto {

// Must run once before any other call (libsodium's own initialisation).
bool initialise();

enum class HashStrength
{
    Interactive,
    Fast
};
// Argon2id in libsodium's self-describing string form. `Fast` exists for test runs only.
QString hashPassword(const QString &password, HashStrength strength);
bool verifyPassword(const QString &password, const QString &hash);

QByteArray randomBytes(int count);
// Random text safe in URLs and paths (base64url without padding).
QString randomToken(int byteCount = 32);
// Hex SHA-256, how one-use secrets (refresh tokens, hand-off codes) are kept at rest.
QString sha256Hex(const QString &secret);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
bool constantTimeEqual(const QByteArray &a, const QByteArray &b);

} // namespace corvane::service::crypto
