/*
 * Adapts the object service to the storage interface that REST code works with, passing each call
 * on and turning URLs into strings.
 */
#pragma once

#include "service/core/UploadStorage.h"
#include "service/objects/ObjectService.h"

namespace corvane::service {

// The REST side's view of object storage.
class ObjectUploads : public UploadStorage
{
public:
    explicit ObjectUploads(objects::ObjectService &objects)
        : m_objects(objects)
    {}

    std::optional<UploadForm> createUpload(const QString &kind, const QString &fileName,
                                           const QString &contentType, qint64 maxBytes) override;
    bool exists(const QString &objectKey) const override { return m_objects.exists(objectKey); }
    QString publicUrl(const QString &objectKey) const override
    {
        return m_objects.publicUrl(objectKey).toString();
    }

private:
    // Held by reference and not owned, so the service must outlive this object.
    objects::ObjectService &m_objects;
};

} // namespace corvane::service
