import QtQuick

// A loudspeaker with one sound wave, the mark of a voice channel; drawn from rectangles so it
// needs no icon font.
Item {
    id: glyph

    property color colour: "white"

    implicitWidth: 16
    implicitHeight: 16

    Item {
        width: 16
        height: 16
        anchors.centerIn: parent
        scale: Math.min(glyph.width, glyph.height) / 16

        Rectangle { x: 0.5; y: 5; width: 4; height: 6; radius: 1; color: glyph.colour }
        Rectangle { x: 3.5; y: 2; width: 5; height: 12; radius: 2; color: glyph.colour }
        Item {
            x: 10
            y: 2.5
            width: 6
            height: 11
            clip: true
            Rectangle {
                x: -5.5
                width: 11
                height: 11
                radius: 5.5
                color: "transparent"
                border.width: 1.5
                border.color: glyph.colour
            }
        }
    }
}
