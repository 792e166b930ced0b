/*
 * Chooses the suppressor by build flag, with WebRTC's as the fallback at run time.
 */
#include "voice/audio/Suppressor.h"

#include "voice/audio/WebRtcSuppressor.h"
#if CORVANE_HAVE_RNNOISE
#include "voice/audio/RnnoiseSuppressor.h"
#endif

namespace corvane::voice {

std::unique_ptr<Suppressor> makeSuppressor()
{
#if CORVANE_HAVE_RNNOISE
    // Null here means an unexpected frame size or no state, and WebRTC's is tried instead.
    if (auto rnnoise = RnnoiseSuppressor::create())
        return rnnoise;
#endif
    return WebRtcSuppressor::create();
}

Suppressor::Kind availableSuppressor()
{
#if CORVANE_HAVE_RNNOISE
    return Suppressor::Kind::RNNoise;
#else
    return Suppressor::Kind::WebRtc;
#endif
}

} // namespace corvane::voice
