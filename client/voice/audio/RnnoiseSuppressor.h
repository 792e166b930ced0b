/*
 * Declares a suppressor that can be had only through create(), as its constructor is private.
 */
#pragma once

#include "voice/audio/Suppressor.h"

#include <array>

// Declared at global scope like the library's own type, which keeps rnnoise.h out of including
// files.
struct DenoiseState;

namespace corvane::voice {

// RNNoise, in builds where pkg-config found it.
class RnnoiseSuppressor final : public Suppressor
{
public:
    static std::unique_ptr<RnnoiseSuppressor> create();
    ~RnnoiseSuppressor() override;

    Kind kind() const override { return Kind::RNNoise; }
    void processFrame(std::span<float, frameSamples> samples) override;

private:
    explicit RnnoiseSuppressor(DenoiseState *state);
    DenoiseState *m_state;
    std::array<float, frameSamples> m_output{};
};

} // namespace corvane::voice
