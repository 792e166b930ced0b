/*
 * Turns key-downs into stored shortcut texts and those texts into what the user sees. A Qt key
 * first gets a platform-neutral name, then the capture checks that name with the held modifiers
 * and joins the accepted parts with "+". The stored text uses "CommandOrControl" on each platform,
 * and only the formatting step picks the local word. The functions keep no state between calls, so
 * the caller tracks whether a capture is still going on.
 */
#include "voice/shortcut/ShortcutText.h"

#include <QStringList>

namespace corvane::voice {

namespace {

// These names are the same in a key press and in a shortcut, so they pass through unchanged. The
// arrows and Space are renamed separately.
const QStringList &namedKeys()
{
    static const QStringList keys{
        QStringLiteral("Escape"),    QStringLiteral("Enter"),  QStringLiteral("Tab"),
        QStringLiteral("Backspace"), QStringLiteral("Delete"), QStringLiteral("Home"),
        QStringLiteral("End"),       QStringLiteral("PageUp"), QStringLiteral("PageDown")};
    return keys;
}

bool isModifierName(const QString &key)
{
    return key == QStringLiteral("Control") || key == QStringLiteral("Shift") ||
           key == QStringLiteral("Alt") || key == QStringLiteral("Meta");
}

// Accepts F with one or two digits, such as "F5" or "f12". A lone "F" is too short and counts as a
// letter.
bool isFunctionKey(const QString &key)
{
    if (key.size() < 2 || key.size() > 3 || key.at(0).toUpper() != u'F')
        return false;
    for (qsizetype i = 1; i < key.size(); ++i) {
        // QChar::isDigit also accepts digits of other scripts, so the upper bound limits this to 0
        // to 9.
        if (!key.at(i).isDigit() || key.at(i).unicode() > u'9')
            return false;
    }
    return true;
}

// The shortcut's name for a primary key, or nothing when the key cannot be one.
std::optional<QString> primaryKeyText(const QString &key)
{
    // Only ASCII letters, digits and the space qualify: "k" becomes "K", while "+" is refused and
    // so cannot be confused with the separator.
    if (key.size() == 1) {
        const QChar c = key.at(0);
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return QString(c.toUpper());
        if (c == u' ')
            return QStringLiteral("Space");
        return std::nullopt;
    }
    if (isFunctionKey(key))
        return key.toUpper();
    if (key == QStringLiteral("ArrowUp"))
        return QStringLiteral("Up");
    if (key == QStringLiteral("ArrowDown"))
        return QStringLiteral("Down");
    if (key == QStringLiteral("ArrowLeft"))
        return QStringLiteral("Left");
    if (key == QStringLiteral("ArrowRight"))
        return QStringLiteral("Right");
    if (namedKeys().contains(key))
        return key;
    return std::nullopt;
}

} // namespace

// Named keys are matched by code first, and the text is used only for what remains.
QString keyNameOf(int qtKey, const QString &text)
{
    switch (qtKey) {
    case Qt::Key_Control:
        return QStringLiteral("Control");
    case Qt::Key_Shift:
        return QStringLiteral("Shift");
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return QStringLiteral("Alt");
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return QStringLiteral("Meta");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    case Qt::Key_Up:
        return QStringLiteral("ArrowUp");
    case Qt::Key_Down:
        return QStringLiteral("ArrowDown");
    case Qt::Key_Left:
        return QStringLiteral("ArrowLeft");
    case Qt::Key_Right:
        return QStringLiteral("ArrowRight");
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("Enter");
    case Qt::Key_Tab:
    // Qt reports Tab with Shift held as Backtab, so both get the same name.
    case Qt::Key_Backtab:
        return QStringLiteral("Tab");
    case Qt::Key_Backspace:
        return QStringLiteral("Backspace");
    case Qt::Key_Delete:
        return QStringLiteral("Delete");
    case Qt::Key_Home:
        return QStringLiteral("Home");
    case Qt::Key_End:
        return QStringLiteral("End");
    case Qt::Key_PageUp:
        return QStringLiteral("PageUp");
    case Qt::Key_PageDown:
        return QStringLiteral("PageDown");
    default:
        break;
    }
    // The function key codes are consecutive: F5 is four above F1, and 4 + 1 gives "F5".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return u'F' + QString::number(qtKey - Qt::Key_F1 + 1);
    // Letters and digits by the key, not the text: with Control held the text is a control
    // character, and with Shift a digit's text is its symbol.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QString(QChar(u'a' + (qtKey - Qt::Key_A)));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return QString(QChar(u'0' + (qtKey - Qt::Key_0)));
    // Other printable characters keep their text, though the capture may still refuse them.
    // "Unidentified" is no primary key, so it ends in the unsupported key error.
    return text.size() == 1 && text.at(0).isPrint() ? text : QStringLiteral("Unidentified");
}

CaptureResult captureShortcut(const KeyPress &press)
{
    const bool anyModifier = press.control || press.alt || press.shift || press.meta;
    // Escape cancels only when pressed alone. With Control held it is an ordinary key and gives
    // "CommandOrControl+Escape".
    if (!anyModifier && press.key == QStringLiteral("Escape"))
        return {std::nullopt, QStringLiteral("pushToTalk.captureCancelled"), true};
    // A modifier's own key-down comes before the key it is meant for, so the capture goes on.
    if (isModifierName(press.key))
        return {std::nullopt, QStringLiteral("pushToTalk.primaryKeyRequired"), false};
    QStringList parts;
    // Meta and Control share one part, so holding both adds it once. The fixed order of parts
    // gives a combination the same text each time, which matters because the binding compares
    // texts.
    if (press.meta || press.control)
        parts.append(QStringLiteral("CommandOrControl"));
    if (press.alt)
        parts.append(QStringLiteral("Alt"));
    if (press.shift)
        parts.append(QStringLiteral("Shift"));
    // No modifier is required here: F5 alone gives "F5".
    const auto primary = primaryKeyText(press.key);
    if (!primary)
        return {std::nullopt, QStringLiteral("pushToTalk.unsupportedKey"), false};
    parts.append(*primary);
    return {parts.join(u'+'), std::nullopt, true};
}

// On a Mac "CommandOrControl+Alt+K" becomes "Cmd + Option + K", elsewhere "Ctrl + Alt + K". Parts
// without a local name stay as they are.
std::optional<QString> formatShortcut(const QString &shortcut, bool mac)
{
    if (shortcut.trimmed().isEmpty())
        return std::nullopt;
    QStringList parts = shortcut.split(u'+');
    for (QString &part : parts) {
        if (part == QStringLiteral("CommandOrControl"))
            part = mac ? QStringLiteral("Cmd") : QStringLiteral("Ctrl");
        else if (part == QStringLiteral("Alt"))
            part = mac ? QStringLiteral("Option") : QStringLiteral("Alt");
    }
    return parts.join(QStringLiteral(" + "));
}

bool isMacPlatform(const QString &platformName)
{
    // Matches anywhere in the name and in either case, so "macOS" and "Mac OS X" both count.
    return platformName.contains(QStringLiteral("mac"), Qt::CaseInsensitive);
}

} // namespace corvane::voice
