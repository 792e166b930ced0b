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

    // Cards, fields and controls: layered surfaces, hairlines, the accent's states and the one
    // warning colour for errors.
    readonly property color card: "#1f2127"
    readonly property color field: "#15161a"
    readonly property color border: "#2e3139"
    readonly property color borderStrong: "#444854"
    readonly property color faintText: "#6a6e78"
    readonly property color accentHover: "#719cf1"
    readonly property color accentPressed: "#4a7bdc"
    readonly property color accentSoft: "#1f2a40"
    readonly property color textOnAccent: "#ffffff"
    readonly property color danger: "#e06c6e"
    readonly property color dangerSoft: "#33222a"

    // Spacing steps, corner radii and type sizes.
    readonly property int gapSmall: 6
    readonly property int gap: 12
    readonly property int gapLarge: 20
    readonly property int gapHuge: 32
    readonly property int radiusSmall: 8
    readonly property int radius: 14
    readonly property int fontSmall: 12
    readonly property int fontBody: 14
    readonly property int fontLead: 16
    readonly property int fontTitle: 24
    readonly property int fontHero: 34
    readonly property int focusRing: 2
}
