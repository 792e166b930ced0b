pragma Singleton
import QtQuick

// Calm dark surfaces with a single accent colour.
QtObject {
    readonly property color background: "#16171b"
    readonly property color surface: "#1d1f24"
    readonly property color titleBar: "#121316"
    readonly property color hover: "#2a2d34"
    readonly property color pressed: "#33363e"
    readonly property color text: "#dcdee3"
    readonly property color mutedText: "#8d919b"
    readonly property color accent: "#5b8def"
    readonly property int titleBarHeight: 34

    // Notices: each kind keeps the calm surface and marks itself with one colour.
    readonly property color success: "#4caf7d"
    readonly property color danger: "#e05d5d"
    readonly property color info: accent
    readonly property int spacing: 8
    readonly property int radius: 8
    readonly property int fontSize: 13
}
