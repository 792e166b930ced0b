#pragma once

namespace corvane::host {

class HostBridge;
class Tray;

// sync_tray_menu_state: mirrors the interface's signed-in flag and presence in the tray menu.
void registerTrayCommands(HostBridge &bridge, Tray &tray);

} // namespace corvane::host
