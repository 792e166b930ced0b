#pragma once

#include "WindowControl.h"

namespace corvane::shell {

class HostChannel;

// The main window for the notifications: the interface's own focus and visibility from the
// application, the shell window's flags and operations through the desktop host's window
// commands. Without a host the interface is not inside the desktop shell.
class HostWindowControl final : public notifications::WindowControl
{
    Q_OBJECT

public:
    explicit HostWindowControl(HostChannel *host, QObject *parent = nullptr);

    bool insideShell() const override { return m_host != nullptr; }
    bool interfaceFocused() const override;
    bool interfaceVisible() const override;

    QFuture<std::optional<bool>> isFocused() override;
    QFuture<std::optional<bool>> isVisible() override;
    QFuture<std::optional<bool>> isMinimized() override;

    QFuture<void> unminimize() override;
    QFuture<void> show() override;
    QFuture<void> setFocus() override;
    QFuture<void> requestUserAttention() override;

private:
    QFuture<std::optional<bool>> query(const char *operation);
    QFuture<void> action(const char *operation);

    HostChannel *m_host;
};

} // namespace corvane::shell
