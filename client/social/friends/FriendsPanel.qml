pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Social

// The friends workspace's side panel: the user search, the requests both ways and the friends,
// each person with the actions their relationship allows.
Rectangle {
    id: panel
    objectName: "friendsPanel"

    required property FriendsPanelModel model
    // Where "New group" leads; none hides the entry.
    property GroupPickerModel groups: null

    color: Theme.panel
    radius: Theme.cardRadius
    border.color: Theme.border

    component Kicker: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 0
        color: Theme.accent
        font.pixelSize: Theme.smallFontSize
        font.letterSpacing: 1.2
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    component Heading: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 0
        color: Theme.text
        font.pixelSize: Theme.fontSize
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    component Note: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 0
        color: Theme.mutedText
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.Wrap
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: Theme.gap
        contentWidth: width
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            width: flick.width
            spacing: Theme.gap

            Column {
                width: parent.width
                spacing: 4
                Kicker { text: Tr.t("social.conversationPanel.kicker").toUpperCase() }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: Tr.t("social.conversationPanel.title")
                    color: Theme.text
                    font.pixelSize: Theme.titleFontSize
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Note { text: Tr.t("social.conversationPanel.subtitle") }
            }

            QuietButton {
                objectName: "newGroupButton"
                visible: panel.groups !== null
                text: Tr.t("social.actions.createGroup")
                onClicked: panel.groups.openNewGroup()
            }

            // ---- find a user ----
            Column {
                objectName: "findUser"
                width: parent.width
                spacing: Theme.gapSmall
                Kicker { text: Tr.t("social.conversationPanel.findUserKicker").toUpperCase() }
                Heading { text: Tr.t("social.conversationPanel.findUserTitle") }
                FormField {
                    id: searchField
                    objectName: "userSearchField"
                    width: parent.width
                    label: Tr.t("social.search.aria")
                    placeholder: Tr.t("social.search.placeholder")
                    value: panel.model.query
                    onEdited: text => panel.model.query = text
                }
                Note {
                    objectName: "searchStatus"
                    visible: panel.model.searchStatusKey.length > 0
                    text: panel.model.searchStatusKey.length > 0 ? Tr.t(panel.model.searchStatusKey) : ""
                }
                Repeater {
                    objectName: "searchResults"
                    model: panel.model.searchResults
                    PersonEntry {
                        onAct: (action, userId, friendshipId) => panel.model.act(action, userId, friendshipId)
                    }
                }
            }

            // ---- incoming requests ----
            Column {
                objectName: "incomingRequests"
                width: parent.width
                spacing: Theme.gapSmall
                visible: panel.model.incoming.count > 0
                Kicker { text: Tr.t("social.conversationPanel.incomingKicker").toUpperCase() }
                Heading {
                    text: Tr.t("social.conversationPanel.incomingCount", { count: panel.model.incoming.count })
                }
                Repeater {
                    model: panel.model.incoming
                    PersonEntry {
                        onAct: (action, userId, friendshipId) => panel.model.act(action, userId, friendshipId)
                    }
                }
            }

            // ---- outgoing requests ----
            Column {
                objectName: "outgoingRequests"
                width: parent.width
                spacing: Theme.gapSmall
                visible: panel.model.outgoing.count > 0
                Kicker { text: Tr.t("social.conversationPanel.outgoingKicker").toUpperCase() }
                Heading {
                    text: Tr.t("social.conversationPanel.outgoingCount", { count: panel.model.outgoing.count })
                }
                Repeater {
                    model: panel.model.outgoing
                    PersonEntry {
                        onAct: (action, userId, friendshipId) => panel.model.act(action, userId, friendshipId)
                    }
                }
            }

            // ---- friends ----
            Column {
                objectName: "friendsList"
                width: parent.width
                spacing: Theme.gapSmall
                Kicker { text: Tr.t("social.friendsSidebar.kicker").toUpperCase() }
                Heading { text: Tr.t("social.friendsSidebar.title") }
                Note {
                    visible: panel.model.friends.count === 0
                    text: Tr.t("social.friendsSidebar.noFriendsBody")
                }
                Repeater {
                    model: panel.model.friends
                    PersonEntry {
                        onAct: (action, userId, friendshipId) => panel.model.act(action, userId, friendshipId)
                    }
                }
            }

            // ---- safety notes ----
            Column {
                width: parent.width
                spacing: 4
                Kicker { text: Tr.t("social.conversationPanel.safetyKicker").toUpperCase() }
                Heading { text: Tr.t("social.conversationPanel.safetyTitle") }
                Heading { text: Tr.t("social.conversationPanel.safetyPrivacyLabel") }
                Note { text: Tr.t("social.conversationPanel.safetyPrivacyBody") }
                Heading { text: Tr.t("social.conversationPanel.safetyModerationLabel") }
                Note { text: Tr.t("social.conversationPanel.safetyModerationBody") }
            }
        }
    }
}
