pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Messaging

// The slash commands for the word at the caret: a badge, "/" and the name, the bot, the syntax
// and the description. Pressing an entry picks it and leaves the focus in the text box.
Rectangle {
    id: list
    objectName: "commandList"

    required property CommandSuggestionModel commands
    signal picked(int row)

    visible: list.commands.open
    implicitHeight: column.implicitHeight + 2 * Theme.gapSmall
    radius: Theme.radius
    color: Theme.raised
    border.color: Theme.borderStrong
    Accessible.role: Accessible.List
    Accessible.name: Tr.t("chat.slashSuggestions.aria")

    Column {
        id: column
        x: Theme.gapSmall
        y: Theme.gapSmall
        width: parent.width - 2 * Theme.gapSmall
        spacing: 2

        Text {
            leftPadding: Theme.gapSmall
            bottomPadding: 2
            textFormat: Text.PlainText
            text: Tr.t("chat.slashSuggestions.title").toUpperCase()
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1
        }
        Repeater {
            model: list.commands
            delegate: Rectangle {
                id: entry
                required property int index
                required property string name
                required property string botName
                required property string badge
                required property string avatarUrl
                required property string syntax
                required property string description
                required property bool active
                objectName: "commandEntry_" + entry.name
                width: column.width
                height: 48
                radius: Theme.smallRadius
                color: entry.active ? Theme.accentSoft : hover.containsMouse ? Theme.hover : "transparent"

                Rectangle {
                    id: badgeCircle
                    x: Theme.gapSmall
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 30
                    radius: 15
                    color: Theme.accent
                    clip: true
                    Text {
                        anchors.centerIn: parent
                        visible: avatar.status !== Image.Ready
                        textFormat: Text.PlainText
                        text: entry.badge
                        color: Theme.textOnAccent
                        font.pixelSize: Theme.fontSize
                        font.weight: Font.DemiBold
                    }
                    Image {
                        id: avatar
                        anchors.fill: parent
                        source: entry.avatarUrl
                        asynchronous: true
                        sourceSize.width: 60
                        sourceSize.height: 60
                        fillMode: Image.PreserveAspectCrop
                    }
                }
                Column {
                    anchors.left: badgeCircle.right
                    anchors.leftMargin: Theme.gap
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.gapSmall
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Row {
                        spacing: Theme.gap
                        Text {
                            textFormat: Text.PlainText
                            text: "/" + entry.name
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                            font.weight: Font.DemiBold
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: entry.botName
                            color: Theme.mutedText
                            font.pixelSize: Theme.smallFontSize
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: entry.syntax
                            color: Theme.faintText
                            font.pixelSize: Theme.smallFontSize
                            font.family: "monospace"
                        }
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: entry.description
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallFontSize
                        elide: Text.ElideRight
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
