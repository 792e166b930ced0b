#pragma once

namespace corvane {

// Drops all in-memory state of the interface (stores, view models, the QML root, the session
// helpers themselves) and runs its start-up again. Not a process restart.
class InterfaceReloader
{
public:
    virtual ~InterfaceReloader() = default;
    // Called from inside the session helpers, which are among the objects torn down: an
    // implementation must do the teardown later on the event loop, never before returning.
    virtual void reloadInterface() = 0;
};

} // namespace corvane
