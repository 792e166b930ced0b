#include "stores/Stores.h"

namespace corvane {

void Stores::resetForSignOut()
{
    presence.reset();
    message.reset();
    realtime.reset();
    server.reset();
    unread.reset();
    voice.resetAll();
    friends.reset();
    conversation.reset();
    workspace.reset();
    notification.reset();
    toast.clear();
    popout.closePopout();
    profile.closeProfile();
    linkOpen.clearPendingLink();
    settings.forgetAccountPreferences();
    auth.clear();
}

} // namespace corvane
