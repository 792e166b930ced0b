#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace corvane::host {

// A shortcut text as the X server names it: the key's keysym and the modifier mask to grab.
struct X11Shortcut
{
    std::uint32_t keysym = 0;
    std::uint16_t modifiers = 0;

    friend bool operator==(const X11Shortcut &, const X11Shortcut &) = default;
};

// Nothing for a text whose key X cannot name this way.
std::optional<X11Shortcut> x11ShortcutOf(const QString &shortcut);

} // namespace corvane::host
