#pragma once

namespace corvane::host {

class HostBridge;
class HostLanguage;

// set_interface_language: the interface tells the host the language it shows ("en" or "tr"),
// at its start and on every change, so the host's own texts (tray, refusals, desktop
// notifications) follow it.
void registerLanguageCommands(HostBridge &bridge, HostLanguage &language);

} // namespace corvane::host
