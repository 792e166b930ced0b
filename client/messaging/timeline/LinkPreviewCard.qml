import QtQuick
import Corvane.Ui

// The preview the service made for a message's link: site, title, description and, where the
// network policy lets it be fetched, the picture (decoded off the interface thread).
Rectangle {
    id: card
    objectName: "linkPreviewCard"

    required property string site
    required property string title
    required property string description
    required property string url
    required property string image
    signal activated(string url, string title)

    implicitHeight: Math.max(column.implicitHeight, picture.height) + 2 * Theme.gap
    radius: Theme.radius
    color: Theme.raised
    border.color: cardArea.containsMouse ? Theme.borderStrong : Theme.border

    Rectangle {
        width: 3
        height: parent.height - 2 * Theme.gap
        x: 0
        y: Theme.gap
        color: Theme.accent
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: picture.left
        anchors.top: parent.top
        anchors.margins: Theme.gap
        spacing: 4

        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: card.site
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: card.title !== "" ? card.title : card.site
            color: Theme.accent
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: card.description !== ""
            textFormat: Text.PlainText
            text: card.description
            color: Theme.text
            font.pixelSize: Theme.smallFontSize
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }

    Rectangle {
        id: picture
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.gap
        width: 72
        height: 72
        radius: Theme.smallRadius
        color: Theme.surface

        Image {
            anchors.fill: parent
            visible: card.image !== ""
            source: card.image
            asynchronous: true
            cache: true
            sourceSize.width: 144
            sourceSize.height: 144
            fillMode: Image.PreserveAspectCrop
        }
        Text {
            anchors.centerIn: parent
            visible: card.image === ""
            textFormat: Text.PlainText
            text: "\u2197"
            color: Theme.faintText
            font.pixelSize: 24
        }
    }

    MouseArea {
        id: cardArea
        anchors.fill: parent
        enabled: card.url !== ""
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.activated(card.url, card.title !== "" ? card.title : card.site)
    }
}
