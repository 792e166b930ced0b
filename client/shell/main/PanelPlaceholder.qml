import QtQuick
import Corvane.Ui
import Corvane.Shell

// A panel whose content comes later, or a quiet notice in its place: a kicker, a title and a
// line of explanation, centred on the panel's surface.
Rectangle {
    id: placeholder

    property string kicker
    property string title
    property string body

    color: Theme.panel
    radius: Theme.cardRadius
    border.color: Theme.border
    border.width: 1

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.gapLarge, 320)
        spacing: Theme.gapSmall

        Text {
            textFormat: Text.PlainText
            visible: text.length > 0
            width: parent.width
            text: placeholder.kicker.toUpperCase()
            color: Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            visible: text.length > 0
            width: parent.width
            text: placeholder.title
            color: Theme.text
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            visible: text.length > 0
            width: parent.width
            text: placeholder.body
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            lineHeight: 1.25
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
