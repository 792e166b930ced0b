#pragma once

namespace corvane::service {

class ApiRouter;
// Mounts every REST operation of the catalogue.
void registerAllRoutes(ApiRouter &router);

} // namespace corvane::service
