/*
 * A loop sleeps on a semaphore, denoises the frames waiting in one ring and pushes them to the
 * other.
 */
#include "voice/audio/SuppressorThread.h"

#include <algorithm>

namespace corvane::voice {

SuppressorThread::SuppressorThread(DenoiseRing &frames, DenoiseRing &answers,
                                   std::unique_ptr<Suppressor> suppressor)
    : m_frames(frames)
    , m_answers(answers)
    , m_suppressor(std::move(suppressor))
    , m_thread([this] { run(); })
{}

SuppressorThread::~SuppressorThread()
{
    // Set before the release, so the woken thread sees it and returns; otherwise join() would wait
    // forever.
    m_stopping = true;
    m_wake.release();
    m_thread.join();
}

void SuppressorThread::denoise(Suppressor &suppressor, std::span<float, frameSamples> samples)
{
    // 0.5 becomes 16384; 1.0 would be 32768 and is held at 32767.
    for (float &sample : samples)
        sample = std::clamp(sample * 32768.0f, -32768.0f, 32767.0f);
    suppressor.processFrame(samples);
    for (float &sample : samples)
        sample = std::clamp(sample / 32768.0f, -1.0f, 1.0f);
}

void SuppressorThread::run()
{
    DenoiseFrame frame;
    while (true) {
        m_wake.acquire();
        if (m_stopping)
            return;
        // One wake may drain several frames, so a later wake can find the ring empty and simply
        // sleeps again.
        while (m_frames.pop(frame)) {
            denoise(*m_suppressor, frame.samples);
            m_answers.push(frame);
        }
    }
}

} // namespace corvane::voice
