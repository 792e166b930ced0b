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

    // Panels, cards and the lines between them.
    readonly property color panel: "#1b1d22"
    readonly property color raised: "#23262d"
    readonly property color border: "#2b2e36"
    readonly property color faintText: "#626773"
    readonly property color accentSoft: "#243250"
    readonly property color accentText: "#ffffff"
    readonly property color danger: "#e5707a"
    readonly property color focusRing: accent

    readonly property int radius: 12
    readonly property int radiusSmall: 8
    readonly property int gap: 12
    readonly property int gapSmall: 6
    readonly property int gapLarge: 20
    readonly property int railHeight: 64

    readonly property int fontSmall: 11
    readonly property int fontBody: 13
    readonly property int fontLarge: 15
    readonly property int fontTitle: 18
    readonly property int fontHero: 22
}
