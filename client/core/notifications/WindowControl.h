#pragma once

#include <QFuture>
#include <QObject>

#include <optional>

namespace corvane::notifications {

// The main window as the notifications see it. The application implements it over the desktop
// host's window commands; tests pass a double. Every operation answers on the GUI thread.
class WindowControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the interface runs inside the desktop shell. Without it there is no desktop
    // notification, and the shell's flags and operations below are never asked for.
    virtual bool insideShell() const = 0;

    // The interface's own view: whether it has the keyboard focus and whether it is shown.
    virtual bool interfaceFocused() const = 0;
    virtual bool interfaceVisible() const = 0;

    // The shell window's flags; nothing when the read failed.
    virtual QFuture<std::optional<bool>> isFocused() = 0;
    virtual QFuture<std::optional<bool>> isVisible() = 0;
    virtual QFuture<std::optional<bool>> isMinimized() = 0;

    // Each finishes once the shell has answered, whether the operation worked or not.
    virtual QFuture<void> unminimize() = 0;
    virtual QFuture<void> show() = 0;
    virtual QFuture<void> setFocus() = 0;
    virtual QFuture<void> requestUserAttention() = 0;

signals:
    void interfaceFocusChanged(bool focused);
    void interfaceVisibilityChanged(bool visible);
    // The shell window gained or lost focus (the host's focus-changed event).
    void shellFocusChanged(bool focused);
};

} // namespace corvane::notifications
