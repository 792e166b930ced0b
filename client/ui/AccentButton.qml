import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui

// The card's main action: accent filled, lighter on hover, darker when pressed, a ring when it
// has keyboard focus, and a spinner while its work runs. Enter activates it like Space does.
Button {
    id: button

    property bool busy: false

    implicitHeight: 44
    font.pixelSize: Theme.fontSize
    font.weight: Font.DemiBold
    hoverEnabled: true

    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.spacing + 2

        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.busy
            running: button.busy
            implicitWidth: 18
            implicitHeight: 18
            palette.dark: Theme.textOnAccent
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: Theme.textOnAccent
            opacity: button.enabled || button.busy ? 1 : 0.6
        }
        }
    }

    background: Rectangle {
        radius: Theme.radius
        color: !button.enabled ? Theme.accentPressed
             : button.down ? Theme.accentPressed
             : button.hovered ? Theme.accentHover : Theme.accent
        opacity: button.enabled || button.busy ? 1 : 0.55

        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: parent.radius + 4
            color: "transparent"
            border.width: Theme.focusRingWidth
            border.color: Theme.focusRing
            visible: button.visualFocus
        }
    }
}
