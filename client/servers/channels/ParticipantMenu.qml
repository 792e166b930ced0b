import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Servers

// The menu on a voice participant: their volume here and muting them for this user alone.
// Open while its model is; it closes like the tree's other menus.
Popup {
    id: menu
    objectName: "participantMenu"

    required property ParticipantMenuModel model

    parent: Overlay.overlay
    x: menu.model.x
    y: menu.model.y
    width: 232
    padding: Theme.gap
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: menu.model.close()

    Connections {
        target: menu.model
        function onChanged() {
            if (menu.model.isOpen && !menu.visible)
                menu.open()
            else if (!menu.model.isOpen && menu.visible)
                menu.close()
        }
    }

    background: Rectangle {
        color: Theme.raised
        radius: Theme.radius
        border.color: Theme.border
    }

    contentItem: Column {
        spacing: Theme.spacing

        Text {
            objectName: "participantMenuName"
            width: parent.width
            textFormat: Text.PlainText
            text: menu.model.name
            color: Theme.text
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Item {
            visible: menu.model.showsAudio
            width: parent.width
            height: volumeLabel.height
            Text {
                id: volumeLabel
                textFormat: Text.PlainText
                text: Tr.t("moderation.audio.volume")
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
            }
            Text {
                anchors.right: parent.right
                textFormat: Text.PlainText
                text: menu.model.volumeText
                color: Theme.text
                font.pixelSize: Theme.smallFontSize
            }
        }
        Slider {
            objectName: "participantVolume"
            visible: menu.model.showsAudio
            width: parent.width
            from: 0
            to: 200
            stepSize: 1
            value: menu.model.volume
            Accessible.name: Tr.t("moderation.audio.volumeAria")
            onMoved: menu.model.volume = Math.round(value)
        }
        Rectangle {
            id: muteToggle
            objectName: "participantLocalMute"
            visible: menu.model.showsAudio
            width: parent.width
            height: 34
            radius: 6
            activeFocusOnTab: true
            color: muteMouse.containsMouse || muteToggle.activeFocus ? Theme.hover : "transparent"
            Accessible.role: Accessible.CheckBox
            Accessible.checked: menu.model.locallyMuted
            Accessible.name: Tr.t("moderation.audio.localMute")
            Keys.onReturnPressed: menu.model.toggleLocalMute()
            Keys.onSpacePressed: menu.model.toggleLocalMute()
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: Tr.t("moderation.audio.localMute")
                color: Theme.text
                font.pixelSize: Theme.fontSize
            }
            Rectangle {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 4
                color: menu.model.locallyMuted ? Theme.accent : "transparent"
                border.color: menu.model.locallyMuted ? Theme.accent : Theme.borderStrong
            }
            MouseArea {
                id: muteMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: menu.model.toggleLocalMute()
            }
        }
    }
}
