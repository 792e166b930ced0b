pragma Singleton
import QtQuick

// Calm dark surfaces with a single accent colour. Sizes follow a 4 px grid.
QtObject {
    readonly property color background: "#16171b"
    readonly property color surface: "#1d1f24"
    readonly property color raised: "#24272d"
    readonly property color card: "#212329"
    readonly property color titleBar: "#121316"
    readonly property color border: "#2e3138"
    readonly property color hover: "#2a2d34"
    readonly property color pressed: "#33363e"
    readonly property color text: "#dcdee3"
    readonly property color mutedText: "#8d919b"
    readonly property color faintText: "#646873"
    readonly property color accent: "#5b8def"
    readonly property color accentHover: "#6f9bf2"
    readonly property color accentPressed: "#4a7bdc"
    readonly property color textOnAccent: "#ffffff"
    readonly property color focusRing: "#8fb1f5"
    readonly property color success: "#3fae7a"
    readonly property color warning: "#d9a441"
    readonly property color danger: "#e0585b"
    readonly property color info: accent
    readonly property color bannerBackground: "#2a2420"
    readonly property color scrim: "#99000000"

    readonly property int titleBarHeight: 34
    readonly property int spacing: 8
    readonly property int radius: 8
    readonly property int smallRadius: 4
    readonly property int fontSize: 14
    readonly property int smallFontSize: 12
    readonly property int titleFontSize: 20
    readonly property int headlineFontSize: 28

    // Forms: the sunken field, a firmer hairline, tinted accent and danger backgrounds, and the
    // larger steps and type of a card that stands alone on the page.
    readonly property color field: "#15161a"
    readonly property color borderStrong: "#444854"
    readonly property color accentSoft: "#1f2a40"
    readonly property color dangerSoft: "#33222a"
    readonly property int gap: 12
    readonly property int gapLarge: 20
    readonly property int gapHuge: 32
    readonly property int cardRadius: 12
    readonly property int leadFontSize: 16
    readonly property int pageTitleFontSize: 24
    readonly property int heroFontSize: 32
    readonly property int focusRingWidth: 2

    // The main view's panels: a surface a step below the cards, and the small step of its grid.
    readonly property color panel: "#1b1d22"
    readonly property int gapSmall: 6

    // Image.fillMode that keeps a picture's proportions and crops it to fill its box (avatars,
    // server icons); the value of Qt's enumerator, named here once.
    readonly property int imageCoverFill: 2
}
