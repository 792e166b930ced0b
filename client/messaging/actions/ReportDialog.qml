import QtQuick
import QtQuick.Controls
import Corvane.Ui

// Asks for an optional reason before a message is reported; cancelling reports nothing.
Popup {
    id: dialog
    objectName: "reportDialog"

    property string messageId: ""

    signal reported(string messageId, string reason)

    function ask(messageId) {
        dialog.messageId = messageId
        reason.text = ""
        dialog.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Theme.gapLarge : 420, 420)
    padding: Theme.gapLarge
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Theme.scrim }
    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.border
    }

    contentItem: Column {
        spacing: Theme.gap
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("chat.action.report")
            color: Theme.text
            font.pixelSize: Theme.leadFontSize
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("chat.reportPrompt")
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
        }
        TextField {
            id: reason
            objectName: "reportReason"
            width: parent.width
            maximumLength: 500
            color: Theme.text
            font.pixelSize: Theme.fontSize
            Accessible.name: Tr.t("messageActions.reportReason")
            background: Rectangle {
                implicitHeight: 36
                radius: Theme.radius
                color: Theme.field
                border.color: reason.activeFocus ? Theme.focusRing : Theme.border
            }
            onAccepted: send.clicked()
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.gap
            QuietButton {
                objectName: "reportCancel"
                text: Tr.t("common.cancel")
                onClicked: dialog.close()
            }
            AccentButton {
                id: send
                objectName: "reportSend"
                text: Tr.t("messageActions.reportSend")
                onClicked: {
                    dialog.close()
                    dialog.reported(dialog.messageId, reason.text)
                }
            }
        }
    }
    onOpened: reason.forceActiveFocus()
}
