import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Shell

// One entry of the notification centre: avatar or letter, kind with its icon and time, the
// headline, the preview, where it happened, and a dot while unread.
AbstractButton {
    id: entry

    required property int index
    required property string letter
    required property string avatarUrl
    required property string kindLabel
    required property string iconKind
    required property string relativeTime
    required property string headline
    required property string preview
    required property string context
    required property bool unread
    // The list's keyboard selection.
    property bool current: false

    signal activated(int row)

    // Glyphs of the kind icons; reactions get their own.
    readonly property var glyphs: ({
        "mention": "@",
        "reply": "\u21a9",
        "reaction": "\u2665",
        "friend": "+",
        "conversation": "\u2709",
        "call": "\u260e",
        "bell": "\u2022"
    })

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitHeight: body.implicitHeight + Theme.spacing * 2.5
    onClicked: entry.activated(entry.index)

    Accessible.role: Accessible.ListItem
    Accessible.name: entry.headline + ". " + entry.preview
    Accessible.onPressAction: entry.activated(entry.index)

    background: Rectangle {
        radius: Theme.radius
        color: entry.pressed ? Theme.pressed
                             : entry.hovered || entry.current ? Theme.hover
                             : entry.unread ? Qt.rgba(Theme.accent.r, Theme.accent.g,
                                                      Theme.accent.b, 0.06)
                             : "transparent"
        border.width: entry.current ? 2 : 0
        border.color: Theme.focusRing
    }

    contentItem: Item {
        Rectangle {
            id: avatar
            x: Theme.spacing * 1.5
            y: Theme.spacing * 1.25
            width: 36
            height: 36
            radius: 18
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22)
            clip: true

            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: photo.status !== Image.Ready
                text: entry.letter
                color: Theme.accentHover
                font.pixelSize: 15
                font.bold: true
            }
            Image {
                id: photo
                anchors.fill: parent
                source: entry.avatarUrl
                asynchronous: true
                visible: status === Image.Ready
                sourceSize.width: 72
                sourceSize.height: 72
            }
        }

        Column {
            id: body
            anchors.left: avatar.right
            anchors.leftMargin: Theme.spacing * 1.5
            anchors.right: dot.left
            anchors.rightMargin: Theme.spacing
            y: Theme.spacing * 1.25
            spacing: 3

            Row {
                width: parent.width
                spacing: 6

                Rectangle {
                    width: 16
                    height: 16
                    radius: 4
                    anchors.verticalCenter: parent.verticalCenter
                    color: entry.iconKind === "reaction"
                           ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
                           : Theme.hover

                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: entry.glyphs[entry.iconKind] || entry.glyphs["bell"]
                        color: entry.iconKind === "reaction" ? Theme.accent : Theme.mutedText
                        font.pixelSize: 10
                        font.bold: true
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.kindLabel
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    font.bold: true
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u00b7"
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.relativeTime
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
            }

            Text {
                width: parent.width
                text: entry.headline
                color: Theme.text
                font.pixelSize: Theme.fontSize
                font.bold: entry.unread
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Text {
                width: parent.width
                text: entry.preview
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize + 1
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Text {
                width: parent.width
                text: entry.context
                color: Theme.mutedText
                opacity: 0.8
                font.pixelSize: Theme.smallFontSize
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }

        Rectangle {
            id: dot
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing * 1.5
            y: avatar.y + 4
            width: 8
            height: 8
            radius: 4
            color: Theme.accent
            visible: entry.unread
            Accessible.ignored: true
        }
    }
}
