import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Shell

// An invite opened before this sign-in: which server it leads to, and the user's choice to
// join it or drop it. Escape or a press outside drops it too.
Popup {
    id: dialog
    objectName: "keptInviteDialog"

    required property KeptInviteModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    modal: true
    focus: true
    padding: Theme.gapLarge + 4
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: joinButton.forceActiveFocus()
    onClosed: dialog.model.cancel()

    function follow() {
        if (dialog.model.shown)
            dialog.open()
        else
            dialog.close()
    }
    Connections {
        target: dialog.model
        function onChanged() {
            dialog.follow()
        }
    }
    Component.onCompleted: dialog.follow()

    Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    background: Rectangle {
        color: Theme.raised
        radius: Theme.cardRadius
        border.color: Theme.border
    }

    contentItem: Column {
        spacing: Theme.gap
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        Text {
            id: title
            objectName: "keptInviteTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: dialog.model.titleText
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "keptInviteMembers"
            width: parent.width
            text: dialog.model.membersText
            textFormat: Text.PlainText
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
        }
        Text {
            width: parent.width
            text: dialog.model.bodyText
            textFormat: Text.PlainText
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            lineHeight: 1.3
            wrapMode: Text.Wrap
        }

        Row {
            anchors.right: parent.right
            spacing: Theme.spacing

            QuietButton {
                objectName: "keptInviteCancel"
                text: Tr.t("common.cancel")
                onClicked: dialog.model.cancel()
            }
            AccentButton {
                id: joinButton
                objectName: "keptInviteJoin"
                text: Tr.t("app.invite.join")
                onClicked: dialog.model.join()
            }
        }
    }
}
