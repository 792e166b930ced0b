#pragma once

#include "service/objects/ObjectStorage.h"
#include "service/objects/UploadPolicy.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <memory>

namespace corvane::service::objects {

struct ObjectReply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// Object storage as the service offers it: upload sessions for the REST side, the presigned
// form POST, downloads by key, and the existence check of the finishing calls.
class ObjectService
{
public:
    // Objects are POSTed to `baseUrl` and served at `baseUrl` + "/" + key.
    ObjectService(std::unique_ptr<ObjectStorage> storage, std::unique_ptr<UploadSigner> signer,
                  QUrl baseUrl);

    // The address changes once the server knows its port.
    void setBaseUrl(const QUrl &baseUrl) { m_baseUrl = baseUrl; }
    const QUrl &baseUrl() const { return m_baseUrl; }
    // A request body larger than this is refused before it is parsed.
    static constexpr qint64 maxFormSize = 64 * 1024 * 1024;

    std::optional<UploadSession>
    createUploadSession(const UploadRequest &request,
                        std::chrono::seconds lifetime = std::chrono::minutes(15)) const;
    bool exists(const QString &key) const { return m_storage->exists(key); }
    QUrl publicUrl(const QString &key) const { return objectUrl(m_baseUrl, key); }

    // POST of the presigned form: 204 when stored; 404 when the storage is not ready, 403 for
    // a bad or expired form, 413 for a file over the policy's limit, 400 for a broken body.
    ObjectReply upload(const QByteArray &contentTypeHeader, const QByteArray &body);
    // GET of a stored object by key.
    ObjectReply download(const QString &key) const;

    ObjectStorage &storage() { return *m_storage; }

private:
    std::unique_ptr<ObjectStorage> m_storage;
    std::unique_ptr<UploadSigner> m_signer;
    QUrl m_baseUrl;
};

} // namespace corvane::service::objects
