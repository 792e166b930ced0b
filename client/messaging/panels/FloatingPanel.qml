import QtQuick
import Corvane.Ui

// The frame of a panel floating over the channel view's top right: kicker, title, a count
// line and the close button above a body that scrolls. Presses inside stay inside.
Rectangle {
    id: panel

    property string kicker
    property string title
    property string countLine
    property string closeLabel
    default property alias body: content.data

    signal closeRequested()

    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.borderStrong
    height: Math.min(maximumHeight, header.height + content.implicitHeight + 3 * Theme.gap)
    property real maximumHeight: 400

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: header
        x: Theme.gap
        y: Theme.gap
        width: parent.width - 2 * Theme.gap
        height: heading.implicitHeight
        Column {
            id: heading
            width: parent.width - close.width - Theme.gap
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: panel.kicker.toUpperCase()
                color: Theme.accent
                font.pixelSize: 11
                font.letterSpacing: 1.2
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: panel.title
                color: Theme.text
                font.pixelSize: Theme.leadFontSize
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                objectName: panel.objectName + "Count"
                textFormat: Text.PlainText
                text: panel.countLine
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
            }
        }
        CloseButton {
            id: close
            objectName: panel.objectName + "Close"
            anchors.right: parent.right
            label: panel.closeLabel
            tooltip: panel.closeLabel
            onClicked: panel.closeRequested()
        }
    }

    Flickable {
        x: Theme.gap
        y: header.y + header.height + Theme.gap
        width: parent.width - 2 * Theme.gap
        height: parent.height - y - Theme.gap
        clip: true
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: content
            width: parent.width
            spacing: Theme.gapSmall
        }
    }
}
