#pragma once

#include "service/api/ApiRouter.h"

namespace corvane::service {

// Upload sessions and the calls that finish them: attachments, avatars, server icons and
// backgrounds, custom emoji.
void registerUploadRoutes(ApiRouter &router);

struct IssuedUpload
{
    QString objectKey;
    QString fileName;
    QString contentType;
    qint64 sizeBytes = 0;
    QString publicUrl;
};

// The upload `objectKey` issued to the caller for `purpose` in `scopeId`, once it has arrived
// in storage; it can be used once. Refuses keys issued to someone else or for another place.
IssuedUpload consumeUpload(ApiCall &call, const QString &objectKey, const QString &purpose,
                           const QString &scopeId);

} // namespace corvane::service
