import QtQuick
import Corvane.Ui

// The title of a group of controls with up to two optional lines under it.
Column {
    property string title
    property string subtitle
    property string detail
    width: parent ? parent.width : 0
    spacing: 2
    Text {
        textFormat: Text.PlainText
        width: parent.width
        text: parent.title
        color: Theme.text
        font.pixelSize: Theme.fontSize
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        visible: text !== ""
        text: parent.subtitle
        color: Theme.mutedText
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.Wrap
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        visible: text !== ""
        text: parent.detail
        color: Theme.mutedText
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.Wrap
    }
}
