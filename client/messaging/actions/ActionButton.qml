import QtQuick
import QtQuick.Controls
import Corvane.Ui

// One button of a message's action bar: a glyph, its label for screen readers and as tooltip.
AbstractButton {
    id: button

    property string label
    property string glyph
    property bool danger: false
    // Drawn in place of the glyph when there is no fitting character.
    default property alias drawing: holder.data
    readonly property color ink: !button.enabled ? Theme.faintText
                               : button.danger && button.hovered ? Theme.danger
                               : button.hovered ? Theme.text : Theme.mutedText

    width: 30
    height: 28
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: button.label

    PlainToolTip {
        visible: button.hovered || button.visualFocus
        delay: 400
        text: button.label
    }
    background: Rectangle {
        radius: Theme.smallRadius
        color: button.pressed ? Theme.pressed : button.hovered ? Theme.hover : "transparent"
        border.width: button.visualFocus ? Theme.focusRingWidth : 0
        border.color: Theme.focusRing
    }
    contentItem: Item {
        id: holder
        Text {
            anchors.fill: parent
            visible: button.glyph !== ""
            textFormat: Text.PlainText
            text: button.glyph
            color: button.ink
            font.pixelSize: Theme.leadFontSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
