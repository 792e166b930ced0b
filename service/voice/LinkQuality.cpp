/*
 * Counts received and missing frames from 16-bit sequence numbers, and turns loss, round trip and
 * silence into a quality word.
 */
#include "service/voice/LinkQuality.h"

namespace corvane::service::voice {

namespace {
// A gap wider than this is a sender that started over, not a burst of loss.
constexpr int maxGap = 100;
constexpr qint64 lostAfterMs = 6000;
} // namespace

void SequenceWindow::arrived(quint16 sequence)
{
    if (!m_started) {
        m_started = true;
        m_last = sequence;
        ++m_received;
        return;
    }
    // The subtraction wraps: 65535 followed by 2 gives step 3, so two frames were lost. Steps from
    // 0x8000 up mean a number from behind.
    const quint16 step = static_cast<quint16>(sequence - m_last);
    if (step == 0 || step >= 0x8000)
        return;
    // A step of 100 adds 99 lost frames; 101 adds none.
    if (step <= maxGap)
        m_lost += step - 1;
    m_last = sequence;
    ++m_received;
}

double SequenceWindow::lossRatio() const
{
    return expected() == 0 ? 0.0 : static_cast<double>(m_lost) / expected();
}

void SequenceWindow::reset()
{
    // m_last stays, so a gap across the reset still counts in the next window.
    m_received = 0;
    m_lost = 0;
}

QString linkQuality(double lossRatio, int roundTripMs, qint64 silentMs)
{
    // Silence comes first, since the other figures are then out of date.
    if (silentMs >= lostAfterMs)
        return QStringLiteral("lost");
    if (roundTripMs < 0)
        return QStringLiteral("unknown");
    if (lossRatio <= 0.02 && roundTripMs <= 150)
        return QStringLiteral("excellent");
    if (lossRatio <= 0.10 && roundTripMs <= 400)
        return QStringLiteral("good");
    return QStringLiteral("poor");
}

} // namespace corvane::service::voice
