import QtQuick
import Corvane.Ui
import Corvane.Messaging

// One timeline row: the lines above it (a new day, the first unread message), then either a
// group's first message with avatar and author line or a continuation with only its time, and
// the body: pin badge, reply summary, content, "Edited", link preview.
Item {
    id: row

    required property int index
    required property string messageId
    required property string authorName
    required property string authorInitial
    required property string avatarUrl
    required property string time
    required property bool groupStart
    required property string dayLabel
    required property bool unreadDivider
    required property bool unreadRecent
    required property bool highlighted
    required property bool own
    required property bool edited
    required property bool deleted
    required property bool pinned
    required property bool hasReply
    required property string replyAuthor
    required property string replySummary
    required property bool replyDeleted
    required property bool plain
    required property string text
    required property var runs
    required property bool mentionsMe
    required property bool hasPreview
    required property string previewSite
    required property string previewTitle
    required property string previewDescription
    required property string previewUrl
    required property string previewImage

    signal linkActivated(string url, string title)

    objectName: "messageRow_" + row.messageId
    implicitHeight: lines.implicitHeight + message.implicitHeight

    Column {
        id: lines
        width: row.width

        Item {
            width: parent.width
            height: row.dayLabel !== "" ? 36 : 0
            visible: row.dayLabel !== ""
            objectName: "dayLine"

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                x: Theme.gapLarge
                width: parent.width - 2 * Theme.gapLarge
                height: 1
                color: Theme.border
            }
            Rectangle {
                anchors.centerIn: parent
                width: dayText.implicitWidth + 2 * Theme.gap
                height: dayText.implicitHeight + 4
                radius: height / 2
                color: Theme.panel
                Text {
                    id: dayText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: row.dayLabel
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    font.weight: Font.DemiBold
                }
            }
        }

        Item {
            width: parent.width
            height: row.unreadDivider ? 24 : 0
            visible: row.unreadDivider
            objectName: "unreadDivider"

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                x: Theme.gapLarge
                width: parent.width - 2 * Theme.gapLarge - dividerLabel.width
                height: 1
                color: Theme.danger
            }
            Rectangle {
                id: dividerLabel
                anchors.right: parent.right
                anchors.rightMargin: Theme.gapLarge
                anchors.verticalCenter: parent.verticalCenter
                width: dividerText.implicitWidth + 2 * Theme.gapSmall
                height: dividerText.implicitHeight + 2
                radius: Theme.smallRadius
                color: Theme.danger
                Text {
                    id: dividerText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: Tr.t("chat.unreadDivider")
                    color: Theme.textOnAccent
                    font.pixelSize: Theme.smallFontSize
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    Rectangle {
        id: message
        y: lines.implicitHeight
        width: row.width
        implicitHeight: content.implicitHeight + (row.groupStart ? Theme.gap : 2) + 2
        color: row.highlighted ? Qt.rgba(0.36, 0.55, 0.94, 0.22)
             : row.mentionsMe ? Qt.rgba(0.85, 0.64, 0.25, 0.10)
             : hover.hovered ? Theme.hover : "transparent"
        Behavior on color { ColorAnimation { duration: 300 } }

        HoverHandler { id: hover }

        Rectangle {
            visible: row.unreadRecent || row.mentionsMe
            width: 2
            height: parent.height
            color: row.mentionsMe ? Theme.warning : Theme.danger
            opacity: 0.8
        }

        // The avatar column: the author's picture or initial at a group's start, else the time.
        Item {
            id: gutter
            x: Theme.gapLarge
            y: row.groupStart ? Theme.gap : 2
            width: 40
            height: 40

            Rectangle {
                visible: row.groupStart
                anchors.fill: parent
                radius: 20
                color: row.own ? Theme.accentSoft : Theme.raised
                clip: true
                Text {
                    anchors.centerIn: parent
                    visible: avatar.status !== Image.Ready
                    textFormat: Text.PlainText
                    text: row.authorInitial
                    color: Theme.text
                    font.pixelSize: Theme.leadFontSize
                    font.weight: Font.DemiBold
                }
                Image {
                    id: avatar
                    anchors.fill: parent
                    source: row.avatarUrl
                    visible: status === Image.Ready
                    asynchronous: true
                    sourceSize.width: 80
                    sourceSize.height: 80
                    fillMode: Image.PreserveAspectCrop
                }
            }
            Text {
                visible: !row.groupStart && hover.hovered
                anchors.horizontalCenter: parent.horizontalCenter
                y: 3
                textFormat: Text.PlainText
                text: row.time
                color: Theme.faintText
                font.pixelSize: 10
            }
        }

        Column {
            id: content
            x: gutter.x + gutter.width + Theme.gap
            y: row.groupStart ? Theme.gap : 2
            width: row.width - x - Theme.gapLarge
            spacing: 3

            Row {
                visible: row.groupStart
                spacing: Theme.gapSmall
                Text {
                    id: authorText
                    objectName: "authorName"
                    textFormat: Text.PlainText
                    text: row.authorName
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, content.width - stamp.width - Theme.gap)
                }
                Text {
                    id: stamp
                    anchors.baseline: authorText.baseline
                    textFormat: Text.PlainText
                    text: row.time
                    color: Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                }
            }

            Rectangle {
                visible: row.pinned
                width: pinText.implicitWidth + 2 * Theme.gapSmall
                height: pinText.implicitHeight + 2
                radius: Theme.smallRadius
                color: Theme.accentSoft
                Row {
                    id: pinText
                    anchors.centerIn: parent
                    spacing: 4
                    PinGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9
                        height: 11
                        colour: Theme.accent
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: Tr.t("chat.pinnedBadge")
                        color: Theme.accent
                        font.pixelSize: Theme.smallFontSize
                    }
                }
            }

            Row {
                objectName: "replySummary"
                visible: row.hasReply
                spacing: Theme.gapSmall
                width: content.width
                Text {
                    textFormat: Text.PlainText
                    text: "\u21B1"
                    color: Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                }
                Text {
                    id: replyName
                    textFormat: Text.PlainText
                    text: row.replyAuthor
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    width: Math.max(0, content.width - replyName.width - 3 * Theme.gapSmall - 12)
                    textFormat: Text.PlainText
                    text: row.replyDeleted ? Tr.t("chat.deletedMessage") : row.replySummary
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    font.italic: row.replyDeleted
                    elide: Text.ElideRight
                }
            }

            Text {
                objectName: "deletedMessage"
                visible: row.deleted
                textFormat: Text.PlainText
                text: Tr.t("chat.deletedMessage")
                color: Theme.faintText
                font.pixelSize: Theme.fontSize
                font.italic: true
            }

            MessageBody {
                visible: !row.deleted && (!row.plain || row.text.trim() !== "")
                width: content.width
                plain: row.plain
                text: row.text
                runs: row.runs
                onLinkActivated: (url, title) => row.linkActivated(url, title)
            }

            Text {
                visible: row.edited
                textFormat: Text.PlainText
                text: "(" + Tr.t("chat.edited") + ")"
                color: Theme.faintText
                font.pixelSize: 11
            }

            LinkPreviewCard {
                visible: row.hasPreview
                width: Math.min(content.width, 440)
                site: row.previewSite
                title: row.previewTitle
                description: row.previewDescription
                url: row.previewUrl
                image: row.previewImage
                onActivated: (url, title) => row.linkActivated(url, title)
            }
        }
    }
}
