/*
 * Issues presigned upload forms and checks them when they come back, keeping no record of what was
 * issued. createSession writes the key, content type, size limit and expiry into a JSON policy and
 * signs its encoded text. verify checks the signature over that same text, and only then reads the
 * policy and compares the plain form fields with it. Both use the one secret, so a form is
 * accepted only by a signer holding the same key.
 */
#include "service/objects/UploadPolicy.h"

#include "service/objects/ObjectKey.h"
#include "service/objects/ObjectsLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <sodium.h>

namespace corvane::service::objects {

namespace {

// Names of the posted form fields, shared by createSession and verify and matched with their case.
// Inside the policy the content type goes by another name, "contentType".
const QString fieldKey = QStringLiteral("key");
const QString fieldContentType = QStringLiteral("Content-Type");
const QString fieldPolicy = QStringLiteral("policy");
const QString fieldSignature = QStringLiteral("signature");

// The exact reason goes only to the log; the client gets the same status and text for each refusal
// made here.
UploadRefusal forbidden(const QString &why)
{
    qCInfo(lcObjects) << "upload refused:" << why;
    return {403, QStringLiteral("The upload form is not valid.")};
}

} // namespace

QJsonObject UploadSession::toJson() const
{
    QJsonObject fieldObject;
    for (const auto &[name, value] : fields)
        fieldObject.insert(name, value);
    return {{QStringLiteral("uploadUrl"), uploadUrl.toString()},
            {QStringLiteral("fields"), fieldObject},
            {QStringLiteral("objectKey"), objectKey},
            {QStringLiteral("publicUrl"), publicUrl.toString()}};
}

// Base paths "/objects" and "/objects/" both give "/objects/" plus the key. Host and port of the
// base stay as they are.
QUrl objectUrl(const QUrl &objectBaseUrl, const QString &key)
{
    QUrl url = objectBaseUrl;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + key);
    return url;
}

UploadSigner::UploadSigner(QByteArray secret, WallClock clock)
    : m_secret(std::move(secret))
    , m_clock(std::move(clock))
{
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    // The signing calls take the key as a bare pointer without a length, so its size has to be
    // settled here. qFatal ends the process.
    if (m_secret.size() != keySize)
        qFatal("upload signing key has the wrong size");
}

UploadSigner::~UploadSigner()
{
    // An ordinary fill just before destruction could be optimised away; sodium_memzero is not.
    sodium_memzero(m_secret.data(), size_t(m_secret.size()));
}

QByteArray UploadSigner::randomKey()
{
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    QByteArray key(keySize, Qt::Uninitialized);
    crypto_auth_hmacsha256_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

// Reusing the stored key lets forms issued before a restart still verify after it. A key file that
// cannot be read or has the wrong size gives nothing instead of a new key, so the existing file is
// not overwritten.
std::optional<QByteArray> UploadSigner::loadOrCreateKey(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("upload-signing.key"));
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray key = existing.readAll();
        if (key.size() != keySize) {
            qCWarning(lcObjects) << "upload signing key file is damaged:" << path;
            return std::nullopt;
        }
        return key;
    }
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QByteArray key = randomKey();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    // Limited to the owner before the key bytes are written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The key is handed out only once it is on disk; otherwise forms signed with it would fail
    // after a restart.
    if (file.write(key) != key.size() || !file.commit())
        return std::nullopt;
    return key;
}

qint64 UploadSigner::now() const
{
    // Without an injected clock the system time is used. An injected one must count in seconds
    // too, since the lifetime is added in seconds.
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

QByteArray UploadSigner::sign(const QByteArray &policy) const
{
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char *>(mac.data()),
                           reinterpret_cast<const unsigned char *>(policy.constData()),
                           quint64(policy.size()),
                           reinterpret_cast<const unsigned char *>(m_secret.constData()));
    return mac;
}

std::optional<UploadSession> UploadSigner::createSession(const UploadRequest &request,
                                                         const QUrl &uploadUrl,
                                                         const QUrl &objectBaseUrl,
                                                         std::chrono::seconds lifetime) const
{
    const auto key = generateObjectKey(request.kind, request.fileName);
    // Nothing is issued when the kind is invalid or libsodium cannot be initialised.
    if (!key)
        return std::nullopt;
    // The expiry is a point in time, not a duration: issued at 1000 with a lifetime of 900 it is
    // 1900, and verify refuses the form from 1900 on.
    const QJsonObject policy{{QStringLiteral("key"), *key},
                             {QStringLiteral("contentType"), request.contentType},
                             {QStringLiteral("maxSize"), request.maxSize},
                             {QStringLiteral("expires"), now() + lifetime.count()}};
    // This text, not the JSON, is what gets signed, so verify never has to rebuild the same JSON
    // byte for byte.
    const QByteArray encoded =
        QJsonDocument(policy)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    UploadSession session;
    session.uploadUrl = uploadUrl;
    session.objectKey = *key;
    session.publicUrl = objectUrl(objectBaseUrl, *key);
    // Key and content type are sent twice, in plain fields and inside the policy, and verify
    // requires the two to agree.
    session.fields = {{fieldKey, *key},
                      {fieldContentType, request.contentType},
                      {fieldPolicy, QString::fromLatin1(encoded)},
                      {fieldSignature, QString::fromLatin1(sign(encoded).toHex())}};
    return session;
}

std::variant<UploadGrant, UploadRefusal>
UploadSigner::verify(const QHash<QString, QString> &fields) const
{
    const QByteArray encoded = fields.value(fieldPolicy).toLatin1();
    const QByteArray signature = QByteArray::fromHex(fields.value(fieldSignature).toLatin1());
    // A missing field reads as empty and is refused here. The length must be tested before the
    // call below, which reads a full signature from the pointer whatever the array holds.
    if (encoded.isEmpty() || signature.size() != crypto_auth_hmacsha256_BYTES)
        return forbidden(QStringLiteral("policy or signature missing"));
    if (crypto_auth_hmacsha256_verify(
            reinterpret_cast<const unsigned char *>(signature.constData()),
            reinterpret_cast<const unsigned char *>(encoded.constData()), quint64(encoded.size()),
            reinterpret_cast<const unsigned char *>(m_secret.constData())) != 0) {
        return forbidden(QStringLiteral("signature mismatch"));
    }

    // Text that is not a JSON object gives an empty object, whose empty key is refused below. A
    // missing maxSize or expires reads as 0 and is refused as well.
    const QJsonObject policy =
        QJsonDocument::fromJson(QByteArray::fromBase64(encoded, QByteArray::Base64UrlEncoding))
            .object();
    UploadGrant grant{policy.value(QStringLiteral("key")).toString(),
                      policy.value(QStringLiteral("contentType")).toString(),
                      qint64(policy.value(QStringLiteral("maxSize")).toDouble())};
    if (!isValidObjectKey(grant.objectKey) || grant.maxSize <= 0)
        return forbidden(QStringLiteral("policy is malformed"));
    if (fields.value(fieldKey) != grant.objectKey)
        return forbidden(QStringLiteral("key differs from the policy"));
    if (fields.value(fieldContentType) != grant.contentType)
        return forbidden(QStringLiteral("content type differs from the policy"));
    if (qint64(policy.value(QStringLiteral("expires")).toDouble()) <= now())
        return forbidden(QStringLiteral("policy expired"));
    return grant;
}

} // namespace corvane::service::objects
