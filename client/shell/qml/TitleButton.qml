import QtQuick
import Corvane.Shell

// One control of the title bar: a glyph drawn from rectangles (the software renderer draws these
// cheaply), with its accessible label, also shown as a tooltip below it (the bar is at the
// window's top edge).
Rectangle {
    id: button

    required property string label
    // "minimise", "maximise", "restore" or "close"
    required property string glyph
    signal activated

    width: 46
    height: Theme.titleBarHeight
    color: mouse.pressed ? Theme.pressed : mouse.containsMouse ? Theme.hover : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.activated()

    readonly property color glyphColor: button.glyph === "close" && mouse.containsMouse
                                        ? Theme.accent : Theme.text

    Rectangle {
        visible: button.glyph === "minimise"
        anchors.centerIn: parent
        width: 10
        height: 1
        color: button.glyphColor
    }
    Rectangle {
        visible: button.glyph === "maximise" || button.glyph === "restore"
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: button.glyph === "restore" ? -1 : 0
        anchors.verticalCenterOffset: button.glyph === "restore" ? 1 : 0
        width: button.glyph === "restore" ? 8 : 10
        height: width
        color: "transparent"
        border.color: button.glyphColor
        border.width: 1
    }
    Rectangle {
        visible: button.glyph === "restore"
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: 2
        anchors.verticalCenterOffset: -2
        width: 8
        height: 8
        color: "transparent"
        border.color: button.glyphColor
        border.width: 1
        z: -1
    }
    Repeater {
        model: button.glyph === "close" ? [45, -45] : []
        Rectangle {
            required property int modelData
            anchors.centerIn: parent
            width: 13
            height: 1
            antialiasing: true
            rotation: modelData
            color: button.glyphColor
        }
    }

    PlainToolTip {
        visible: mouse.containsMouse
        delay: 600
        text: button.label
        y: button.height + 4
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.activated()
    }
}
