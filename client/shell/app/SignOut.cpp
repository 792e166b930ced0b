/*
 * Runs the sign-out as two nested waits followed by two immediate steps, so the returned future
 * finishes only after the stores are reset. The callbacks hold references, so the hub and the
 * stores must last as long as the session.
 */
#include "shell/app/SignOut.h"

#include "async/Async.h"
#include "realtime/RealtimeService.h"
#include "session/Session.h"
#include "stores/Stores.h"

#include <QPromise>

#include <memory>

namespace corvane::shell {

QFuture<void> signOut(Session &session, realtime::RealtimeService &hub, Stores &stores,
                      VoiceExit *voice)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // A null voice becomes a ready future, so both cases share one path.
    const QFuture<void> left = voice ? voice->leaveVoiceChannel() : QtFuture::makeReadyFuture();
    // The session owns the steps: they belong to this interface instance and end with it.
    async::whenFinished(left, &session, [&session, &hub, &stores, promise](bool) {
        async::whenFinished(hub.stopSignalR(), &session, [&session, &stores, promise](bool) {
            session.clearStoredSession();
            stores.resetForSignOut();
            promise->finish();
        });
    });
    return promise->future();
}

} // namespace corvane::shell
