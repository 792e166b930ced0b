pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Voice

// The user panel's voice buttons: microphone, deafen and leave, while in a voice room. A button
// whose state silences something is drawn in the danger colour.
Row {
    id: buttons

    required property VoicePanelModel model

    visible: buttons.model.inRoom
    spacing: 2

    component VoiceButton: Rectangle {
        id: button
        property string label
        property string glyph
        property bool alarming: false
        signal activated
        width: 26
        height: 26
        radius: 7
        color: mouse.pressed ? Theme.pressed
             : button.alarming ? Theme.dangerSoft
             : mouse.containsMouse ? Theme.hover : "transparent"
        border.color: button.activeFocus ? Theme.focusRing : "transparent"
        border.width: 1
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: button.label
        Accessible.onPressAction: button.activated()
        Keys.onReturnPressed: button.activated()
        Keys.onSpacePressed: button.activated()

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: button.glyph
            color: button.alarming ? Theme.danger : mouse.containsMouse ? Theme.text : Theme.mutedText
            font.pixelSize: 14
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.activated()
        }
        PlainToolTip {
            visible: mouse.containsMouse
            delay: 400
            text: button.label
        }
    }

    VoiceButton {
        objectName: "microphoneButton"
        label: Tr.t(buttons.model.microphoneKey)
        glyph: "🎙"
        alarming: buttons.model.microphoneMuted
        onActivated: buttons.model.toggleMicrophone()
    }
    VoiceButton {
        objectName: "deafenButton"
        label: Tr.t(buttons.model.deafenKey)
        glyph: "🎧"
        alarming: buttons.model.deafened
        onActivated: buttons.model.toggleDeafen()
    }
    VoiceButton {
        objectName: "leaveVoiceButton"
        label: Tr.t("voice.panel.leave")
        glyph: "⏻"
        onActivated: buttons.model.leave()
    }
}
