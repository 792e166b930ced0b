#pragma once

#include <QFuture>

namespace corvane {
class Session;
struct Stores;
namespace realtime {
class RealtimeService;
}
} // namespace corvane

namespace corvane::shell {

// Leaving the voice room, as the sign-out needs it. The voice service implements it.
class VoiceExit
{
public:
    virtual ~VoiceExit() = default;
    virtual QFuture<void> leaveVoiceChannel() = 0;
};

// The user's sign-out (also run when the hub reports the platform access revoked), each step
// awaited: leave voice, stop the hub, clear the stored session, then the stores' reset, which
// ends with nobody signed in. A failed voice exit is ignored: signing out always ends signed
// out. `voice` may be null while no voice service exists.
QFuture<void> signOut(Session &session, realtime::RealtimeService &hub, Stores &stores,
                      VoiceExit *voice);

} // namespace corvane::shell
