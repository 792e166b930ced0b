/*
 * Supplies Qt's wall-clock time through one shared, stateless object, built on the first call to
 * system().
 */
#include "session/Clock.h"

#include <QDateTime>

namespace corvane {

namespace {
class SystemClock final : public Clock
{
public:
    qint64 nowMsecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
} // namespace

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

} // namespace corvane
