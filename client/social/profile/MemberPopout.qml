import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Social

// The member pop-out over the whole window: the card beside the pressed member, and a press
// anywhere outside it (or Escape) closes it after saving the note.
Item {
    id: layer
    objectName: "memberPopoutLayer"

    required property MemberPopoutModel model

    anchors.fill: parent
    visible: layer.model.shown
    focus: visible
    Keys.onEscapePressed: layer.model.close()

    MouseArea {
        anchors.fill: parent
        onPressed: layer.model.close()
    }

    Rectangle {
        id: card
        objectName: "memberPopout"

        readonly property point at: layer.model.place(card.width, card.height, layer.width,
                                                       layer.height)
        x: card.at.x
        y: card.at.y
        width: 340
        height: body.implicitHeight
        radius: Theme.cardRadius
        color: Theme.raised
        border.color: Theme.border
        clip: true

        // Presses on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: body
            width: parent.width
            spacing: Theme.gapSmall
            bottomPadding: Theme.gap

            Rectangle {
                width: parent.width
                height: 72
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: layer.model.bannerColour }
                    GradientStop { position: 0.55; color: "#111827" }
                    GradientStop { position: 1; color: "#090c14" }
                }
            }
            Item {
                width: parent.width
                height: 36
                InitialMark {
                    objectName: "memberPopoutAvatar"
                    x: Theme.gap
                    y: -44
                    size: 72
                    text: layer.model.mark
                    border.color: Theme.raised
                    border.width: 4
                    Accessible.role: Accessible.Button
                    Accessible.name: Tr.t("members.popout.fullProfile")
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 3
                        width: 16
                        height: 16
                        radius: 8
                        color: layer.model.presenceColour
                        border.color: Theme.raised
                        border.width: 3
                    }
                    MouseArea {
                        id: avatarArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: layer.model.openFullProfile()
                    }
                    PlainToolTip {
                        visible: avatarArea.containsMouse
                        text: Tr.t("members.popout.fullProfile")
                    }
                }
            }
            Column {
                x: Theme.gap
                width: parent.width - 2 * Theme.gap
                spacing: 4
                Text {
                    objectName: "memberPopoutLabel"
                    textFormat: Text.PlainText
                    text: layer.model.label
                    color: Theme.text
                    font.pixelSize: Theme.titleFontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    text: layer.model.username
                    color: Theme.mutedText
                    font.pixelSize: Theme.fontSize
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: layer.model.presence + (layer.model.joined !== ""
                                                  ? " · " + layer.model.joined : "")
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    wrapMode: Text.Wrap
                }
                Row {
                    spacing: Theme.gapSmall
                    topPadding: Theme.gapSmall
                    AccentButton {
                        objectName: "memberPopoutMessage"
                        visible: layer.model.canMessage
                        text: Tr.t("profile.modal.message")
                        onClicked: layer.model.sendMessage()
                    }
                    QuietButton {
                        objectName: "memberPopoutProfile"
                        text: Tr.t("members.popout.fullProfile")
                        onClicked: layer.model.openFullProfile()
                    }
                }
                Column {
                    objectName: "memberPopoutVoice"
                    visible: layer.model.inVoice
                    width: parent.width
                    spacing: 2
                    topPadding: Theme.gapSmall
                    Row {
                        width: parent.width
                        spacing: Theme.gapSmall
                        CheckBox {
                            id: localMute
                            objectName: "memberPopoutLocalMute"
                            anchors.verticalCenter: parent.verticalCenter
                            checked: layer.model.locallyMuted
                            padding: 0
                            implicitWidth: 20
                            implicitHeight: 20
                            hoverEnabled: true
                            Accessible.name: localMuteText.text
                            indicator: CheckIndicator {
                                control: localMute
                            }
                            contentItem: Item {}
                            onToggled: layer.model.setLocallyMuted(localMute.checked)
                        }
                        Text {
                            id: localMuteText
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: Tr.t("moderation.audio.localMute")
                            color: Theme.text
                            font.pixelSize: Theme.smallFontSize
                            MouseArea {
                                anchors.fill: parent
                                onClicked: layer.model.setLocallyMuted(!layer.model.locallyMuted)
                            }
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: Theme.gapSmall
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: Tr.t("moderation.audio.volume")
                            color: Theme.mutedText
                            font.pixelSize: Theme.smallFontSize
                        }
                        Slider {
                            objectName: "memberPopoutVolume"
                            width: parent.width - 120
                            from: 0
                            to: 200
                            stepSize: 5
                            value: layer.model.volume
                            enabled: !layer.model.locallyMuted
                            Accessible.name: Tr.t("moderation.audio.volumeAria")
                            onMoved: layer.model.setVolume(Math.round(value))
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: Tr.percent(layer.model.volume)
                            color: Theme.mutedText
                            font.pixelSize: Theme.smallFontSize
                        }
                    }
                }
                Text {
                    visible: layer.model.inServer
                    topPadding: Theme.gapSmall
                    textFormat: Text.PlainText
                    text: Tr.t("members.popout.roles")
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    visible: layer.model.inServer && layer.model.roles.length === 0
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Tr.t("members.popout.rolesEmpty")
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    wrapMode: Text.Wrap
                }
                Flow {
                    objectName: "memberPopoutRoles"
                    visible: layer.model.inServer
                    width: parent.width
                    spacing: 4
                    Repeater {
                        model: layer.model.roles
                        delegate: Rectangle {
                            id: chip
                            required property var modelData
                            width: chipRow.implicitWidth + 2 * Theme.gapSmall
                            height: chipRow.implicitHeight + 6
                            radius: height / 2
                            color: "transparent"
                            border.color: chip.modelData.border
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 4
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 8
                                    height: 8
                                    radius: 4
                                    color: chip.modelData.colour
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: chip.modelData.name
                                    color: chip.modelData.colour
                                    font.pixelSize: Theme.smallFontSize
                                }
                            }
                        }
                    }
                    QuietButton {
                        objectName: "memberPopoutMoreRoles"
                        visible: layer.model.moreRoles
                        text: "+"
                        Accessible.name: Tr.t("members.popout.moreRoles")
                        onClicked: layer.model.showAllRoles()
                    }
                }
                Text {
                    topPadding: Theme.gapSmall
                    textFormat: Text.PlainText
                    text: Tr.t("members.popout.note") + " · "
                          + Tr.t("members.popout.noteVisibleOnlyToYou")
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
                TextArea {
                    id: noteField
                    objectName: "memberPopoutNote"
                    width: parent.width
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: layer.model.note.text
                    color: Theme.text
                    enabled: !layer.model.note.loading
                    background: Rectangle {
                        radius: Theme.radius
                        color: Theme.field
                        border.color: noteField.activeFocus ? Theme.focusRing : Theme.border
                    }
                    onTextChanged: if (text !== layer.model.note.text) layer.model.note.text = text
                    onActiveFocusChanged: if (!activeFocus) layer.model.note.save()

                    Text {
                        textFormat: Text.PlainText
                        x: noteField.leftPadding
                        y: noteField.topPadding
                        width: noteField.width - noteField.leftPadding - noteField.rightPadding
                        visible: noteField.length === 0 && noteField.preeditText === ""
                        text: layer.model.note.loading ? Tr.t("members.popout.noteLoading")
                                                       : Tr.t("members.popout.notePlaceholder")
                        font: noteField.font
                        color: Theme.faintText
                        elide: Text.ElideRight
                    }
                }
                Text {
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    text: layer.model.note.counter
                    color: Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                }
            }
        }
    }
}
