/*
 * Posts one url in a JSON body and reads the answer as a single LinkPreview record; the caller
 * receives the future directly.
 */
#include "api/LinkPreviewApi.h"

#include "api/ApiCall.h"
#include "api/RecordParsers.h"

namespace corvane::api {

using namespace Qt::StringLiterals;

QFuture<ApiResult<LinkPreview>> LinkPreviewApi::resolve(const QString &url)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/link-previews/resolve"_s,
                  .body = QJsonObject{{u"url"_s, url}}},
                 record<LinkPreview>());
}

} // namespace corvane::api
