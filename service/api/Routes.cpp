#include "Routes.h"

#include "AuthRoutes.h"
#include "CommunityRoutes.h"
#include "ConversationRoutes.h"
#include "MessageRoutes.h"
#include "Notifications.h"
#include "ServerRoutes.h"
#include "SocialRoutes.h"
#include "UploadRoutes.h"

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
