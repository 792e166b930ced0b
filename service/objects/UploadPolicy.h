#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace corvane::service::objects {

// What a caller asks to upload. `kind` becomes the first part of the object key.
struct UploadRequest
{
    QString kind;
    QString fileName;
    QString contentType;
    qint64 maxSize = 0;
};

// The answer of an upload-session call: where to POST, the fields to send before the file,
// the key to finish with, and the address the stored object will have.
struct UploadSession
{
    QUrl uploadUrl;
    QList<QPair<QString, QString>> fields;
    QString objectKey;
    QUrl publicUrl;

    QJsonObject toJson() const;
};

// A verified upload form: what the signed policy allows to be stored.
struct UploadGrant
{
    QString objectKey;
    QString contentType;
    qint64 maxSize = 0;
};

struct UploadRefusal
{
    int status;
    QString message;
};

// Seconds since the epoch; tests pass their own.
using WallClock = std::function<qint64()>;

// Signs and checks the upload policies. A policy names the object key, the content type, the
// largest size and an expiry; it is signed with HMAC-SHA256 under a key of this data folder,
// so a form changed in any of these is refused.
class UploadSigner
{
public:
    static constexpr qsizetype keySize = 32;

    // `secret` must be keySize bytes.
    explicit UploadSigner(QByteArray secret, WallClock clock = {});
    ~UploadSigner();
    UploadSigner(const UploadSigner &) = delete;
    UploadSigner &operator=(const UploadSigner &) = delete;

    // A fresh random key, for memory-only services.
    static QByteArray randomKey();
    // The key stored in `folder` (made on first use, readable by the owner only), or nothing
    // when it can be neither read nor made.
    static std::optional<QByteArray> loadOrCreateKey(const QString &folder);

    // Nothing when the request's kind is not a valid one.
    std::optional<UploadSession> createSession(const UploadRequest &request, const QUrl &uploadUrl,
                                               const QUrl &objectBaseUrl,
                                               std::chrono::seconds lifetime) const;
    // Checks the form fields sent with an upload.
    std::variant<UploadGrant, UploadRefusal> verify(const QHash<QString, QString> &fields) const;

private:
    QByteArray sign(const QByteArray &policy) const;
    qint64 now() const;

    QByteArray m_secret;
    WallClock m_clock;
};

// The public address of an object under `objectBaseUrl`.
QUrl objectUrl(const QUrl &objectBaseUrl, const QString &key);

} // namespace corvane::service::objects
