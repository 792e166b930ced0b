#pragma once

#include <QFuture>

namespace corvane {

// The realtime hub operations the session needs. The hub client implements it; the session
// ignores failures of both (their futures may finish cancelled).
class RealtimeControl
{
public:
    virtual ~RealtimeControl() = default;
    // Stops the hub connection; finishes once it is closed.
    virtual QFuture<void> stopSignalR() = 0;
    // Reconnects the hub so it picks up a new access token; finishes once the restart is done.
    virtual QFuture<void> restartSignalR() = 0;
};

} // namespace corvane
