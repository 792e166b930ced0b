pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Servers

// Creating, renaming or deleting a channel or a category, open while its model is. The model
// decides the texts and when the action may run; a failure keeps the dialog open with what was
// typed.
Popup {
    id: dialog
    objectName: "channelDialog"

    required property ChannelDialogModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    modal: true
    focus: true
    padding: Theme.gapLarge
    closePolicy: dialog.model.busy ? Popup.NoAutoClose
                                   : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Component.onCompleted: {
        if (dialog.model.isOpen)
            dialog.open()
    }
    onOpened: {
        if (dialog.model.isDelete)
            cancelButton.forceActiveFocus()
        else
            nameField.input.forceActiveFocus()
    }
    onClosed: dialog.model.cancel()

    Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    background: Rectangle {
        color: Theme.raised
        radius: Theme.cardRadius
        border.color: dialog.model.isDelete ? Theme.danger : Theme.border
    }

    contentItem: Column {
        spacing: Theme.gap
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        Text {
            textFormat: Text.PlainText
            text: Tr.t(dialog.model.kickerKey).toUpperCase()
            color: dialog.model.isDelete ? Theme.danger : Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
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
            text: dialog.model.body
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            lineHeight: 1.3
            wrapMode: Text.Wrap
        }

        // What is about to go.
        Rectangle {
            visible: dialog.model.isDelete
            width: parent.width
            height: deleteColumn.implicitHeight + 2 * Theme.gap
            radius: Theme.radius
            color: Theme.dangerSoft
            border.color: Theme.border
            Column {
                id: deleteColumn
                anchors.fill: parent
                anchors.margins: Theme.gap
                spacing: 4
                Text {
                    objectName: "deletedItemName"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.model.itemName
                    color: Theme.text
                    font.pixelSize: Theme.leadFontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Tr.t("channelSidebar.modal.noUndo")
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    wrapMode: Text.Wrap
                }
            }
        }

        FormField {
            id: nameField
            objectName: "channelNameField"
            width: parent.width
            visible: !dialog.model.isDelete
            label: Tr.t("channelSidebar.modal.nameLabel")
            placeholder: Tr.t(dialog.model.namePlaceholderKey)
            value: dialog.model.name
            input.enabled: !dialog.model.busy
            input.maximumLength: dialog.model.maxNameLength
            onEdited: text => dialog.model.name = text
            input.onAccepted: {
                if (dialog.model.enterSubmits)
                    dialog.model.submit()
            }
        }

        Column {
            visible: dialog.model.showsType
            width: parent.width
            spacing: Theme.spacing
            Text {
                textFormat: Text.PlainText
                text: Tr.t("channelSidebar.modal.typeLabel")
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
                font.weight: Font.DemiBold
            }
            Row {
                spacing: Theme.spacing
                Repeater {
                    model: [
                        { value: "text", key: "channelSidebar.modal.typeText", glyph: "#" },
                        { value: "voice", key: "channelSidebar.modal.typeVoice", glyph: "◉" }
                    ]
                    Button {
                        id: choice
                        required property var modelData
                        objectName: "channelType:" + modelData.value
                        readonly property bool chosen: dialog.model.type === choice.modelData.value
                        text: choice.modelData.glyph + "  " + Tr.t(choice.modelData.key)
                        checkable: true
                        checked: choice.chosen
                        hoverEnabled: true
                        onClicked: dialog.model.type = choice.modelData.value
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: choice.text
                            color: choice.chosen ? Theme.text : Theme.mutedText
                            font.pixelSize: Theme.fontSize
                            font.weight: choice.chosen ? Font.DemiBold : Font.Normal
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            implicitWidth: 110
                            implicitHeight: 36
                            radius: Theme.radius
                            color: choice.chosen ? Theme.accentSoft
                                 : choice.hovered ? Theme.hover : "transparent"
                            border.width: choice.visualFocus ? Theme.focusRingWidth : 1
                            border.color: choice.visualFocus ? Theme.focusRing
                                        : choice.chosen ? Theme.accent : Theme.border
                        }
                    }
                }
            }
        }

        Column {
            visible: dialog.model.showsTopic
            width: parent.width
            spacing: 4
            FormField {
                objectName: "channelTopicField"
                width: parent.width
                label: Tr.t("channelSidebar.modal.topicLabel")
                placeholder: Tr.t("channelSidebar.modal.topicPlaceholder")
                value: dialog.model.topic
                input.enabled: !dialog.model.busy
                input.maximumLength: dialog.model.maxTopicLength
                onEdited: text => dialog.model.topic = text
            }
            Text {
                objectName: "topicCounter"
                anchors.right: parent.right
                textFormat: Text.PlainText
                text: dialog.model.topicCounter
                color: Theme.faintText
                font.pixelSize: Theme.smallFontSize
            }
        }

        Row {
            anchors.right: parent.right
            spacing: Theme.spacing

            QuietButton {
                id: cancelButton
                objectName: "cancelChannelDialog"
                text: Tr.t("common.cancel")
                enabled: !dialog.model.busy
                onClicked: dialog.close()
                Keys.onReturnPressed: dialog.close()
            }
            AccentButton {
                objectName: "submitChannelDialog"
                implicitWidth: Math.max(120, implicitContentWidth + 2 * Theme.gap)
                implicitHeight: 40
                enabled: dialog.model.canSubmit
                busy: dialog.model.busy
                text: Tr.t(dialog.model.confirmKey)
                onClicked: dialog.model.submit()
            }
        }
    }

    Connections {
        target: dialog.model
        function onChanged() {
            if (dialog.model.isOpen && !dialog.visible)
                dialog.open()
            else if (!dialog.model.isOpen && dialog.visible)
                dialog.close()
        }
    }
}
