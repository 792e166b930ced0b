pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui

// The reactions under a message: one pill per emoji with its count, marked when the user is
// among the people, with a small button beside it for the people who reacted; and the add
// button that opens the picker.
Flow {
    id: tray
    objectName: "reactionTray"

    // key, unicodeEmoji, customEmojiId, label, imageUrl, count, mine, pending
    required property var reactions
    required property bool canReact
    property bool showAdd: tray.canReact && tray.reactions.length > 0
    property bool pickerOpen: false
    // The people behind a pill; off where the details cannot be shown.
    property bool showDetails: true

    signal toggled(var pill)
    signal detailsRequested(var pill)
    signal addRequested()

    spacing: 4

    Repeater {
        model: tray.reactions
        delegate: Row {
            id: pillRow
            required property var modelData
            readonly property string label: pillRow.modelData.label !== ""
                                            ? pillRow.modelData.label
                                            : Tr.t("chat.reaction.emojiFallback")
            spacing: 0

            AbstractButton {
                id: pill
                objectName: "reactionPill_" + pillRow.modelData.key
                height: 26
                width: pillContent.implicitWidth + 2 * Theme.gapSmall
                enabled: tray.canReact && !pillRow.modelData.pending
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: Tr.t("reactions.pillAria", { label: pillRow.label, count: pillRow.modelData.count })
                onClicked: tray.toggled(pillRow.modelData)
                PlainToolTip {
                    // A pill replaced by a reaction change can still count as hovered after it left the window.
                    visible: pill.hovered && pill.Window.window !== null
                    delay: 500
                    text: pillRow.label
                }
                background: Rectangle {
                    radius: 13
                    color: pillRow.modelData.mine ? Theme.accentSoft
                         : pill.hovered ? Theme.hover : Theme.raised
                    border.width: pill.visualFocus ? Theme.focusRingWidth : 1
                    border.color: pill.visualFocus ? Theme.focusRing
                                : pillRow.modelData.mine ? Theme.accent : Theme.border
                    opacity: pill.enabled || pillRow.modelData.pending ? 1 : 0.6
                }
                contentItem: Item {
                    Row {
                        id: pillContent
                        anchors.centerIn: parent
                        spacing: 4
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: pillRow.modelData.imageUrl !== ""
                            source: pillRow.modelData.imageUrl
                            width: 16
                            height: 16
                            sourceSize.width: 32
                            sourceSize.height: 32
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: pillRow.modelData.imageUrl === ""
                            textFormat: Text.PlainText
                            text: pillRow.modelData.unicodeEmoji !== "" ? pillRow.modelData.unicodeEmoji
                                                                      : pillRow.label
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                        }
                        Text {
                            objectName: "reactionCount"
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: pillRow.modelData.count
                            color: pillRow.modelData.mine ? Theme.accent : Theme.mutedText
                            font.pixelSize: Theme.smallFontSize
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
            AbstractButton {
                id: details
                objectName: "reactionDetails_" + pillRow.modelData.key
                visible: tray.showDetails
                width: 16
                height: 26
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: Tr.t("reactions.detailsAria", { label: pillRow.label })
                onClicked: tray.detailsRequested(pillRow.modelData)
                PlainToolTip {
                    visible: details.hovered && details.Window.window !== null
                    delay: 500
                    text: Tr.t("reactions.detailsTooltip")
                }
                background: Rectangle {
                    radius: Theme.smallRadius
                    color: details.hovered ? Theme.hover : "transparent"
                    border.width: details.visualFocus ? Theme.focusRingWidth : 0
                    border.color: Theme.focusRing
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "\u22EF"
                    color: Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    AbstractButton {
        id: add
        objectName: "reactionAdd"
        visible: tray.showAdd
        enabled: tray.canReact
        checkable: true
        checked: tray.pickerOpen
        width: 30
        height: 26
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: Tr.t("chat.action.react")
        onClicked: tray.addRequested()
        PlainToolTip {
            visible: add.hovered && add.Window.window !== null
            delay: 500
            text: Tr.t("chat.action.react")
        }
        background: Rectangle {
            radius: 13
            color: add.checked ? Theme.accentSoft : add.hovered ? Theme.hover : Theme.raised
            border.width: add.visualFocus ? Theme.focusRingWidth : 1
            border.color: add.visualFocus ? Theme.focusRing : Theme.border
        }
        contentItem: Text {
            textFormat: Text.PlainText
            text: "+"
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
