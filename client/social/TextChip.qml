import QtQuick
import Corvane.Ui

// A small rounded label: a type, a time, a member's name.
Rectangle {
    id: chip

    property alias text: chipText.text

    width: chipText.implicitWidth + 2 * Theme.gapSmall
    height: chipText.implicitHeight + 6
    radius: height / 2
    color: Theme.raised
    border.color: Theme.border

    Text {
        id: chipText
        anchors.centerIn: parent
        textFormat: Text.PlainText
        color: Theme.mutedText
        font.pixelSize: Theme.smallFontSize
    }
}
