import QtQuick
import QtQuick.Controls
import Corvane.Ui

// One message in the pins or search panel: author, time and excerpt; pressing it jumps there.
AbstractButton {
    id: entry

    // messageId, author, time, excerpt
    required property var modelData

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: column.implicitHeight + 2 * Theme.gapSmall
    Accessible.role: Accessible.Button
    Accessible.name: entry.modelData.author + ": " + entry.modelData.excerpt

    background: Rectangle {
        radius: Theme.radius
        color: entry.pressed ? Theme.pressed : entry.hovered ? Theme.hover : Theme.raised
        border.width: entry.visualFocus ? Theme.focusRingWidth : 1
        border.color: entry.visualFocus ? Theme.focusRing : Theme.border
    }
    contentItem: Item {
        Column {
            id: column
            x: Theme.gap - entry.leftPadding
            y: Theme.gapSmall - entry.topPadding
            width: entry.width - 2 * Theme.gap
            spacing: 2
            Row {
                width: parent.width
                spacing: Theme.gapSmall
                Text {
                    id: author
                    textFormat: Text.PlainText
                    text: entry.modelData.author
                    color: Theme.text
                    font.pixelSize: Theme.smallFontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, parent.width - time.width - Theme.gapSmall)
                }
                Text {
                    id: time
                    textFormat: Text.PlainText
                    text: entry.modelData.time
                    color: Theme.faintText
                    font.pixelSize: 11
                }
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: entry.modelData.excerpt
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }
        }
    }
}
