#pragma once

namespace corvane::host {

class HostBridge;
class MainWindow;

// The window operations of the main window's interface: the title bar's controls and the
// queries and actions that bring the window forward for a notification.
void registerWindowCommands(HostBridge &bridge, MainWindow &window);

} // namespace corvane::host
