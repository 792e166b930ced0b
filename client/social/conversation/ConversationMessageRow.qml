import QtQuick
import Corvane.Ui
import Corvane.Messaging
import Corvane.Social

// One message of a conversation: every message with its author line (conversations do not
// group), then an invite card for a message that carries an invite, else the text through the
// timeline's own content element, and the link preview.
Item {
    id: row

    required property int index
    required property string messageId
    required property string authorName
    required property string authorInitial
    required property string time
    required property bool own
    required property bool edited
    required property bool deleted
    required property bool plain
    required property string text
    required property var runs
    required property bool hasPreview
    required property string previewSite
    required property string previewTitle
    required property string previewDescription
    required property string previewUrl
    required property string previewImage
    required property string inviteCode
    required property var reactions
    required property bool reportable
    required property InviteCards invites
    property bool pickerOpen: false

    signal linkActivated(string url, string title)
    // A press on the avatar or the author's name: the pressed element's window rectangle.
    signal authorPressed(real top, real left, real right)
    signal reactionToggled(var pill)
    // The picker opens at (x, y) in the window.
    signal reactRequested(real x, real y)
    signal reportRequested()

    objectName: "conversationMessage_" + row.messageId
    implicitHeight: Math.max(avatar.height, content.implicitHeight) + Theme.gap

    HoverHandler {
        id: hover
    }

    // Reacting and reporting, on hover or keyboard focus.
    Row {
        objectName: "conversationMessageActions"
        z: 2
        anchors.right: parent.right
        anchors.rightMargin: Theme.gapLarge
        y: 2
        spacing: 2
        visible: !row.deleted && (hover.hovered || reactButton.activeFocus || reportButton.activeFocus)
        QuietButton {
            id: reactButton
            objectName: "conversationReact"
            text: Tr.t("chat.action.react")
            onClicked: {
                const at = reactButton.mapToItem(null, 0, reactButton.height)
                row.reactRequested(at.x, at.y)
            }
        }
        QuietButton {
            id: reportButton
            objectName: "conversationReport"
            visible: row.reportable
            text: Tr.t("chat.action.report")
            onClicked: row.reportRequested()
        }
    }

    Rectangle {
        visible: row.own
        x: 0
        y: 4
        width: 3
        height: row.height - Theme.gap
        radius: 1
        color: Theme.accent
    }

    Rectangle {
        id: avatar
        objectName: "messageAvatar"
        x: Theme.gap
        y: 4
        width: 36
        height: 36
        radius: 18
        color: row.own ? Theme.accentSoft : Theme.raised
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: row.authorInitial
            color: Theme.text
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
        }
        TapHandler {
            onTapped: {
                const at = avatar.mapToItem(null, 0, 0)
                row.authorPressed(at.y, at.x, at.x + avatar.width)
            }
        }
    }

    Column {
        id: content
        anchors.left: avatar.right
        anchors.leftMargin: Theme.gap
        anchors.right: parent.right
        anchors.rightMargin: Theme.gapLarge
        y: 4
        spacing: 4

        Row {
            spacing: Theme.gapSmall
            Text {
                id: authorText
                objectName: "messageAuthor"
                textFormat: Text.PlainText
                text: row.authorName
                color: row.own ? Theme.accent : Theme.text
                font.pixelSize: Theme.fontSize
                font.weight: Font.DemiBold
                TapHandler {
                    onTapped: {
                        const at = authorText.mapToItem(null, 0, 0)
                        row.authorPressed(at.y, at.x, at.x + authorText.width)
                    }
                }
            }
            Text {
                anchors.baseline: authorText.baseline
                textFormat: Text.PlainText
                text: row.time
                color: Theme.faintText
                font.pixelSize: Theme.smallFontSize
            }
            Text {
                visible: row.edited
                anchors.baseline: authorText.baseline
                textFormat: Text.PlainText
                text: Tr.t("chat.edited")
                color: Theme.faintText
                font.pixelSize: Theme.smallFontSize
            }
        }

        Text {
            visible: row.deleted
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("chat.deletedMessage")
            color: Theme.faintText
            font.pixelSize: Theme.fontSize
            font.italic: true
        }

        Loader {
            active: !row.deleted && row.inviteCode !== ""
            visible: active
            width: Math.min(parent.width, 420)
            sourceComponent: InviteCard {
                code: row.inviteCode
                invites: row.invites
            }
        }

        MessageBody {
            visible: !row.deleted && row.inviteCode === ""
            width: parent.width
            plain: row.plain
            text: row.text
            runs: row.runs
            onLinkActivated: (url, title) => row.linkActivated(url, title)
        }

        Loader {
            active: !row.deleted && row.inviteCode === "" && row.hasPreview
            visible: active
            width: Math.min(parent.width, 520)
            sourceComponent: LinkPreviewCard {
                site: row.previewSite
                title: row.previewTitle
                description: row.previewDescription
                url: row.previewUrl
                image: row.previewImage
                onActivated: (url, title) => row.linkActivated(url, title)
            }
        }

        ReactionTray {
            objectName: "conversationReactions"
            visible: !row.deleted && row.reactions.length > 0
            width: parent.width
            reactions: row.reactions
            canReact: true
            showDetails: false
            pickerOpen: row.pickerOpen
            onToggled: (pill) => row.reactionToggled(pill)
            onAddRequested: {
                const at = mapToItem(null, 0, height)
                row.reactRequested(at.x, at.y)
            }
        }
    }
}
