/*
 * Runs captured samples through frame slots addressed by id modulo 32, giving out one sample for
 * each one taken. process() drives it all: it collects answers from the suppressor, loads an
 * output frame when the last is used up, and hands over each full input frame. The two id counters
 * both start at 0, and their distance decides how long a frame may wait.
 */
#include "voice/audio/FrameScheduler.h"

#include <algorithm>

namespace corvane::voice {

FrameScheduler::FrameScheduler(DenoiseRing &toSuppressor, DenoiseRing &fromSuppressor,
                               std::function<void()> wake)
    : m_toSuppressor(toSuppressor)
    , m_fromSuppressor(fromSuppressor)
    , m_wake(std::move(wake))
{}

void FrameScheduler::process(std::span<const float> in, std::span<float> out)
{
    takeAnswers();
    const std::size_t count = std::min(in.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (m_outputIndex >= frameSamples || !m_hasOutput)
            loadNextOutputFrame();
        // Written before in[i] is read, so the two spans must not share memory.
        out[i] = m_hasOutput ? m_output[m_outputIndex++] : 0.0f;
        m_input[m_inputIndex++] = in[i];
        if (m_inputIndex == frameSamples) {
            queueFrame();
            m_inputIndex = 0;
            // An answer that is already back can then serve the next sample.
            takeAnswers();
        }
    }
}

void FrameScheduler::takeAnswers()
{
    while (m_fromSuppressor.pop(m_message)) {
        m_pending = std::max(0, m_pending - 1);
        // Its turn has passed: the raw copy was played in its place.
        if (m_message.id < m_nextOutputFrameId) {
            ++m_counters.late;
            continue;
        }
        Slot &ready = readySlot(m_message.id);
        ready.filled = true;
        ready.denoised = true;
        ready.id = m_message.id;
        ready.samples = m_message.samples;
        fallbackSlot(m_message.id).filled = false;
    }
}

void FrameScheduler::queueFrame()
{
    const quint32 id = m_nextFrameId++;
    if (m_enabled && m_pending < maxPendingFrames) {
        m_message.id = id;
        m_message.samples = m_input;
        if (m_toSuppressor.push(m_message)) {
            Slot &fallback = fallbackSlot(id);
            fallback.filled = true;
            fallback.id = id;
            fallback.samples = m_input;
            ++m_pending;
            if (m_wake)
                m_wake();
            return;
        }
    }
    // Suppression off, six frames out or a full ring: the raw frame counts as ready, so it need
    // not wait for newer ones.
    Slot &ready = readySlot(id);
    ready.filled = true;
    ready.denoised = false;
    ready.id = id;
    ready.samples = m_input;
}

void FrameScheduler::loadNextOutputFrame()
{
    m_hasOutput = false;
    const quint32 id = m_nextOutputFrameId;
    // Unsigned, so the distance stays right when the ids wrap. With frame 5 due, it is 1 once 5 is
    // captured and 3 once 7 is, which releases the raw copy.
    const quint32 ahead = m_nextFrameId - id;
    Slot &ready = readySlot(id);
    Slot &fallback = fallbackSlot(id);
    const Slot *chosen = nullptr;
    if (ready.filled && ready.id == id)
        chosen = &ready;
    else if (ahead > targetDelayFrames && fallback.filled && fallback.id == id)
        chosen = &fallback;
    if (!chosen)
        return; // silence for now; the same frame is tried again at the next sample
    m_output = chosen->samples;
    if (chosen->denoised)
        ++m_counters.denoised;
    else
        ++m_counters.raw;
    ready.filled = false;
    fallback.filled = false;
    m_outputIndex = 0;
    m_hasOutput = true;
    ++m_nextOutputFrameId;
}

} // namespace corvane::voice
