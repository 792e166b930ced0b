import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Social

// Renaming the open group. Enter saves; nothing closes it while it saves.
Popup {
    id: dialog
    objectName: "renameGroupDialog"

    required property RenameGroupModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    modal: true
    focus: true
    padding: Theme.gapLarge
    closePolicy: dialog.model.saving ? Popup.NoAutoClose
                                     : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: nameField.forceActiveFocus()
    onClosed: dialog.model.close()

    Connections {
        target: dialog.model
        function onOpenChanged() {
            if (dialog.model.isOpen)
                dialog.open()
            else
                dialog.close()
        }
    }
    Component.onCompleted: {
        if (dialog.model.isOpen)
            dialog.open()
    }

    Overlay.modal: Rectangle { color: Theme.scrim }
    background: Rectangle {
        color: Theme.raised
        radius: Theme.cardRadius
        border.color: Theme.border
    }

    contentItem: Column {
        spacing: Theme.gap
        Accessible.role: Accessible.Dialog
        Accessible.name: Tr.t("social.rename.title")

        Text {
            textFormat: Text.PlainText
            text: Tr.t("social.rename.kicker").toUpperCase()
            color: Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("social.rename.title")
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("social.rename.body")
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            text: Tr.t("social.rename.headingKicker").toUpperCase() + " · "
                  + Tr.t("social.rename.heading")
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
        }
        TextField {
            id: nameField
            objectName: "renameGroupName"
            width: parent.width
            maximumLength: 64
            text: dialog.model.name
            enabled: !dialog.model.saving
            onTextEdited: dialog.model.name = text
            onAccepted: dialog.model.submit()

            Text {
                textFormat: Text.PlainText
                x: nameField.leftPadding
                y: nameField.topPadding
                width: nameField.width - nameField.leftPadding - nameField.rightPadding
                visible: nameField.length === 0 && nameField.preeditText === ""
                text: Tr.t("social.rename.placeholder")
                font: nameField.font
                color: Theme.faintText
                elide: Text.ElideRight
            }
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.gapSmall
            QuietButton {
                text: Tr.t("common.cancel")
                enabled: !dialog.model.saving
                onClicked: dialog.model.close()
            }
            AccentButton {
                objectName: "renameGroupSubmit"
                implicitHeight: 36
                text: dialog.model.saving ? Tr.t("social.rename.saving")
                                          : Tr.t("social.rename.submit")
                busy: dialog.model.saving
                enabled: dialog.model.canSubmit
                onClicked: dialog.model.submit()
            }
        }
    }
}
