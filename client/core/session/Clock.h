#pragma once

#include <QtGlobal>

namespace corvane {

// Source of the current time, so token-expiry decisions can be driven by tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMsecsSinceEpoch() const = 0;

    // The wall clock of the machine.
    static const Clock &system();
};

} // namespace corvane
