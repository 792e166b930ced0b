pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Messaging

// Who may be mentioned for the "@" at the caret: members (avatar with presence, name in the
// member's colour, "@username"), then roles (a dot in the role's colour). Pressing an entry
// inserts it and leaves the focus in the text box.
Rectangle {
    id: list
    objectName: "mentionList"

    required property MentionSuggestionModel mentions
    signal picked(int row)

    visible: list.mentions.open
    implicitHeight: column.implicitHeight + 2 * Theme.gapSmall
    radius: Theme.radius
    color: Theme.raised
    border.color: Theme.borderStrong
    Accessible.role: Accessible.List
    Accessible.name: Tr.t("composer.mentions.aria")

    function presenceColour(status) {
        return status === "online" ? Theme.success
             : status === "idle" ? Theme.warning
             : status === "dnd" ? Theme.danger : Theme.faintText
    }

    Column {
        id: column
        x: Theme.gapSmall
        y: Theme.gapSmall
        width: parent.width - 2 * Theme.gapSmall
        spacing: 2

        Repeater {
            model: list.mentions
            delegate: Column {
                id: entry
                required property int index
                required property string type
                required property string label
                required property string secondaryLabel
                required property string avatarUrl
                required property string colorHex
                required property string status
                required property string section
                required property bool active
                required property bool sectionStart
                width: column.width

                // A section's title above its first entry.
                Text {
                    visible: entry.sectionStart
                    leftPadding: Theme.gapSmall
                    topPadding: entry.index === 0 ? 0 : Theme.gapSmall
                    bottomPadding: 2
                    textFormat: Text.PlainText
                    text: (entry.section === "users" ? Tr.t("mentions.section.users")
                                                     : Tr.t("mentions.section.roles")).toUpperCase()
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    font.letterSpacing: 1
                }
                Rectangle {
                    objectName: "mentionEntry_" + entry.label
                    width: parent.width
                    height: 36
                    radius: Theme.smallRadius
                    color: entry.active ? Theme.accentSoft : hover.containsMouse ? Theme.hover : "transparent"

                    Item {
                        id: badge
                        x: Theme.gapSmall
                        anchors.verticalCenter: parent.verticalCenter
                        width: 26
                        height: 26
                        Rectangle {
                            anchors.fill: parent
                            visible: entry.type === "user"
                            radius: 13
                            color: Theme.accentSoft
                            clip: true
                            Text {
                                anchors.centerIn: parent
                                visible: avatar.status !== Image.Ready
                                textFormat: Text.PlainText
                                text: entry.label.charAt(0).toUpperCase()
                                color: Theme.text
                                font.pixelSize: Theme.smallFontSize
                                font.weight: Font.DemiBold
                            }
                            Image {
                                id: avatar
                                anchors.fill: parent
                                source: entry.type === "user" ? entry.avatarUrl : ""
                                asynchronous: true
                                sourceSize.width: 52
                                sourceSize.height: 52
                                fillMode: Image.PreserveAspectCrop
                            }
                        }
                        Rectangle {
                            visible: entry.type === "user"
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            width: 10
                            height: 10
                            radius: 5
                            color: list.presenceColour(entry.status)
                            border.color: Theme.raised
                            border.width: 2
                        }
                        Rectangle {
                            visible: entry.type === "role"
                            anchors.centerIn: parent
                            width: 12
                            height: 12
                            radius: 6
                            color: entry.colorHex !== "" ? entry.colorHex : "#5c6578"
                        }
                    }
                    Row {
                        anchors.left: badge.right
                        anchors.leftMargin: Theme.gap
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Theme.gap
                        Text {
                            textFormat: Text.PlainText
                            text: entry.label
                            color: entry.type === "user" && entry.colorHex !== "" ? entry.colorHex : Theme.text
                            font.pixelSize: Theme.fontSize
                            font.weight: Font.DemiBold
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: entry.secondaryLabel
                            color: Theme.mutedText
                            font.pixelSize: Theme.smallFontSize
                        }
                    }
                    MouseArea {
                        id: hover
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: list.picked(entry.index)
                    }
                }
            }
        }
    }
}
