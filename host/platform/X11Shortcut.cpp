/*
 * Parses a shortcut text such as CommandOrControl+Shift+K into a keysym and a modifier mask. The
 * last part between plus signs is the key, looked up by keysymOf, and the parts before it are
 * modifiers. Names must match exactly, including case, and one unknown part rejects the whole
 * text.
 */
#include "host/platform/X11Shortcut.h"

#include <QHash>
#include <QStringList>

#include <xcb/xproto.h>

namespace corvane::host {

namespace {

std::optional<std::uint32_t> keysymOf(const QString &key)
{
    static const QHash<QString, std::uint32_t> named{
        {QStringLiteral("Space"), 0x0020},     {QStringLiteral("Up"), 0xff52},
        {QStringLiteral("Down"), 0xff54},      {QStringLiteral("Left"), 0xff51},
        {QStringLiteral("Right"), 0xff53},     {QStringLiteral("Escape"), 0xff1b},
        {QStringLiteral("Enter"), 0xff0d},     {QStringLiteral("Tab"), 0xff09},
        {QStringLiteral("Backspace"), 0xff08}, {QStringLiteral("Delete"), 0xffff},
        {QStringLiteral("Home"), 0xff50},      {QStringLiteral("End"), 0xff57},
        {QStringLiteral("PageUp"), 0xff55},    {QStringLiteral("PageDown"), 0xff56}};
    if (const auto it = named.find(key); it != named.end())
        return *it;
    if (key.size() == 1) {
        const QChar c = key.at(0);
        // Letters grab by their lower-case keysym, which the keyboard map lists first.
        if (c >= u'A' && c <= u'Z')
            return std::uint32_t(c.toLower().unicode());
        if (c >= u'0' && c <= u'9')
            return std::uint32_t(c.unicode());
        // Other single characters are refused, lower-case letters included: "K" is a key, "k" is
        // not.
        return std::nullopt;
    }
    if (key.size() >= 2 && key.at(0) == u'F') {
        bool ok = false;
        const int number = key.mid(1).toInt(&ok);
        // The function keys have consecutive keysyms from F1 at 0xffbe, so F5 gives 0xffbe + 5 - 1
        // = 0xffc2. F0 and F36 are out of range.
        if (ok && number >= 1 && number <= 35)
            return std::uint32_t(0xffbe + number - 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<X11Shortcut> x11ShortcutOf(const QString &shortcut)
{
    // Only the outer spaces are trimmed: "Alt + K" fails because "Alt " is not a known modifier.
    const QStringList parts = shortcut.trimmed().split(u'+');
    // An empty text or a trailing plus, as in "Alt+", leaves an empty last part and so no key.
    if (parts.isEmpty() || parts.last().isEmpty())
        return std::nullopt;
    X11Shortcut result;
    // Stops before the key. A lone "F5" skips the loop and has no modifiers, and since the bits
    // are or-ed together, order and repeats do not matter.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString &modifier = parts.at(i);
        if (modifier == QStringLiteral("CommandOrControl"))
            result.modifiers |= XCB_MOD_MASK_CONTROL;
        else if (modifier == QStringLiteral("Alt"))
            result.modifiers |= XCB_MOD_MASK_1;
        else if (modifier == QStringLiteral("Shift"))
            result.modifiers |= XCB_MOD_MASK_SHIFT;
        else
            return std::nullopt;
    }
    const auto keysym = keysymOf(parts.last());
    if (!keysym)
        return std::nullopt;
    result.keysym = *keysym;
    return result;
}

} // namespace corvane::host
