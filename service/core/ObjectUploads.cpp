/*
 * Asks the object service for an upload session and reshapes it into the form the REST side hands
 * on, with URLs as strings and fields as JSON, or answers nothing when no session is given.
 */
#include "service/core/ObjectUploads.h"

namespace corvane::service {

std::optional<UploadForm> ObjectUploads::createUpload(const QString &kind, const QString &fileName,
                                                      const QString &contentType, qint64 maxBytes)
{
    const auto session = m_objects.createUploadSession({kind, fileName, contentType, maxBytes});
    if (!session)
        return std::nullopt;
    QJsonObject fields;
    for (const auto &[name, value] : session->fields)
        fields.insert(name, value);
    return UploadForm{session->uploadUrl.toString(), fields, session->objectKey,
                      session->publicUrl.toString()};
}

} // namespace corvane::service
