pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Social

// The profile dialog: who the person is, the badges, the servers and friends shared with them
// (one's own for oneself), the private note and a way to message them. Escape, the close
// button and a press outside save the note before closing.
Popup {
    id: dialog

    required property ProfileDialogModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, parent ? parent.width - 48 : 520)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Component.onCompleted: dialog.open()
    // The model saves the note, then lets the request go (which unloads the dialog).
    onClosed: dialog.model.close()

    Overlay.modal: Rectangle {
        color: Theme.scrim
    }
    background: Rectangle {
        color: Theme.raised
        radius: Theme.cardRadius
        border.color: Theme.border
    }


    contentItem: Column {
        objectName: "profileDialog"
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.model.name

        // ---- hero ----
        Rectangle {
            width: parent.width
            height: 96
            radius: Theme.cardRadius
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#5865f2" }
                GradientStop { position: 0.48; color: "#1b1d3b" }
                GradientStop { position: 1; color: "#12141d" }
            }
            CloseButton {
                objectName: "profileClose"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: Theme.gapSmall
                label: Tr.t("profile.modal.closeAria")
                tooltip: Tr.t("common.close")
                onClicked: dialog.close()
            }
        }
        Item {
            width: parent.width
            height: 52
            InitialMark {
                id: avatar
                x: Theme.gapLarge
                y: -40
                size: 84
                text: dialog.model.mark
                border.color: Theme.raised
                border.width: 4
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 4
                    width: 18
                    height: 18
                    radius: 9
                    color: dialog.model.presenceColour
                    border.color: Theme.raised
                    border.width: 3
                }
            }
            AccentButton {
                objectName: "profileMessage"
                visible: dialog.model.canMessage
                anchors.right: parent.right
                anchors.rightMargin: Theme.gapLarge
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 34
                text: dialog.model.messaging ? Tr.t("profile.modal.messageOpening")
                                             : Tr.t("profile.modal.message")
                busy: dialog.model.messaging
                onClicked: dialog.model.message()
            }
        }
        Column {
            x: Theme.gapLarge
            width: parent.width - 2 * Theme.gapLarge
            spacing: Theme.gapSmall
            bottomPadding: Theme.gapLarge

            Row {
                spacing: Theme.gapSmall
                Text {
                    objectName: "profileName"
                    textFormat: Text.PlainText
                    text: dialog.model.name
                    color: Theme.text
                    font.pixelSize: Theme.titleFontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    visible: dialog.model.bot
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: Tr.t("common.botBadge")
                    color: Theme.accent
                    font.pixelSize: Theme.smallFontSize
                    font.weight: Font.DemiBold
                }
            }
            Text {
                textFormat: Text.PlainText
                text: dialog.model.username
                color: Theme.mutedText
                font.pixelSize: Theme.fontSize
            }
            Flow {
                objectName: "profileBadges"
                width: parent.width
                spacing: Theme.gapSmall
                Repeater {
                    model: dialog.model.badges
                    delegate: Rectangle {
                        required property string modelData
                        width: badgeText.implicitWidth + 2 * Theme.gapSmall
                        height: badgeText.implicitHeight + 6
                        radius: height / 2
                        color: Theme.surface
                        border.color: Theme.border
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: parent.modelData
                            color: Theme.text
                            font.pixelSize: Theme.smallFontSize
                        }
                    }
                }
            }
            Row {
                spacing: Theme.gapSmall
                topPadding: Theme.gapSmall
                Repeater {
                    model: [["info", Tr.t("profile.tab.info")], ["servers", dialog.model.serversTab],
                            ["friends", dialog.model.friendsTab]]
                    delegate: QuietButton {
                        required property var modelData
                        objectName: "profileTab_" + modelData[0]
                        text: modelData[1]
                        highlighted: dialog.model.tab === modelData[0]
                        onClicked: dialog.model.tab = modelData[0]
                    }
                }
            }

            // ---- info: the private note ----
            Column {
                visible: dialog.model.tab === "info"
                width: parent.width
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    text: Tr.t("profile.section.note")
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    text: Tr.t("profile.section.noteVisibleOnlyToYou")
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
                TextArea {
                    id: noteField
                    objectName: "profileNote"
                    width: parent.width
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: dialog.model.note.text
                    color: Theme.text
                    enabled: !dialog.model.note.loading
                    background: Rectangle {
                        radius: Theme.radius
                        color: Theme.field
                        border.color: noteField.activeFocus ? Theme.focusRing : Theme.border
                    }
                    onTextChanged: if (text !== dialog.model.note.text) dialog.model.note.text = text
                    onActiveFocusChanged: if (!activeFocus) dialog.model.note.save()

                    Text {
                        textFormat: Text.PlainText
                        x: noteField.leftPadding
                        y: noteField.topPadding
                        width: noteField.width - noteField.leftPadding - noteField.rightPadding
                        visible: noteField.length === 0 && noteField.preeditText === ""
                        text: dialog.model.note.loading ? Tr.t("profile.section.noteLoading")
                                                        : Tr.t("profile.section.notePlaceholder")
                        font: noteField.font
                        color: Theme.faintText
                        elide: Text.ElideRight
                    }
                }
                Text {
                    objectName: "profileNoteCounter"
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: dialog.model.note.counter
                    color: Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                }
            }

            // ---- servers ----
            Column {
                objectName: "profileServers"
                visible: dialog.model.tab === "servers"
                width: parent.width
                spacing: 4
                Text {
                    visible: dialog.model.servers.length === 0
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.model.serversEmpty
                    color: Theme.mutedText
                    font.pixelSize: Theme.fontSize
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: dialog.model.servers
                    delegate: Row {
                        id: serverEntry
                        required property var modelData
                        spacing: Theme.gapSmall
                        InitialMark { text: serverEntry.modelData.mark; size: 32 }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                textFormat: Text.PlainText
                                text: serverEntry.modelData.name
                                color: Theme.text
                                font.pixelSize: Theme.fontSize
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: serverEntry.modelData.members
                                color: Theme.mutedText
                                font.pixelSize: Theme.smallFontSize
                            }
                        }
                    }
                }
            }

            // ---- friends ----
            Column {
                objectName: "profileFriends"
                visible: dialog.model.tab === "friends"
                width: parent.width
                spacing: 4
                Text {
                    visible: dialog.model.friends.length === 0
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.model.friendsEmpty
                    color: Theme.mutedText
                    font.pixelSize: Theme.fontSize
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: dialog.model.friends
                    delegate: Row {
                        id: friendEntry
                        required property var modelData
                        spacing: Theme.gapSmall
                        InitialMark { text: friendEntry.modelData.mark; size: 32 }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                textFormat: Text.PlainText
                                text: friendEntry.modelData.displayName
                                color: Theme.text
                                font.pixelSize: Theme.fontSize
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: friendEntry.modelData.username
                                color: Theme.mutedText
                                font.pixelSize: Theme.smallFontSize
                            }
                        }
                    }
                }
            }
        }
    }
}
