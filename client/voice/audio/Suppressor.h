#pragma once

#include "voice/codec/AudioFormat.h"

#include <QString>

#include <memory>
#include <span>

namespace corvane::voice {

// One noise suppressor with RNNoise's frame contract: 480 samples (10 ms at 48 kHz) scaled to
// the 16-bit range, denoised in place.
class Suppressor
{
public:
    enum class Kind
    {
        RNNoise,
        WebRtc
    };
    virtual ~Suppressor() = default;
    virtual Kind kind() const = 0;
    virtual void processFrame(std::span<float, frameSamples> samples) = 0;
};

// The best suppressor this build has (RNNoise where it was found, else WebRTC's), or none when
// it cannot start: the caller then sends the raw microphone.
std::unique_ptr<Suppressor> makeSuppressor();
// What makeSuppressor() gives in this build, for the settings' label.
Suppressor::Kind availableSuppressor();

} // namespace corvane::voice
