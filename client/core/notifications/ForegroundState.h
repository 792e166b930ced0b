#pragma once

#include <optional>

namespace corvane::notifications {

// What the interface knows about being in front of the user, kept for the whole run. The
// shell's flags stay unset until read, and a failed read leaves them unset.
struct ForegroundState
{
    bool windowFocused = false;
    bool documentVisible = true;
    bool insideShell = false;
    std::optional<bool> shellFocused;
    std::optional<bool> shellVisible;
    std::optional<bool> shellMinimized;

    // In the background unless the interface has focus and is shown, and the shell reports
    // its window neither unfocused, nor hidden, nor minimised. An unset flag reports nothing.
    bool isBackground() const;

    friend bool operator==(const ForegroundState &, const ForegroundState &) = default;
};

} // namespace corvane::notifications
