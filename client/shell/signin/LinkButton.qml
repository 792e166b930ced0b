import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui
import Corvane.Shell

// A quiet text action in the accent colour, underlined on hover, with a focus ring.
AbstractButton {
    id: link

    property int pixelSize: Theme.fontSize

    hoverEnabled: true
    padding: 2
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: label.implicitHeight + topPadding + bottomPadding

    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()

    contentItem: Text {
        textFormat: Text.PlainText
        id: label
        text: link.text
        color: link.down ? Theme.accentPressed : link.hovered ? Theme.accentHover : Theme.accent
        font.pixelSize: link.pixelSize
        font.weight: Font.DemiBold
        font.underline: link.hovered
    }

    background: Rectangle {
        color: "transparent"
        radius: Theme.smallRadius
        border.width: Theme.focusRingWidth
        border.color: Theme.focusRing
        visible: link.visualFocus
    }

    Accessible.role: Accessible.Button
    Accessible.name: link.text
}
