pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Messaging

// Picks a reaction for one message (the built-in emoji, then the server's own), or, with no
// message, an emoji for the composer's text (the built-in ones only: message text has no form
// for a server's emoji). The arrow keys move through a grid and Enter or Space picks; Escape, a
// press outside or a pick closes it.
Popup {
    id: picker
    objectName: "emojiPicker"

    required property EmojiPickerModel model
    // The message the pick goes to; empty for the composer's text.
    property string messageId: ""
    readonly property bool forText: picker.messageId === ""
    readonly property bool showsCustom: picker.model.hasCustomSource && !picker.forText

    signal picked(string messageId, string unicodeEmoji, string customEmojiId, string name, string imageUrl)

    width: 344
    height: Math.min(420, parent ? parent.height - 2 * Theme.gap : 420)
    padding: Theme.gap
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true

    function openFor(messageId, x, y) {
        picker.messageId = messageId
        const host = picker.parent
        picker.x = Math.max(Theme.gap, Math.min(x - picker.width, host.width - picker.width - Theme.gap))
        picker.y = Math.max(Theme.gap, Math.min(y, host.height - picker.height - Theme.gap))
        picker.open()
    }

    function pick(unicodeEmoji, customEmojiId, name, imageUrl) {
        const target = picker.messageId
        picker.close()
        picker.picked(target, unicodeEmoji, customEmojiId, name, imageUrl)
    }

    onOpened: {
        picker.model.opened()
        unicodeGrid.currentIndex = 0
        unicodeGrid.forceActiveFocus()
    }

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.borderStrong
    }

    contentItem: Flickable {
        clip: true
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            width: parent.width
            spacing: Theme.gapSmall

            Item {
                width: parent.width
                height: heading.implicitHeight
                Column {
                    id: heading
                    width: parent.width - close.width - Theme.gapSmall
                    spacing: 2
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: picker.forText ? Tr.t("chat.emoji") : Tr.t("chat.reactionPicker.title")
                        color: Theme.text
                        font.pixelSize: Theme.leadFontSize
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width
                        visible: !picker.forText
                        textFormat: Text.PlainText
                        text: Tr.t("chat.reactionPicker.subtitle")
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallFontSize
                        wrapMode: Text.Wrap
                    }
                }
                CloseButton {
                    id: close
                    anchors.right: parent.right
                    label: Tr.t("common.close")
                    tooltip: Tr.t("common.close")
                    onClicked: picker.close()
                }
            }

            SectionTitle {
                title: Tr.t("chat.reactionPicker.unicodeTitle")
            }
            GridView {
                id: unicodeGrid
                objectName: "unicodeEmojiGrid"
                width: parent.width
                height: Math.ceil(count / Math.max(1, Math.floor(width / cellWidth))) * cellHeight
                cellWidth: 40
                cellHeight: 40
                interactive: false
                keyNavigationEnabled: true
                activeFocusOnTab: true
                model: picker.model.builtIn
                Accessible.role: Accessible.List
                Accessible.name: Tr.t("chat.reactionPicker.unicodeAria")
                Keys.onReturnPressed: picker.pick(picker.model.builtIn[currentIndex], "", "", "")
                Keys.onEnterPressed: picker.pick(picker.model.builtIn[currentIndex], "", "", "")
                Keys.onSpacePressed: picker.pick(picker.model.builtIn[currentIndex], "", "", "")
                delegate: AbstractButton {
                    id: cell
                    required property string modelData
                    required property int index
                    objectName: "emoji_" + cell.modelData
                    width: 38
                    height: 38
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: Tr.t("chat.reactionPicker.pickEmoji", { emoji: cell.modelData })
                    onClicked: picker.pick(cell.modelData, "", "", "")
                    background: Rectangle {
                        id: unicodeMark
                        readonly property bool current: unicodeGrid.activeFocus && unicodeGrid.currentIndex === cell.index
                        radius: Theme.radius
                        color: cell.hovered || unicodeMark.current ? Theme.hover : "transparent"
                        border.width: unicodeMark.current ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                    }
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: cell.modelData
                        font.pixelSize: 22
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }

            SectionTitle {
                visible: picker.showsCustom
                title: Tr.t("chat.reactionPicker.customTitle")
            }
            Text {
                visible: picker.showsCustom && (picker.model.customLoading || picker.model.custom.length === 0)
                width: parent.width
                textFormat: Text.PlainText
                text: picker.model.customLoading ? Tr.t("chat.reactionPicker.loading")
                                                 : Tr.t("chat.reactionPicker.empty")
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
                wrapMode: Text.Wrap
            }
            GridView {
                id: customGrid
                objectName: "customEmojiGrid"
                visible: picker.showsCustom && !picker.model.customLoading && count > 0
                width: parent.width
                height: Math.ceil(count / Math.max(1, Math.floor(width / cellWidth))) * cellHeight
                cellWidth: 80
                cellHeight: 72
                interactive: false
                keyNavigationEnabled: true
                activeFocusOnTab: true
                model: picker.model.custom
                Accessible.role: Accessible.List
                Accessible.name: Tr.t("chat.reactionPicker.customAria")
                function pickCurrent() {
                    const emoji = picker.model.custom[currentIndex]
                    if (emoji)
                        picker.pick("", emoji.id, emoji.name, emoji.imageUrl)
                }
                Keys.onReturnPressed: customGrid.pickCurrent()
                Keys.onEnterPressed: customGrid.pickCurrent()
                Keys.onSpacePressed: customGrid.pickCurrent()
                delegate: AbstractButton {
                    id: customCell
                    required property var modelData
                    required property int index
                    width: 76
                    height: 68
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: Tr.t("chat.reactionPicker.pickEmoji", { emoji: customCell.modelData.name })
                    onClicked: picker.pick("", customCell.modelData.id, customCell.modelData.name, customCell.modelData.imageUrl)
                    PlainToolTip {
                        visible: customCell.hovered
                        delay: 500
                        text: customCell.modelData.tooltip
                    }
                    background: Rectangle {
                        id: customMark
                        readonly property bool current: customGrid.activeFocus && customGrid.currentIndex === customCell.index
                        radius: Theme.radius
                        color: customCell.hovered || customMark.current ? Theme.hover : "transparent"
                        border.width: customMark.current ? Theme.focusRingWidth : 0
                        border.color: Theme.focusRing
                    }
                    contentItem: Column {
                        spacing: 2
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 28
                            height: 28
                            source: customCell.modelData.imageUrl
                            sourceSize.width: 56
                            sourceSize.height: 56
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                        }
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: customCell.modelData.name
                            color: Theme.text
                            font.pixelSize: 11
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                        }
                        Text {
                            width: parent.width
                            visible: customCell.modelData.detail !== ""
                            textFormat: Text.PlainText
                            text: customCell.modelData.detail
                            color: Theme.faintText
                            font.pixelSize: 10
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }
            }
        }
    }
}
