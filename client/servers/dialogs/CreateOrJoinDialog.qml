pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Servers

// "Add server": create a new server or join one with an invite code or link. The model holds
// the fields and the outcome; this only lays them out. Escape, a click outside or the close
// button closes it.
Popup {
    id: dialog
    objectName: "createOrJoinDialog"

    required property CreateOrJoinModel model

    readonly property bool creating: dialog.model.creating

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 48 : 460)
    modal: true
    focus: true
    padding: Theme.gapLarge + 4
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: (dialog.creating ? nameField : codeField).input.forceActiveFocus()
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
        border.color: Theme.border
    }

    contentItem: Column {
        spacing: Theme.gap
        Accessible.role: Accessible.Dialog
        Accessible.name: Tr.t(dialog.model.titleKey)

        Item {
            width: parent.width
            height: closeButton.height

            Row {
                id: tabs
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.gapSmall

                Repeater {
                    model: dialog.model.tabs
                    delegate: Button {
                        id: tabButton
                        required property var modelData
                        readonly property bool selected: dialog.model.tab === modelData.tab
                        objectName: "tab:" + modelData.tab
                        text: Tr.t(modelData.labelKey)
                        hoverEnabled: true
                        enabled: !dialog.model.busy
                        Accessible.role: Accessible.PageTab
                        Accessible.checked: selected
                        onClicked: dialog.model.tab = modelData.tab
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: tabButton.text
                            color: tabButton.selected ? Theme.text : Theme.mutedText
                            font.pixelSize: Theme.fontSize
                            font.weight: tabButton.selected ? Font.DemiBold : Font.Normal
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            implicitWidth: 84
                            implicitHeight: 32
                            radius: Theme.radius
                            color: tabButton.selected ? Theme.accentSoft
                                 : tabButton.hovered ? Theme.hover : "transparent"
                            border.width: tabButton.visualFocus ? Theme.focusRingWidth : 1
                            border.color: tabButton.visualFocus ? Theme.focusRing
                                        : tabButton.selected ? Theme.accent : Theme.border
                        }
                    }
                }
            }

            CloseButton {
                id: closeButton
                objectName: "closeCreateOrJoin"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: Tr.t("common.close")
                tooltip: label
                onClicked: dialog.close()
            }
        }

        Text {
            textFormat: Text.PlainText
            text: Tr.t(dialog.model.kickerKey).toUpperCase()
            color: Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
        }
        Text {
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

        FormField {
            id: nameField
            objectName: "serverNameField"
            width: parent.width
            visible: dialog.creating
            label: Tr.t("createServer.modal.nameLabel")
            placeholder: Tr.t("createServer.modal.namePlaceholder")
            value: dialog.model.name
            error: dialog.creating ? dialog.model.error : ""
            input.maximumLength: 100
            input.enabled: !dialog.model.busy
            onEdited: text => dialog.model.name = text
            input.onAccepted: dialog.model.submit()
        }

        FormField {
            id: codeField
            objectName: "inviteCodeField"
            width: parent.width
            visible: !dialog.creating
            label: Tr.t("createServer.modal.joinCodeLabel")
            placeholder: Tr.t("createServer.modal.joinCodePlaceholder")
            value: dialog.model.inviteText
            error: dialog.creating ? "" : dialog.model.error
            input.enabled: !dialog.model.busy
            onEdited: text => dialog.model.inviteText = text
            input.onAccepted: dialog.model.submit()
        }

        AccentButton {
            objectName: "submitServerDialog"
            width: parent.width
            busy: dialog.model.busy
            enabled: dialog.model.canSubmit
            text: Tr.t(dialog.model.submitKey)
            onClicked: dialog.model.submit()
        }
    }
}
