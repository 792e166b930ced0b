#pragma once

#include "stores/AuthStore.h"
#include "stores/ConversationStore.h"
#include "stores/FriendsStore.h"
#include "stores/MessageStore.h"
#include "stores/NotificationStore.h"
#include "stores/PresenceStore.h"
#include "stores/RealtimeStore.h"
#include "stores/ServerStore.h"
#include "stores/SettingsStore.h"
#include "stores/ToastStore.h"
#include "stores/UnreadStore.h"
#include "stores/ViewRequestStores.h"
#include "stores/VoiceStore.h"
#include "stores/WorkspaceStore.h"

namespace corvane {

// Every store of the interface, living as long as the interface does.
struct Stores
{
    Stores(AuthPersistence *authPersistence, KeyValueStorage *localStorage)
        : auth(authPersistence)
        , settings(localStorage)
        , presence(localStorage)
    {}

    AuthStore auth;
    SettingsStore settings;
    ServerStore server;
    MessageStore message;
    ConversationStore conversation;
    FriendsStore friends;
    VoiceStore voice;
    UnreadStore unread;
    RealtimeStore realtime;
    NotificationStore notification;
    PresenceStore presence;
    WorkspaceStore workspace;
    ToastStore toast;
    PopoutStore popout;
    ProfileStore profile;
    LinkOpenStore linkOpen;

    // The stores' part of signing out, after voice was left, the hub stopped and the stored
    // session cleared: everything of the person who leaves (the presence preference, the
    // session's data, notifications, toasts, open pop-outs and links, what they set about other
    // members), then nobody signed in. Only this computer's preferences stay.
    void resetForSignOut();
};

} // namespace corvane
