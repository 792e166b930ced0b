/*
 * Runs the sign-out as a chain of callbacks, with one promise that finishes after the last step.
 * The session and the stores are captured by reference, so both must outlive the chain.
 */
#include "SignOut.h"

#include "Async.h"
#include "RealtimeControl.h"
#include "Session.h"
#include "Stores.h"

#include <QPromise>

#include <memory>

namespace corvane {

QFuture<void> signOut(Session &session, Stores &stores, VoiceExit *voice)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Without a voice service a ready future takes its place, so the same chain runs.
    const QFuture<void> left = voice ? voice->leaveVoiceChannel() : QtFuture::makeReadyFuture();
    async::whenFinished(left, &session, [&session, &stores, promise](bool) {
        async::whenFinished(session.realtime().stopSignalR(), &session,
                            [&session, &stores, promise](bool) {
                                session.clearStoredSession();
                                stores.resetForSignOut();
                                promise->finish();
                            });
    });
    return promise->future();
}

} // namespace corvane
