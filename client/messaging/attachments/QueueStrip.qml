pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Messaging

// The files of the next message: a thumbnail for pictures, a symbol for other files, the name,
// the size with the upload's state, and a remove button. A failed entry is marked in red.
Item {
    id: strip
    objectName: "attachmentQueue"

    required property AttachmentQueue queue

    visible: strip.queue.count > 0
    implicitHeight: visible ? 76 : 0
    Accessible.role: Accessible.List
    Accessible.name: Tr.t("chat.attachments")

    ListView {
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: Theme.gapSmall
        model: strip.queue
        clip: true
        delegate: Rectangle {
            id: entry
            required property string entryId
            required property string name
            required property string statusText
            required property bool failed
            required property bool image
            required property var thumbnail
            required property string badge
            required property real progress
            objectName: "queued_" + entry.name
            width: 220
            height: 76
            radius: Theme.radius
            color: entry.failed ? Theme.dangerSoft : Theme.raised
            border.color: entry.failed ? Theme.danger : Theme.border

            Rectangle {
                id: preview
                x: Theme.gapSmall
                anchors.verticalCenter: parent.verticalCenter
                width: 60
                height: 60
                radius: Theme.smallRadius
                color: Theme.surface
                clip: true
                ThumbnailImage {
                    anchors.fill: parent
                    image: entry.thumbnail
                    visible: entry.image
                }
                FileSymbol {
                    anchors.centerIn: parent
                    visible: !entry.image
                    badge: entry.badge
                }
            }
            Column {
                anchors.left: preview.right
                anchors.leftMargin: Theme.gapSmall
                anchors.right: remove.left
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    id: nameText
                    width: parent.width
                    textFormat: Text.PlainText
                    text: entry.name
                    color: Theme.text
                    font.pixelSize: Theme.smallFontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideMiddle
                    HoverHandler { id: nameHover }
                    PlainToolTip {
                        visible: nameHover.hovered
                        delay: 500
                        text: entry.name
                    }
                }
                Text {
                    objectName: "queuedStatus_" + entry.name
                    width: parent.width
                    textFormat: Text.PlainText
                    text: entry.statusText
                    color: entry.failed ? Theme.danger : Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            CloseButton {
                id: remove
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 2
                enabled: !strip.queue.locked
                label: Tr.t("chat.removeAttachment")
                tooltip: Tr.t("chat.removeAttachment")
                onClicked: strip.queue.remove(entry.entryId)
            }
            // The bytes sent of an upload under way.
            Rectangle {
                objectName: "queuedProgress_" + entry.name
                visible: entry.progress >= 0
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 1
                height: 3
                radius: 1.5
                width: Math.max(0, entry.progress) * (parent.width - 2)
                color: Theme.accent
            }
        }
    }
}
