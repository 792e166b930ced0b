/*
 * Hands one router to each feature's register function in turn. A new group of endpoints becomes
 * reachable through this function once its header is included above and its register call is added
 * to the list.
 */
#include "service/api/Routes.h"

#include "service/api/AuthRoutes.h"
#include "service/api/CommunityRoutes.h"
#include "service/api/ConversationRoutes.h"
#include "service/api/MessageRoutes.h"
#include "service/api/Notifications.h"
#include "service/api/ServerRoutes.h"
#include "service/api/SocialRoutes.h"
#include "service/api/UploadRoutes.h"

namespace corvane::service {

void registerAllRoutes(ApiRouter &router)
{
    registerAuthRoutes(router);
    registerServerRoutes(router);
    registerMessageRoutes(router);
    registerNotificationRoutes(router);
    registerUploadRoutes(router);
    registerSocialRoutes(router);
    registerConversationRoutes(router);
    registerCommunityRoutes(router);
}

} // namespace corvane::service
