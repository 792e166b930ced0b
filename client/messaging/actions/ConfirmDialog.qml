import QtQuick
import QtQuick.Controls
import Corvane.Ui

// Asks one question before an action that cannot be taken back.
Popup {
    id: dialog

    property string title
    property string question
    property string confirmText
    // What the answer is about (a message id).
    property string subject: ""

    signal confirmed(string subject)

    function ask(subject) {
        dialog.subject = subject
        dialog.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Theme.gapLarge : 400, 400)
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
            text: dialog.title
            color: Theme.text
            font.pixelSize: Theme.leadFontSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: dialog.question
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.gap
            QuietButton {
                objectName: dialog.objectName + "Cancel"
                text: Tr.t("common.cancel")
                onClicked: dialog.close()
            }
            AccentButton {
                id: confirm
                objectName: dialog.objectName + "Confirm"
                text: dialog.confirmText
                onClicked: {
                    dialog.close()
                    dialog.confirmed(dialog.subject)
                }
            }
        }
    }
    onOpened: confirm.forceActiveFocus()
}
