import QtQuick
import QtQuick.Controls
import Corvane.Ui

// A secondary action: outlined, filled on hover.
Button {
    id: quiet
    hoverEnabled: true
    leftPadding: Theme.gap + 4
    rightPadding: Theme.gap + 4
    contentItem: Text {
        textFormat: Text.PlainText
        text: quiet.text
        color: quiet.enabled ? Theme.text : Theme.faintText
        font.pixelSize: Theme.fontSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 34
        radius: Theme.radius
        color: quiet.down ? Theme.pressed : quiet.hovered ? Theme.hover : "transparent"
        border.width: quiet.visualFocus ? Theme.focusRingWidth : 1
        border.color: quiet.visualFocus ? Theme.focusRing : Theme.border
    }
}
