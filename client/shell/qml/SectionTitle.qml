import QtQuick
import QtQuick.Controls
import Corvane.Shell

// The title of a group of controls with an optional line under it.
Column {
    property string title
    property string subtitle
    width: parent ? parent.width : 0
    spacing: 2
    Text {
        width: parent.width
        text: parent.title
        color: Theme.text
        font.pixelSize: Theme.fontSize
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    Text {
        width: parent.width
        visible: text !== ""
        text: parent.subtitle
        color: Theme.mutedText
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.Wrap
    }
}

// A switch: the track and knob are drawn here so they follow the theme.
