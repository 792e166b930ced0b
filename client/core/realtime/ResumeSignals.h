#pragma once

#include <QObject>

namespace corvane::realtime {

// Moments at which a hub connection that is down is likely to work again at once: the network
// came back, or the machine woke from sleep. The platform's watchers raise them; the hub service
// then tries right away instead of waiting for its next timed retry.
class ResumeSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void resumed();
};

} // namespace corvane::realtime
