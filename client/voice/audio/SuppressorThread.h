#pragma once

#include "voice/audio/FrameScheduler.h"
#include "voice/audio/Suppressor.h"

#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>

namespace corvane::voice {

// Denoises the frames the audio thread sends out, on a thread of its own, and hands them back
// through the return ring. Woken by a semaphore, which the audio thread releases without
// blocking.
class SuppressorThread
{
public:
    SuppressorThread(DenoiseRing &frames, DenoiseRing &answers,
                     std::unique_ptr<Suppressor> suppressor);
    ~SuppressorThread();
    SuppressorThread(const SuppressorThread &) = delete;
    SuppressorThread &operator=(const SuppressorThread &) = delete;

    void wake() { m_wake.release(); }
    // The frame in place: scaled to the 16-bit range, denoised, scaled back, each clamped.
    static void denoise(Suppressor &suppressor, std::span<float, frameSamples> samples);

private:
    void run();

    DenoiseRing &m_frames;
    DenoiseRing &m_answers;
    std::unique_ptr<Suppressor> m_suppressor;
    std::counting_semaphore<> m_wake{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace corvane::voice
