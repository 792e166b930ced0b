import QtQuick
import Corvane.Ui
import Corvane.Social

// A server invite sent in a conversation: the server, its size and how the invite stands,
// and the button that joins it (or opens it for a member).
Rectangle {
    id: card
    objectName: "inviteCard"

    required property string code
    required property InviteCards invites
    // Worked out again whenever the cards change (the revision is read so that the binding
    // follows it).
    readonly property var details: card.invites.revision >= 0 ? card.invites.card(card.code) : ({})

    implicitHeight: column.implicitHeight + 2 * Theme.gap
    radius: Theme.radius
    color: Theme.raised
    border.color: card.details.unavailable ? Theme.border : Theme.accent
    opacity: card.details.unavailable ? 0.7 : 1

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.gap
        spacing: Theme.gapSmall

        Text {
            textFormat: Text.PlainText
            text: Tr.t("social.inviteCard.kicker").toUpperCase()
            color: Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
        }
        Row {
            width: parent.width
            spacing: Theme.gap
            visible: card.details.state === "ready"
            Rectangle {
                width: 44
                height: 44
                radius: 12
                color: Theme.accentSoft
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: card.details.initials || ""
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 44 - joinButton.width - 2 * Theme.gap
                Text {
                    objectName: "inviteServerName"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: card.details.serverName || ""
                    elide: Text.ElideRight
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    text: card.details.members || ""
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
            }
            AccentButton {
                id: joinButton
                objectName: "inviteJoinButton"
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 34
                text: card.details.button
                enabled: card.details.enabled
                onClicked: card.invites.join(card.code)
            }
        }
        Text {
            objectName: "inviteStatus"
            width: parent.width
            textFormat: Text.PlainText
            text: card.details.status
            color: card.details.unavailable ? Theme.warning : Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            wrapMode: Text.Wrap
        }
    }
}
