#pragma once

#include "api/ApiResult.h"
#include "records/MessageRecords.h"

#include <QFuture>
#include <QString>

namespace corvane::api {

// linkPreviewApi: previews are asked for while the user types, so a newer request replaces
// an older one; cancelling the returned future aborts the request on the wire.
class LinkPreviewApi
{
public:
    explicit LinkPreviewApi(ApiClient &client)
        : m_client(client)
    {}

    QFuture<ApiResult<LinkPreview>> resolve(const QString &url);

private:
    ApiClient &m_client;
};

} // namespace corvane::api
