#pragma once

namespace corvane::host {

// Starts the host and runs its event loop until the application quits; returns the exit status.
int run(int argc, char *argv[]);

} // namespace corvane::host
