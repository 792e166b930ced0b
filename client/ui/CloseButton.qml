import QtQuick
import QtQuick.Controls
import Corvane.Ui

// The small cross in a panel's or dialog's corner, with its accessible label and tooltip.
AbstractButton {
    id: button

    // What the button closes, read by screen readers.
    property string label
    property string tooltip

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: button.label

    background: Rectangle {
        radius: Theme.radius
        color: button.pressed ? Theme.pressed : button.hovered ? Theme.hover : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.focusRing
    }
    PlainToolTip {
        visible: button.tooltip !== "" && (button.hovered || button.visualFocus)
        delay: 500
        text: button.tooltip
    }

    contentItem: Item {
        id: cross
        readonly property color ink: button.hovered ? Theme.text : Theme.mutedText
        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 1.5
            antialiasing: true
            rotation: 45
            color: cross.ink
        }
        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 1.5
            antialiasing: true
            rotation: -45
            color: cross.ink
        }
    }
}
