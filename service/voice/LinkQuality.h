#pragma once

#include <QString>
#include <QtGlobal>

namespace corvane::service::voice {

// Counts what arrives of one participant's frames over a window: a sequence gap is loss, a
// repeated or late number is neither loss nor news, a jump far ahead is a restarted sender.
class SequenceWindow
{
public:
    void arrived(quint16 sequence);
    // The share of frames lost since the last reset; 0 when nothing was expected.
    double lossRatio() const;
    int expected() const { return m_received + m_lost; }
    void reset();

private:
    bool m_started = false;
    quint16 m_last = 0;
    int m_received = 0;
    int m_lost = 0;
};

// The quality reported for a participant from the window's loss and the last round trip (-1:
// not measured yet) and how long the participant has been silent on the socket.
QString linkQuality(double lossRatio, int roundTripMs, qint64 silentMs);

} // namespace corvane::service::voice
