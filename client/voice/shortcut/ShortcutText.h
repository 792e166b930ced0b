#pragma once

#include <QString>

#include <optional>

namespace corvane::voice {

// A key-down as the capture sees it: the key's name ("a", "F5", " ", "ArrowUp", "Escape",
// "Shift", ...) and the modifiers held.
struct KeyPress
{
    QString key;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
};

// What one key-down gives while capturing: a shortcut text, or the dictionary key of the error
// to show; `finished` says whether the capture ends.
struct CaptureResult
{
    std::optional<QString> shortcut;
    std::optional<QString> errorKey;
    bool finished = false;
};

// The name a Qt key has in a KeyPress; empty for keys without one.
QString keyNameOf(int qtKey, const QString &text);
CaptureResult captureShortcut(const KeyPress &press);
// The shortcut as shown ("Ctrl + Shift + K", "Option + Shift + V" on a Mac); nothing for an
// empty text, which the view shows as unassigned.
std::optional<QString> formatShortcut(const QString &shortcut, bool mac);
bool isMacPlatform(const QString &platformName);

} // namespace corvane::voice
