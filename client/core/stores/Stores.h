#pragma once

#include "AuthStore.h"
#include "ConversationStore.h"
#include "FriendsStore.h"
#include "MessageStore.h"
#include "NotificationStore.h"
#include "PresenceStore.h"
#include "RealtimeStore.h"
#include "ServerStore.h"
#include "SettingsStore.h"
#include "ToastStore.h"
#include "UnreadStore.h"
#include "ViewRequestStores.h"
#include "VoiceStore.h"
#include "WorkspaceStore.h"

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
