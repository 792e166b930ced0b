pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui

// A message's files: pictures as tiles that open the preview, other files as a line with a
// save button. Pictures load lazily, decoded off the interface thread at the size shown.
Flow {
    id: list
    objectName: "messageAttachments"

    // Maps with id, fileName, sizeText, isImage and url.
    required property var attachments
    // The attachments being saved, by id.
    required property var saving
    // Fresh addresses by attachment id, once the service gave them.
    required property var addresses
    signal previewRequested(var attachment)
    signal addressWanted(var attachment)
    signal saveRequested(var attachment)

    spacing: Theme.gapSmall
    Accessible.role: Accessible.List
    Accessible.name: Tr.t("chat.attachmentsAria")

    Repeater {
        model: list.attachments
        delegate: Item {
            id: slot
            required property var modelData
            width: slot.modelData.isImage ? 220 : 300
            height: slot.modelData.isImage ? 190 : 56

                Rectangle {
                    id: tileBox
                    objectName: "attachmentTile_" + slot.modelData.fileName
                    visible: slot.modelData.isImage
                    width: 220
                    height: 190
                    radius: Theme.radius
                    color: Theme.raised
                    border.color: tileArea.containsMouse ? Theme.borderStrong : Theme.border
                    Accessible.role: Accessible.Button
                    Accessible.name: Tr.t("chat.imagePreviewButtonAria", { fileName: slot.modelData.fileName })
                    Image {
                        id: picture
                        x: 4
                        y: 4
                        width: parent.width - 8
                        height: 146
                        source: !slot.modelData.isImage ? ""
                                : list.addresses[slot.modelData.id] || slot.modelData.url
                        Component.onCompleted: {
                            if (slot.modelData.isImage)
                                list.addressWanted(slot.modelData)
                        }
                        asynchronous: true
                        // Each address is signed and short-lived: a cached picture would never be asked for
                        // again, and the cache would hold it to the end of the process.
                        cache: false
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 2 * width
                        sourceSize.height: 2 * height
                        clip: true
                    }
                    Text {
                        id: tileName
                        x: Theme.gapSmall
                        anchors.top: picture.bottom
                        anchors.topMargin: 4
                        width: parent.width - 2 * Theme.gapSmall
                        textFormat: Text.PlainText
                        text: slot.modelData.fileName
                        color: Theme.text
                        font.pixelSize: Theme.smallFontSize
                        elide: Text.ElideMiddle
                    }
                    Text {
                        x: Theme.gapSmall
                        anchors.top: tileName.bottom
                        textFormat: Text.PlainText
                        text: slot.modelData.sizeText
                        color: Theme.mutedText
                        font.pixelSize: 11
                    }
                    MouseArea {
                        id: tileArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: list.previewRequested(slot.modelData)
                    }
                    PlainToolTip {
                        visible: tileArea.containsMouse
                        delay: 500
                        text: slot.modelData.fileName
                    }
                }
                Rectangle {
                    objectName: "attachmentFile_" + slot.modelData.fileName
                    visible: !slot.modelData.isImage
                    width: 300
                    height: 56
                    radius: Theme.radius
                    color: Theme.raised
                    border.color: Theme.border
                    FileSymbol {
                        id: symbol
                        x: Theme.gap
                        anchors.verticalCenter: parent.verticalCenter
                        badge: slot.modelData.badge
                    }
                    Column {
                        anchors.left: symbol.right
                        anchors.leftMargin: Theme.gap
                        anchors.right: save.left
                        anchors.rightMargin: Theme.gapSmall
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: slot.modelData.fileName
                            color: Theme.accent
                            font.pixelSize: Theme.fontSize
                            elide: Text.ElideMiddle
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: slot.modelData.sizeText
                            color: Theme.mutedText
                            font.pixelSize: Theme.smallFontSize
                        }
                    }
                    QuietButton {
                        id: save
                        objectName: "saveAttachment_" + slot.modelData.fileName
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.gapSmall
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property bool busy: list.saving.indexOf(slot.modelData.id) >= 0
                        enabled: !save.busy
                        text: save.busy ? Tr.t("chat.savingFile") : Tr.t("common.save")
                        onClicked: list.saveRequested(slot.modelData)
                    }
                }
        }
    }
}
