import QtQuick
import QtQuick.Controls
import Corvane.Shell

// The confirmation before leaving a server or deleting it. Deleting needs the server's name
// typed exactly; Enter in that field confirms and Escape cancels. A failure keeps the dialog
// open (the model reports it as a toast).
Popup {
    id: dialog
    objectName: "serverRemovalDialog"

    required property ServerRemovalModel model
    // The LocaleController ("locale" is taken by the Popup's own Locale).
    required property var l10n

    readonly property bool deleting: dialog.model.action === "delete"

    function phrase(key, values) {
        return dialog.l10n.revision >= 0 ? dialog.l10n.t(key, values || {}) : ""
    }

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
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.phrase("serverManage.kicker").toUpperCase()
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
                label: dialog.phrase("common.close")
                tooltip: label
                onClicked: dialog.close()
            }
        }

        Text {
            id: title
            width: parent.width
            text: dialog.phrase(dialog.deleting ? "serverManage.title.delete"
                                                : "serverManage.title.leave")
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: dialog.phrase(dialog.deleting ? "serverManage.body.delete"
                                                : "serverManage.body.leave")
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
                    width: parent.width
                    text: dialog.phrase(dialog.deleting ? "serverManage.detail.delete"
                                                        : "serverManage.detail.leave")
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
            label: dialog.phrase("serverManage.confirmLabel")
            placeholder: dialog.model.serverName
            hint: dialog.phrase("serverManage.confirmHint", { name: dialog.model.serverName })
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
                text: dialog.phrase("common.cancel")
                enabled: !dialog.model.busy
                hoverEnabled: true
                onClicked: dialog.close()
                Keys.onReturnPressed: dialog.close()
                contentItem: Text {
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
                text: dialog.model.busy ? dialog.phrase("common.processing")
                    : dialog.phrase(dialog.deleting ? "serverManage.action.delete"
                                                    : "serverManage.action.leave")
                onClicked: dialog.model.confirm()
                Keys.onReturnPressed: dialog.model.confirm()
                contentItem: Text {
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
