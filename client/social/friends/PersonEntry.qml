pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui

// One person of the friends panel: initial, names, presence (and a request's time), a chip
// and the row's actions. Whoever lists it carries the actions out.
Rectangle {
    id: entry

    required property string userId
    required property string friendshipId
    required property string displayName
    required property string handle
    required property string initial
    required property string statusKey
    required property string statusColour
    required property string detail
    required property string chipKey
    required property var actions

    signal act(string action, string userId, string friendshipId)

    width: parent ? parent.width : 0
    height: layout.implicitHeight + 2 * Theme.gapSmall
    radius: Theme.radius
    color: Theme.raised
    border.color: Theme.border

    Column {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: Theme.gapSmall
        spacing: Theme.gapSmall

        Row {
            width: parent.width
            spacing: Theme.gapSmall

            Rectangle {
                width: 32
                height: 32
                radius: 16
                color: Theme.accentSoft
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: entry.initial
                    color: Theme.accent
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 10
                    height: 10
                    radius: 5
                    color: entry.statusColour
                    border.color: Theme.raised
                    border.width: 2
                }
            }
            Column {
                width: parent.width - 32 - Theme.gapSmall - (chip.visible ? chip.width + Theme.gapSmall : 0)
                Text {
                    textFormat: Text.PlainText
                    objectName: "personName"
                    width: parent.width
                    text: entry.displayName
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: entry.handle + " · " + Tr.t(entry.statusKey)
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    elide: Text.ElideRight
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    visible: entry.detail.length > 0
                    text: entry.detail
                    color: Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                id: chip
                visible: entry.chipKey.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: chipText.implicitWidth + 2 * Theme.gapSmall
                height: chipText.implicitHeight + 6
                radius: height / 2
                color: Theme.surface
                border.color: Theme.border
                Text {
                    id: chipText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: entry.chipKey.length > 0 ? Tr.t(entry.chipKey) : ""
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
            }
        }
        Flow {
            width: parent.width
            visible: entry.actions.length > 0
            spacing: Theme.gapSmall
            Repeater {
                model: entry.actions
                QuietButton {
                    required property var modelData
                    // Sized to its text, so a request's two buttons share one line.
                    implicitWidth: Math.max(72, implicitContentWidth + leftPadding + rightPadding)
                    objectName: "action_" + modelData.name
                    text: Tr.t(modelData.labelKey)
                    enabled: !modelData.busy
                    onClicked: entry.act(modelData.name, entry.userId, entry.friendshipId)
                }
            }
        }
    }
}
