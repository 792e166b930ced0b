#pragma once

#include "service/objects/ObjectService.h"

#include <QString>

namespace corvane::service::http {
class HttpServer;
}

namespace corvane::service::objects {

// Puts object storage on the service's HTTP server: the presigned form POST at `path` and
// downloads at `path` + "/" + key. The service's base URL should end in the same path.
void mountObjects(http::HttpServer &server, ObjectService &objects,
                  const QString &path = QStringLiteral("/objects"));

} // namespace corvane::service::objects
