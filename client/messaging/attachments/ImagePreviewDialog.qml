import QtQuick
import QtQuick.Controls
import Corvane.Ui

// A picture of a message over the whole window: its name and size, save and close. Escape or a
// press beside the picture closes it.
Popup {
    id: dialog
    objectName: "imagePreview"

    // The attachment shown: a map with id, fileName, sizeText and url.
    property var attachment: ({})
    property bool saving: false
    // Fresh addresses by attachment id, once the service gave them.
    property var addresses: ({})
    signal saveRequested(var attachment)

    function show(attachment) {
        dialog.attachment = attachment
        dialog.open()
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    background: Rectangle { color: Theme.scrim }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: Tr.t("chat.imagePreviewDialogAria", { fileName: dialog.attachment.fileName || "" })
        // A press on the backdrop closes; the toolbar and the picture keep theirs.
        MouseArea {
            anchors.fill: parent
            onClicked: dialog.close()
        }
        Rectangle {
            id: toolbar
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 52
            color: Theme.surface
            MouseArea { anchors.fill: parent }
            Column {
                anchors.left: parent.left
                anchors.leftMargin: Theme.gapLarge
                anchors.right: tools.left
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.attachment.fileName || ""
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideMiddle
                }
                Text {
                    textFormat: Text.PlainText
                    text: dialog.attachment.sizeText || ""
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
            }
            Row {
                id: tools
                anchors.right: parent.right
                anchors.rightMargin: Theme.gap
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.gapSmall
                QuietButton {
                    objectName: "previewSave"
                    enabled: !dialog.saving
                    text: dialog.saving ? Tr.t("chat.savingFile") : Tr.t("common.save")
                    onClicked: dialog.saveRequested(dialog.attachment)
                }
                CloseButton {
                    anchors.verticalCenter: parent.verticalCenter
                    label: Tr.t("chat.imagePreviewClose")
                    tooltip: Tr.t("chat.imagePreviewClose")
                    onClicked: dialog.close()
                }
            }
        }
        Image {
            id: picture
            anchors.top: toolbar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.gapHuge
            source: !dialog.opened ? ""
                    : dialog.addresses[dialog.attachment.id] || dialog.attachment.url || ""
            asynchronous: true
            // Each address is signed and short-lived: a cached picture would never be asked for
            // again, and the cache would hold it to the end of the process.
            cache: false
            fillMode: Image.PreserveAspectFit
            sourceSize.width: width
            sourceSize.height: height
            MouseArea {
                anchors.centerIn: parent
                width: picture.paintedWidth
                height: picture.paintedHeight
            }
        }
        Text {
            anchors.centerIn: picture
            visible: picture.status !== Image.Ready
            textFormat: Text.PlainText
            text: Tr.t("chat.imageLoading")
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
        }
    }
}
