import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Servers

// The confirmation before leaving a server or deleting it. Deleting needs the server's name
// typed exactly; Enter in that field confirms and Escape cancels. A failure keeps the dialog
// open (the model reports it as a toast).
Popup {
    id: dialog
    objectName: "serverRemovalDialog"

    required property ServerRemovalModel model

    readonly property bool deleting: dialog.model.deleting

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 48 : 460)
    modal: true
    focus: true
    padding: Theme.gapLarge + 4
    closePolicy: dialog.model.busy ? Popup.NoAutoClose
                                   : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: {
        if (dialog.deleting)
            confirmField.input.forceActiveFocus()
        else
            cancelButton.forceActiveFocus()
    }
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

    Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    background: Rectangle {
        color: Theme.raised
        radius: Theme.cardRadius
        border.color: dialog.deleting ? Theme.danger : Theme.border
    }

    contentItem: Column {
        spacing: Theme.gap
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        Item {
            width: parent.width
            height: closeButton.height

            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("serverManage.kicker").toUpperCase()
                color: dialog.deleting ? Theme.danger : Theme.accent
                font.pixelSize: Theme.smallFontSize
                font.letterSpacing: 1.2
                font.weight: Font.DemiBold
            }
            CloseButton {
                id: closeButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: !dialog.model.busy
                label: Tr.t("common.close")
                tooltip: label
                onClicked: dialog.close()
            }
        }

        Text {
            id: title
            textFormat: Text.PlainText
            width: parent.width
            text: Tr.t(dialog.model.titleKey)
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: Tr.t(dialog.model.bodyKey)
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            lineHeight: 1.3
            wrapMode: Text.Wrap
        }

        Rectangle {
            width: parent.width
            height: serverColumn.implicitHeight + 2 * Theme.gap
            radius: Theme.radius
            color: dialog.deleting ? Theme.dangerSoft : Theme.panel
            border.color: Theme.border

            Column {
                id: serverColumn
                anchors.fill: parent
                anchors.margins: Theme.gap
                spacing: Theme.spacing / 2

                Text {
                    objectName: "removalServerName"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.model.serverName
                    color: Theme.text
                    font.pixelSize: Theme.leadFontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: Tr.t(dialog.model.detailKey)
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    wrapMode: Text.Wrap
                }
            }
        }

        FormField {
            id: confirmField
            objectName: "removalConfirmField"
            width: parent.width
            visible: dialog.deleting
            label: Tr.t("serverManage.confirmLabel")
            placeholder: dialog.model.serverName
            hint: Tr.t("serverManage.confirmHint", { name: dialog.model.serverName })
            value: dialog.model.confirmation
            input.enabled: !dialog.model.busy
            onEdited: text => dialog.model.confirmation = text
            input.onAccepted: dialog.model.confirm()
        }

        Row {
            anchors.right: parent.right
            spacing: Theme.spacing

            Button {
                id: cancelButton
                objectName: "cancelRemoval"
                text: Tr.t("common.cancel")
                enabled: !dialog.model.busy
                hoverEnabled: true
                onClicked: dialog.close()
                Keys.onReturnPressed: dialog.close()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: cancelButton.text
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 96
                    implicitHeight: 40
                    radius: Theme.radius
                    color: cancelButton.down ? Theme.pressed
                         : cancelButton.hovered ? Theme.hover : "transparent"
                    border.width: cancelButton.visualFocus ? Theme.focusRingWidth : 1
                    border.color: cancelButton.visualFocus ? Theme.focusRing : Theme.border
                }
            }

            Button {
                id: confirmButton
                objectName: "confirmRemoval"
                enabled: dialog.model.canConfirm
                hoverEnabled: true
                text: Tr.t(dialog.model.confirmKey)
                onClicked: dialog.model.confirm()
                Keys.onReturnPressed: dialog.model.confirm()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: confirmButton.text
                    color: Theme.textOnAccent
                    opacity: confirmButton.enabled ? 1 : 0.6
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 140
                    implicitHeight: 40
                    radius: Theme.radius
                    color: Theme.danger
                    opacity: !confirmButton.enabled ? 0.45 : confirmButton.down ? 0.8
                           : confirmButton.hovered ? 0.92 : 1
                    border.width: confirmButton.visualFocus ? Theme.focusRingWidth : 0
                    border.color: Theme.focusRing
                }
            }
        }
    }
}
