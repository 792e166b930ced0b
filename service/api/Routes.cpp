#include "Routes.h"

#include "AuthRoutes.h"
#include "MessageRoutes.h"
#include "Notifications.h"
#include "ServerRoutes.h"
#include "UploadRoutes.h"

namespace corvane::service {

void registerAllRoutes(ApiRouter &router)
{
    registerAuthRoutes(router);
    registerServerRoutes(router);
    registerMessageRoutes(router);
    registerNotificationRoutes(router);
    registerUploadRoutes(router);
}

} // namespace corvane::service
