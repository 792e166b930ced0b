import QtQuick

// A pin drawn with shapes, so it shows without an emoji font.
Item {
    id: glyph
    property color colour: "white"
    implicitWidth: 12
    implicitHeight: 14

    Rectangle {
        x: (glyph.width - width) / 2
        width: glyph.width * 0.7
        height: width
        radius: width / 2
        color: glyph.colour
    }
    Rectangle {
        x: (glyph.width - width) / 2
        y: glyph.width * 0.6
        width: Math.max(1.5, glyph.width * 0.14)
        height: glyph.height - y
        radius: width / 2
        color: glyph.colour
    }
}
