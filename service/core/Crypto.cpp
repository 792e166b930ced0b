/*
 * Wraps libsodium behind Qt types: password hashing, random secrets, digests and message
 * authentication. Passwords and secrets are turned into UTF-8 before hashing, so equal strings
 * give equal bytes. Password hashes, tokens and hex digests come back as text, while MACs and
 * random bytes stay raw.
 */
#include "service/core/Crypto.h"

#include <sodium.h>

namespace corvane::service::crypto {

bool initialise()
{
    // A repeated call answers 1, which still counts as success; only a negative result is a
    // failure.
    return sodium_init() >= 0;
}

QString hashPassword(const QString &password, HashStrength strength)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops = strength == HashStrength::Fast
                                       ? crypto_pwhash_OPSLIMIT_MIN
                                       : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = strength == HashStrength::Fast ? crypto_pwhash_MEMLIMIT_MIN
                                                      : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // A fresh random salt goes into each result, so hashing one password twice gives two different
    // strings. Failure, for example when the memory cannot be had, is reported as an empty string.
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &password, const QString &hash)
{
    const QByteArray utf8 = password.toUtf8();
    const QByteArray stored = hash.toLatin1();
    if (stored.isEmpty())
        return false;
    // The salt and the cost limits are read from the stored string, so hashes of either strength
    // verify here.
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(count));
    return bytes;
}

QString randomToken(int byteCount)
{
    // The default 32 bytes make 44 base64 characters, the last of them padding, so the token has
    // 43.
    return QString::fromLatin1(randomBytes(byteCount).toBase64(QByteArray::Base64UrlEncoding |
                                                               QByteArray::OmitTrailingEquals));
}

QString sha256Hex(const QString &secret)
{
    const QByteArray utf8 = secret.toUtf8();
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(digest.data()),
                       reinterpret_cast<const unsigned char *>(utf8.constData()),
                       static_cast<unsigned long long>(utf8.size()));
    return QString::fromLatin1(digest.toHex());
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    crypto_auth_hmacsha256_state state;
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    // This multi-part interface takes a key of any length; the one-shot call expects a fixed size.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.constData()),
                                static_cast<size_t>(key.size()));
    crypto_auth_hmacsha256_update(&state,
                                  reinterpret_cast<const unsigned char *>(message.constData()),
                                  static_cast<unsigned long long>(message.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(mac.data()));
    return mac;
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    // The sizes must match first, because sodium_memcmp reads the same number of bytes from both
    // sides.
    return a.size() == b.size() &&
           sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace corvane::service::crypto
