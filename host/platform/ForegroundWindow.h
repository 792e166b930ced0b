#pragma once

namespace corvane::host {

// The main window as the desktop notifications need it: whether the user has it in front, and
// bringing it there when a notification is clicked. MainWindow implements it on the window
// itself; tests pass a double.
class ForegroundWindow
{
public:
    virtual ~ForegroundWindow() = default;

    // Shown, not minimised and focused. Before the window exists, nobody sees it.
    virtual bool isInForeground() const = 0;
    // Un-minimises, shows and focuses the window, and asks for the user's attention.
    virtual void bringToFront() = 0;
};

} // namespace corvane::host
