pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Shell
import Corvane.Voice

// The user panel of the bottom rail: avatar with presence dot, names, connection badges,
// the presence button with its menu, and the profile, settings and sign-out tools.
Item {
    id: panel

    required property UserPanelModel model
    property VoicePanelModel voicePanel

    implicitHeight: 52
    implicitWidth: 260

    component ToolGlyph: Rectangle {
        id: tool
        property string label
        property string glyph
        signal activated
        width: 26
        height: 26
        radius: 7
        color: toolMouse.pressed ? Theme.pressed : toolMouse.containsMouse ? Theme.hover : "transparent"
        border.color: tool.activeFocus ? Theme.focusRing : "transparent"
        border.width: 1
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: tool.label
        Accessible.onPressAction: tool.activated()
        Keys.onReturnPressed: tool.activated()
        Keys.onSpacePressed: tool.activated()

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: tool.glyph
            color: toolMouse.containsMouse ? Theme.text : Theme.mutedText
            font.pixelSize: 14
        }
        MouseArea {
            id: toolMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: tool.activated()
        }
        PlainToolTip {
            visible: toolMouse.containsMouse
            delay: 400
            text: tool.label
        }
    }

    // Avatar: the picture or the first letter, with the presence dot.
    Item {
        id: avatar
        objectName: "avatarButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 42
        height: 42
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: Tr.t("userPanel.openProfile")
        Accessible.onPressAction: panel.model.openProfile()
        Keys.onReturnPressed: panel.model.openProfile()

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: avatarMouse.containsMouse ? Theme.hover : Theme.accentSoft
            border.color: avatar.activeFocus ? Theme.focusRing : "transparent"
            border.width: 2
            clip: true

            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: panel.model.avatarUrl.length === 0
                text: panel.model.avatarLetter
                color: Theme.text
                font.pixelSize: Theme.fontSize
                font.weight: Font.DemiBold
            }
            Image {
                anchors.fill: parent
                visible: panel.model.avatarUrl.length > 0
                source: panel.model.avatarUrl
                fillMode: Theme.imageCoverFill
                asynchronous: true
            }
        }
        Rectangle {
            objectName: "presenceDot"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 13
            height: 13
            radius: 6.5
            color: panel.model.presenceColour
            border.color: Theme.background
            border.width: 2.5
        }
        MouseArea {
            id: avatarMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: panel.model.openProfile()
        }
        PlainToolTip {
            visible: avatarMouse.containsMouse
            delay: 400
            text: Tr.t("userPanel.openProfile")
        }
    }

    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        // Names (a click opens the profile settings) and the two connection badges.
        Item {
            width: parent.width
            height: 20

            Row {
                id: names
                anchors.left: parent.left
                anchors.right: badges.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                clip: true

                Text {
                    id: nameText
                    textFormat: Text.PlainText
                    text: panel.model.displayName
                    color: nameMouse.containsMouse ? Theme.textOnAccent : Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, names.width * 0.6)
                }
                Text {
                    textFormat: Text.PlainText
                    text: panel.model.handle
                    color: Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                    anchors.baseline: nameText.baseline
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, names.width - nameText.width - 6)
                }
            }
            MouseArea {
                id: nameMouse
                anchors.fill: names
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.model.openSettings("profile")
            }

            Row {
                id: badges
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                ConnectionBars { objectName: "hubBadge"; info: panel.model.hubBadge }
                ConnectionBars { objectName: "voiceBadge"; info: panel.model.voiceBadge }
            }
        }

        // The presence button and the tools.
        Item {
            width: parent.width
            height: 26

            Rectangle {
                id: presenceButton
                objectName: "presenceButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                height: 24
                width: Math.min(presenceRow.implicitWidth + 16, parent.width - tools.width - 8)
                radius: 12
                color: presenceMouse.pressed ? Theme.pressed
                     : presenceMouse.containsMouse || presenceMenu.opened ? Theme.hover : Theme.raised
                border.color: presenceButton.activeFocus ? Theme.focusRing : "transparent"
                border.width: 1
                activeFocusOnTab: true
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: panel.model.presenceButtonText
                Keys.onReturnPressed: presenceMenu.open()
                Keys.onSpacePressed: presenceMenu.open()

                Row {
                    id: presenceRow
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: 3.5
                        color: panel.model.presenceColour
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.model.presenceButtonText
                        color: panel.model.presenceColour
                        font.pixelSize: Theme.smallFontSize
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, presenceButton.parent.width - tools.width - 40)
                    }
                }
                MouseArea {
                    id: presenceMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: presenceMenu.opened ? presenceMenu.close() : presenceMenu.open()
                }

                Popup {
                    id: presenceMenu
                    y: -height - 8
                    width: 180
                    padding: 6
                    focus: true
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                    background: Rectangle {
                        color: Theme.raised
                        radius: Theme.radius
                        border.color: Theme.border
                    }
                    contentItem: Column {
                        spacing: 2
                        Repeater {
                            model: panel.model.presenceMenu
                            Rectangle {
                                id: choice
                                required property var modelData
                                objectName: "presence:" + choice.modelData.value
                                width: 168
                                height: 32
                                radius: 6
                                color: choiceMouse.pressed ? Theme.pressed
                                     : choiceMouse.containsMouse || choice.activeFocus ? Theme.hover
                                     : "transparent"
                                activeFocusOnTab: true
                                Accessible.role: Accessible.MenuItem
                                Accessible.name: choice.modelData.label
                                Accessible.checked: choice.modelData.current
                                Keys.onReturnPressed: choice.pick()

                                function pick() {
                                    presenceMenu.close()
                                    panel.model.setPresence(choice.modelData.value)
                                }

                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.left: parent.left
                                    anchors.leftMargin: 10
                                    width: 9
                                    height: 9
                                    radius: 4.5
                                    color: choice.modelData.colour
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.left: parent.left
                                    anchors.leftMargin: 28
                                    text: choice.modelData.label
                                    color: Theme.text
                                    font.pixelSize: Theme.fontSize
                                    font.weight: choice.modelData.current ? Font.DemiBold : Font.Normal
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.right: parent.right
                                    anchors.rightMargin: 10
                                    visible: choice.modelData.current
                                    text: "✓"
                                    color: Theme.accent
                                    font.pixelSize: Theme.fontSize
                                }
                                MouseArea {
                                    id: choiceMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: choice.pick()
                                }
                            }
                        }
                    }
                }
            }

            Row {
                id: tools
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Loader {
                    active: panel.voicePanel !== null
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: VoiceButtons { model: panel.voicePanel }
                }
                ToolGlyph {
                    objectName: "profileTool"
                    label: Tr.t("userPanel.profile")
                    glyph: "@"
                    onActivated: panel.model.openSettings("profile")
                }
                ToolGlyph {
                    objectName: "settingsTool"
                    label: Tr.t("common.settings")
                    glyph: "⚙"
                    onActivated: panel.model.openSettings("audio")
                }
                ToolGlyph {
                    objectName: "signOutTool"
                    label: Tr.t("userPanel.signOut")
                    glyph: "⇥"
                    onActivated: panel.model.signOut()
                }
            }
        }
    }
}
