import QtQuick
import QtQuick.Templates as T
import Corvane.Ui

// The interface's check box square with its tick, drawn from rectangles: the style's own
// indicator is an image that Qt Quick keeps in its pixmap cache past the end of the process.
Rectangle {
    id: box

    required property T.AbstractButton control

    implicitWidth: 20
    implicitHeight: 20
    radius: 5
    color: box.control.checked ? Theme.accent : Theme.field
    border.width: box.control.visualFocus ? Theme.focusRingWidth : 1
    border.color: box.control.visualFocus || box.control.checked ? Theme.accent
                : box.control.hovered ? Theme.mutedText : Theme.borderStrong

    // A tick from two strokes; the software renderer draws them cheaply.
    Rectangle {
        visible: box.control.checked
        x: 3.2
        y: 11
        width: 6.5
        height: 2
        radius: 1
        rotation: 45
        antialiasing: true
        color: Theme.textOnAccent
    }
    Rectangle {
        visible: box.control.checked
        x: 6.2
        y: 9
        width: 11.5
        height: 2
        radius: 1
        rotation: -45
        antialiasing: true
        color: Theme.textOnAccent
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 8
        color: "transparent"
        border.width: Theme.focusRingWidth
        border.color: Theme.focusRing
        visible: box.control.visualFocus
    }
}
