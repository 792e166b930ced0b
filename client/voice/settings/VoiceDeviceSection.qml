pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Voice

// The voice page's devices, microphone test and push-to-talk shortcut.
Column {
    id: section

    required property VoiceDeviceSettingsModel model

    width: parent ? parent.width : 0
    spacing: Theme.gap

    // One device list: the default first, the chosen one marked.
    component DeviceList: Column {
        id: list
        property string title
        property var devices: [] // [{ id, label }]
        property string current
        signal picked(string id)
        width: parent ? parent.width : 0
        spacing: 2
        Text {
            textFormat: Text.PlainText
            text: list.title
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
        }
        Repeater {
            model: list.devices
            delegate: Rectangle {
                id: row
                required property var modelData
                readonly property bool selected: list.current === row.modelData.id
                width: list.width
                height: 30
                radius: 6
                color: row.selected ? Theme.accentSoft : rowMouse.containsMouse ? Theme.hover : "transparent"
                border.color: row.activeFocus ? Theme.focusRing : "transparent"
                activeFocusOnTab: true
                Accessible.role: Accessible.RadioButton
                Accessible.name: row.modelData.label
                Accessible.checked: row.selected
                Keys.onSpacePressed: list.picked(row.modelData.id)
                Keys.onReturnPressed: list.picked(row.modelData.id)
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    width: parent.width - 20
                    elide: Text.ElideRight
                    text: row.modelData.label
                    color: row.selected ? Theme.text : Theme.mutedText
                    font.pixelSize: Theme.fontSize
                    font.weight: row.selected ? Font.DemiBold : Font.Normal
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: list.picked(row.modelData.id)
                }
            }
        }
    }

    PanelSection {
        DeviceList {
            objectName: "inputDevices"
            title: Tr.t("settings.audio.inputDevice")
            devices: section.model.inputDevices
            current: section.model.inputDevice
            onPicked: id => section.model.setInputDevice(id)
        }
        Row {
            spacing: Theme.gap
            QuietButton {
                objectName: "micTest"
                text: Tr.t(section.model.micTestKey)
                onClicked: section.model.toggleMicTest()
            }
            // The level meter: the microphone's loudness while the test runs.
            Rectangle {
                objectName: "levelMeter"
                anchors.verticalCenter: parent.verticalCenter
                width: 180
                height: 8
                radius: 4
                color: Theme.field
                border.color: Theme.border
                Rectangle {
                    width: parent.width * Math.min(1, section.model.inputLevel * 4)
                    height: parent.height
                    radius: 4
                    color: section.model.inputLevel > 0.018 ? Theme.success : Theme.faintText
                }
            }
        }
    }
    PanelSection {
        DeviceList {
            objectName: "outputDevices"
            title: Tr.t("settings.audio.outputDevice")
            devices: section.model.outputDevices
            current: section.model.outputDevice
            onPicked: id => section.model.setOutputDevice(id)
        }
    }
    PanelSection {
        Text {
            textFormat: Text.PlainText
            text: Tr.t("settings.audio.pushToTalkLabel")
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
        }
        Row {
            spacing: Theme.gap
            // While capturing, every key-down goes here first and nowhere else; losing the
            // focus ends the capture.
            QuietButton {
                id: shortcutButton
                objectName: "shortcutRecorder"
                text: section.model.shortcutText
                onClicked: {
                    shortcutButton.forceActiveFocus()
                    section.model.startCapture()
                }
                Keys.priority: Keys.BeforeItem
                Keys.onPressed: event => {
                    event.accepted = section.model.captureKey(event.key, event.text, event.modifiers)
                }
                onActiveFocusChanged: {
                    if (!shortcutButton.activeFocus)
                        section.model.stopCapture()
                }
            }
            QuietButton {
                objectName: "shortcutReset"
                text: Tr.t("settings.audio.pushToTalkReset")
                onClicked: section.model.resetShortcut()
            }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: section.model.defaultHint
            color: Theme.faintText
            font.pixelSize: Theme.smallFontSize
        }
        Text {
            objectName: "shortcutHint"
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            visible: text.length > 0
            text: section.model.hint
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
        }
    }
}
