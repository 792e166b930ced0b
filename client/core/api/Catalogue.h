#pragma once

#include "api/AuthApi.h"
#include "api/ConversationApi.h"
#include "api/LinkPreviewApi.h"
#include "api/MessageApi.h"
#include "api/NotificationApi.h"
#include "api/PeopleApi.h"
#include "api/ServerApi.h"
#include "api/VoiceCalls.h"

namespace corvane::api {

// The REST catalogue over one shared client: every module the interface calls the service
// through. The client must outlive the catalogue.
struct Catalogue
{
    explicit Catalogue(ApiClient &client)
        : authApi(client)
        , legalApi(client)
        , serverApi(client)
        , inviteApi(client)
        , userApi(client)
        , friendsApi(client)
        , conversationApi(client)
        , messageApi(client)
        , linkPreviewApi(client)
        , notificationApi(client)
        , channelVoice(client)
    {}

    AuthApi authApi;
    LegalApi legalApi;
    ServerApi serverApi;
    InviteApi inviteApi;
    UserApi userApi;
    FriendsApi friendsApi;
    ConversationApi conversationApi;
    MessageApi messageApi;
    LinkPreviewApi linkPreviewApi;
    NotificationApi notificationApi;
    ChannelVoiceCalls channelVoice;
};

} // namespace corvane::api
