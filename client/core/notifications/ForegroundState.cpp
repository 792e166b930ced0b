/*
 * Decides from the interface's flags first, then the shell's; an unset optional equals neither
 * true nor false.
 */
#include "ForegroundState.h"

namespace corvane::notifications {

bool ForegroundState::isBackground() const
{
    if (!windowFocused || !documentVisible)
        return true;
    if (!insideShell)
        return false;
    return shellFocused == false || shellVisible == false || shellMinimized == true;
}

} // namespace corvane::notifications
