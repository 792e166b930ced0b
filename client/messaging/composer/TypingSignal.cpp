/*
 * Throttles typing notices by the time of the last one sent.
 */
#include "messaging/composer/TypingSignal.h"

namespace corvane::messaging {

void TypingSignal::edited(const QString &text)
{
    if (text.isEmpty() || !m_o.connected())
        return;
    const qint64 now = m_o.nowMs();
    if (m_lastSentMs && now - *m_lastSentMs < kIntervalMs)
        return;
    // Dropped edits leave this stamp alone, so steady typing still signals again once the interval
    // has passed.
    m_lastSentMs = now;
    m_o.send();
}

} // namespace corvane::messaging
