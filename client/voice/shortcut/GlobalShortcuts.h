#pragma once

#include <QString>

#include <functional>

namespace corvane::voice {

// A system-wide shortcut with press and release, registered with the desktop so it works while
// the window is not focused. Implemented by the host for the platform it runs on; the interface
// knows only this.
class GlobalShortcuts
{
public:
    using Handler = std::function<void(const QString &shortcut, bool pressed)>;

    virtual ~GlobalShortcuts() = default;
    // Registers a shortcut text ("Alt+Shift+V"); false when the desktop refuses it (another
    // program holds it, or a key it cannot name).
    virtual bool registerShortcut(const QString &shortcut) = 0;
    virtual void unregisterShortcut(const QString &shortcut) = 0;
    // Receives every press and release of a registered shortcut; one receiver at a time, none
    // when the handler is empty.
    virtual void setHandler(Handler handler) = 0;
};

} // namespace corvane::voice
