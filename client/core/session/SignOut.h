#pragma once

#include <QFuture>

namespace corvane {

class Session;
struct Stores;

// Leaving the voice room, as the sign-out needs it. The voice service implements it.
class VoiceExit
{
public:
    virtual ~VoiceExit() = default;
    virtual QFuture<void> leaveVoiceChannel() = 0;
};

// The user's sign-out (also run when the hub reports the platform access revoked), each step
// awaited: leave voice, stop the hub, clear the stored session, then the stores' reset, which
// ends with nobody signed in. Failures of the first two are ignored: signing out always ends
// signed out. `voice` may be null while no voice service exists.
QFuture<void> signOut(Session &session, Stores &stores, VoiceExit *voice);

} // namespace corvane
