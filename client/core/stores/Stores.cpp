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
    auth.clear();
}

} // namespace corvane
