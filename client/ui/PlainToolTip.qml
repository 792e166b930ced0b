import QtQuick
import QtQuick.Controls
import Corvane.Ui

// A tooltip in the interface's colours, above the item it belongs to. Its text is plain: a
// tooltip often names a server or a person, and the style's own tooltip reads rich text.
ToolTip {
    id: tip
    y: -height - 8
    contentItem: Text {
        textFormat: Text.PlainText
        text: tip.text
        color: Theme.text
        font.pixelSize: Theme.fontSize
    }
    background: Rectangle {
        color: Theme.raised
        radius: Theme.radius
        border.color: Theme.border
    }
}
