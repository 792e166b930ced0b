pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Social

// Another member rings the user for a conversation's call: who and where, with accept (opens
// the conversation and joins its call) and decline. Shown only while it rings.
Rectangle {
    id: card
    objectName: "incomingCallCard"

    required property ConversationCallModel model

    visible: card.model.ringing
    width: 360
    height: ringColumn.implicitHeight + 2 * Theme.gap
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.accent

    Column {
        id: ringColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.gap
        spacing: Theme.gapSmall
        Text {
            objectName: "incomingCallText"
            width: parent.width
            textFormat: Text.PlainText
            text: card.model.ringText
            color: Theme.text
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.gapSmall
            QuietButton {
                objectName: "incomingCallDecline"
                text: Tr.t("calls.ring.decline")
                onClicked: card.model.declineRing()
            }
            AccentButton {
                objectName: "incomingCallAccept"
                text: Tr.t("calls.ring.accept")
                onClicked: card.model.acceptRing()
            }
        }
    }
}
