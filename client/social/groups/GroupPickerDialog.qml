import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Social

// The group picker: an optional name and the friends to tick. Confirm stays off until someone
// is ticked; nothing closes it while it submits.
Popup {
    id: dialog
    objectName: "groupPickerDialog"

    required property GroupPickerModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 48 : 480)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    modal: true
    focus: true
    padding: Theme.gapLarge
    closePolicy: dialog.model.submitting ? Popup.NoAutoClose
                                         : Popup.CloseOnEscape | Popup.CloseOnPressOutside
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
        Accessible.name: dialog.model.title

        Text {
            textFormat: Text.PlainText
            text: Tr.t("social.groupPicker.kicker").toUpperCase()
            color: Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: dialog.model.title
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: dialog.model.description
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
        }
        Row {
            width: parent.width
            spacing: Theme.gapSmall
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: Tr.t("social.groupPicker.optionalKicker").toUpperCase() + " · "
                      + Tr.t("social.groupPicker.nameTitle")
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
            }
            Text {
                objectName: "groupPickerCount"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: dialog.model.selectedCount
                color: Theme.accent
                font.pixelSize: Theme.smallFontSize
            }
        }
        TextField {
            id: nameField
            objectName: "groupPickerName"
            width: parent.width
            maximumLength: 64
            text: dialog.model.name
            enabled: !dialog.model.submitting
            onTextEdited: dialog.model.name = text

            Text {
                textFormat: Text.PlainText
                x: nameField.leftPadding
                y: nameField.topPadding
                width: nameField.width - nameField.leftPadding - nameField.rightPadding
                visible: nameField.length === 0 && nameField.preeditText === ""
                text: Tr.t("social.groupPicker.namePlaceholder")
                font: nameField.font
                color: Theme.faintText
                elide: Text.ElideRight
            }
        }
        Text {
            textFormat: Text.PlainText
            text: Tr.t("social.groupPicker.friendsKicker").toUpperCase() + " · "
                  + Tr.t("social.groupPicker.peopleTitle")
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
        }
        Text {
            visible: dialog.model.contacts.length === 0
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("social.groupPicker.empty")
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
        }
        ListView {
            id: people
            width: parent.width
            height: Math.min(contentHeight, 260)
            clip: true
            spacing: 2
            model: dialog.model.contacts
            delegate: CheckDelegate {
                id: person
                required property var modelData
                objectName: "groupPickerPerson_" + person.modelData.username
                width: people.width
                checked: person.modelData.checked
                enabled: !dialog.model.submitting
                text: person.modelData.displayName + "  @" + person.modelData.username
                onClicked: dialog.model.toggle(person.modelData.userId)
                contentItem: Text {
                    textFormat: Text.PlainText
                    leftPadding: person.mirrored ? person.indicator.width + person.spacing : 0
                    rightPadding: person.mirrored ? 0 : person.indicator.width + person.spacing
                    text: person.text
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.gapSmall
            QuietButton {
                text: Tr.t("common.cancel")
                enabled: !dialog.model.submitting
                onClicked: dialog.model.close()
            }
            AccentButton {
                objectName: "groupPickerConfirm"
                implicitHeight: 36
                text: dialog.model.submitting ? Tr.t("social.groupPicker.saving")
                                              : dialog.model.confirmLabel
                busy: dialog.model.submitting
                enabled: dialog.model.canSubmit
                onClicked: dialog.model.submit()
            }
        }
    }
}
