import QtQuick
import Corvane.Ui

// The head of a dialog page: a kicker in the accent colour, the title and a line under it.
Column {
    property string kicker
    property string title
    property string subtitle
    width: parent ? parent.width : 0
    spacing: Theme.spacing / 2
    Text {
        textFormat: Text.PlainText
        text: parent.kicker.toUpperCase()
        color: Theme.accent
        font.pixelSize: Theme.smallFontSize
        font.letterSpacing: 1.2
        font.weight: Font.DemiBold
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        text: parent.title
        color: Theme.text
        font.pixelSize: Theme.titleFontSize
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        visible: text !== ""
        text: parent.subtitle
        color: Theme.mutedText
        font.pixelSize: Theme.fontSize
        lineHeight: 1.3
        wrapMode: Text.Wrap
    }
}
