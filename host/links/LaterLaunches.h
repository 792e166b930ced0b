#pragma once

namespace corvane::host {

class DeepLinks;
class ForegroundWindow;
class SingleInstance;

// What a later launch of the program does to the running one: the user started Corvane (or
// clicked a link) and expects to see it, so the window comes forward, hidden behind the tray or
// covered as it may be; then the launch's links go to the interface.
void followLaterLaunches(SingleInstance &instance, DeepLinks &links, ForegroundWindow &window);

} // namespace corvane::host
