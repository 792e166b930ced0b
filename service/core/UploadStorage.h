#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::service {

// What the REST side needs from object storage: a presigned form for one upload, and whether
// an upload has arrived. Object storage implements it; the REST side never touches files.
struct UploadForm
{
    QString uploadUrl;
    QJsonObject fields;
    QString objectKey;
    QString publicUrl;
};

class UploadStorage
{
public:
    virtual ~UploadStorage() = default;
    // A form that accepts one file of at most `maxBytes`; `kind` names what it is for
    // ("attachments", "avatars", ...). Nothing when storage cannot take uploads.
    virtual std::optional<UploadForm> createUpload(const QString &kind, const QString &fileName,
                                                   const QString &contentType, qint64 maxBytes) = 0;
    virtual bool exists(const QString &objectKey) const = 0;
    virtual QString publicUrl(const QString &objectKey) const = 0;
};

} // namespace corvane::service
