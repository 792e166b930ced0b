pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Messaging

// The people who reacted with one emoji to one message, with taking one's own reaction away
// and, with the right, others' or all of them.
Popup {
    id: dialog
    objectName: "reactionDetailsDialog"

    required property ReactionDetailsModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Theme.gapLarge : 420, 420)
    height: Math.min(implicitHeight, parent ? parent.height - 2 * Theme.gapLarge : 520)
    padding: Theme.gapLarge
    modal: true
    visible: dialog.model.opened
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: dialog.model.close()

    Overlay.modal: Rectangle { color: Theme.scrim }

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.border
    }

    contentItem: Column {
        spacing: Theme.gap

        Item {
            width: parent.width
            height: Math.max(header.implicitHeight, close.height)
            Column {
                id: header
                width: parent.width - close.width - Theme.gap
                spacing: 2
                Text {
                    objectName: "reactionDetailsTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.model.label
                    color: Theme.text
                    font.pixelSize: Theme.titleFontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    textFormat: Text.PlainText
                    text: Tr.t("chat.reaction.count", { count: dialog.model.count })
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
            }
            CloseButton {
                id: close
                anchors.right: parent.right
                label: Tr.t("common.close")
                tooltip: Tr.t("common.close")
                onClicked: dialog.model.close()
            }
        }

        // The emoji, its name and its count.
        Rectangle {
            width: parent.width
            height: 56
            radius: Theme.radius
            color: Theme.raised
            border.color: Theme.border
            Row {
                anchors.fill: parent
                anchors.margins: Theme.gap
                spacing: Theme.gap
                Item {
                    width: 32
                    height: 32
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        anchors.fill: parent
                        visible: dialog.model.imageUrl !== ""
                        source: dialog.model.imageUrl
                        sourceSize.width: 64
                        sourceSize.height: 64
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: dialog.model.imageUrl === ""
                        textFormat: Text.PlainText
                        text: dialog.model.emoji
                        font.pixelSize: 26
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        textFormat: Text.PlainText
                        text: dialog.model.label
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "reactionDetailsCount"
                        textFormat: Text.PlainText
                        text: Tr.t("chat.reaction.count", { count: dialog.model.count })
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallFontSize
                    }
                }
            }
        }

        Flow {
            width: parent.width
            spacing: Theme.gap
            visible: dialog.model.canRemoveOwn || dialog.model.canClearAll
            QuietButton {
                objectName: "reactionRemoveOwn"
                visible: dialog.model.canRemoveOwn
                text: Tr.t("chat.reaction.removeOwn")
                onClicked: dialog.model.removeOwn()
            }
            QuietButton {
                objectName: "reactionClearAll"
                visible: dialog.model.canClearAll
                text: Tr.t("chat.reaction.clearAll")
                onClicked: dialog.model.clearAll()
            }
        }

        Text {
            textFormat: Text.PlainText
            text: Tr.t("chat.reaction.usersTitle")
            color: Theme.text
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            visible: dialog.model.loading || dialog.model.error !== "" || dialog.model.users.length === 0
            textFormat: Text.PlainText
            text: dialog.model.loading ? Tr.t("chat.reaction.usersLoading")
                : dialog.model.error !== "" ? dialog.model.error
                : Tr.t("chat.reaction.usersEmpty")
            color: dialog.model.error !== "" && !dialog.model.loading ? Theme.danger : Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            wrapMode: Text.Wrap
        }
        ListView {
            id: people
            objectName: "reactionPeople"
            width: parent.width
            // From the count, not the content height: a list of no height would build no row
            // to measure.
            height: Math.min(count * 48, 260)
            visible: !dialog.model.loading && dialog.model.error === "" && count > 0
            clip: true
            spacing: 4
            model: dialog.model.users
            delegate: Rectangle {
                id: person
                required property var modelData
                objectName: "reactionPerson_" + person.modelData.username
                width: people.width
                height: 44
                radius: Theme.radius
                color: person.modelData.isCurrentUser ? Theme.accentSoft : "transparent"
                Rectangle {
                    id: avatar
                    x: Theme.gapSmall
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    radius: 16
                    color: Theme.raised
                    clip: true
                    Text {
                        anchors.centerIn: parent
                        visible: picture.status !== Image.Ready
                        textFormat: Text.PlainText
                        text: person.modelData.initial
                        color: Theme.text
                        font.weight: Font.DemiBold
                    }
                    Image {
                        id: picture
                        anchors.fill: parent
                        visible: status === Image.Ready
                        source: person.modelData.avatarUrl
                        sourceSize.width: 64
                        sourceSize.height: 64
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                }
                Column {
                    anchors.left: avatar.right
                    anchors.leftMargin: Theme.gap
                    anchors.right: remove.left
                    anchors.rightMargin: Theme.gap
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: person.modelData.isCurrentUser
                              ? person.modelData.displayName + " (" + Tr.t("reactions.you") + ")"
                              : person.modelData.displayName
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: "@" + person.modelData.username
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallFontSize
                        elide: Text.ElideRight
                    }
                }
                QuietButton {
                    id: remove
                    objectName: "reactionRemoveUser_" + person.modelData.username
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.gapSmall
                    anchors.verticalCenter: parent.verticalCenter
                    visible: person.modelData.isCurrentUser || person.modelData.canRemove
                    width: !visible ? 0 : person.modelData.isCurrentUser ? implicitWidth : 34
                    text: person.modelData.isCurrentUser ? Tr.t("chat.reaction.remove") : "\u2715"
                    Accessible.name: person.modelData.isCurrentUser
                                     ? Tr.t("chat.reaction.remove")
                                     : Tr.t("reactions.removeUserAria", { name: person.modelData.displayName })
                    onClicked: dialog.model.removeUser(person.modelData.userId)
                }
            }
        }
    }
}
