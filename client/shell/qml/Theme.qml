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

    // Raised panels (dialogs, pop-ups) and what sits on top of the accent.
    readonly property color raised: "#23252b"
    readonly property color border: "#2e3139"
    readonly property color scrim: "#99000000"
    readonly property color textOnAccent: "#ffffff"
    readonly property color focusRing: accent
    readonly property int radius: 8
    readonly property int spacing: 8
    readonly property int fontSmall: 12
    readonly property int fontBody: 14
    readonly property int fontTitle: 18
}
