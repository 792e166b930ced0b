pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Corvane.Ui
import Corvane.Messaging

// The composer at the foot of a text channel: the link's preview card, the reply bar and the
// command bar over the text box, the suggestion lists floating above it. Enter sends,
// Shift+Enter breaks the line; the text box, the picks and the send all go through the model.
Item {
    id: composer
    objectName: "composer"

    required property ComposerModel model
    signal linkActivated(string url, string title)
    // The emoji button, at (x, y) in the window: the view opens its picker there.
    signal emojiRequested(real x, real y)

    // Set while the text box takes text from the model, so the edit is not sent back.
    property bool taking: false

    implicitHeight: stack.implicitHeight
    height: implicitHeight

    function focusText() {
        area.forceActiveFocus()
    }

    // Puts `text` at the caret, as if typed.
    function insertText(text) {
        area.insert(area.cursorPosition, text)
        area.forceActiveFocus()
    }

    Connections {
        target: composer.model
        function onTextReplaced(text, caret) {
            composer.taking = true
            if (area.text !== text)
                area.text = text
            area.cursorPosition = caret
            composer.taking = false
        }
        function onFocusRequested() {
            refocus.start()
        }
    }
    // On the next frame, once the text box is enabled again after a send.
    Timer {
        id: refocus
        interval: 0
        onTriggered: area.forceActiveFocus()
    }

    FileDialog {
        id: chooser
        objectName: "fileChooser"
        // A dialog finds its window only when made, and the composer is made before it is shown.
        parentWindow: composer.Window.window
        fileMode: FileDialog.OpenFiles
        onAccepted: composer.model.attachments.addUrls(chooser.selectedFiles)
    }
    // The GIF button attaches animated pictures from the user's own files.
    FileDialog {
        id: gifChooser
        objectName: "gifChooser"
        title: Tr.t("chat.addGif")
        parentWindow: composer.Window.window
        fileMode: FileDialog.OpenFiles
        nameFilters: [Tr.t("composer.gifFilter")]
        onAccepted: composer.model.attachments.addUrls(gifChooser.selectedFiles)
    }

    Column {
        id: stack
        width: parent.width
        spacing: Theme.gapSmall

        QueueStrip {
            width: parent.width
            queue: composer.model.attachments
        }

        Item {
            objectName: "composerPreview"
            width: parent.width
            height: previewCard.implicitHeight
            visible: composer.model.previewShown
            LinkPreviewCard {
                id: previewCard
                width: parent.width
                site: composer.model.previewSite
                title: composer.model.previewTitle
                description: composer.model.previewDescription
                url: composer.model.previewUrl
                image: composer.model.previewImage
                onActivated: (url, title) => composer.linkActivated(url, title)
            }
            CloseButton {
                objectName: "dismissPreview"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                label: Tr.t("composer.preview.dismiss")
                tooltip: Tr.t("composer.preview.dismiss")
                onClicked: composer.model.dismissPreview()
            }
        }

        Rectangle {
            objectName: "replyBar"
            width: parent.width
            height: 32
            visible: composer.model.replying
            radius: Theme.radius
            color: Theme.raised
            Row {
                anchors.left: parent.left
                anchors.right: clearReply.left
                anchors.leftMargin: Theme.gap
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.gapSmall
                Text {
                    id: replyingLabel
                    textFormat: Text.PlainText
                    text: Tr.t("chat.replying")
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
                Text {
                    id: replyAuthor
                    objectName: "replyAuthor"
                    textFormat: Text.PlainText
                    text: composer.model.replyAuthor
                    color: Theme.text
                    font.pixelSize: Theme.smallFontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "replyPreview"
                    width: Math.max(0, parent.width - replyingLabel.width - replyAuthor.width - 2 * Theme.gapSmall)
                    textFormat: Text.PlainText
                    text: composer.model.replyPreview
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    elide: Text.ElideRight
                }
            }
            AbstractButton {
                id: clearReply
                objectName: "clearReply"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                Accessible.name: Tr.t("chat.clearReply")
                onClicked: composer.model.clearReply()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "\u00d7"
                    color: clearReply.hovered ? Theme.text : Theme.mutedText
                    font.pixelSize: Theme.leadFontSize
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: Theme.smallRadius
                    color: clearReply.hovered ? Theme.hover : "transparent"
                }
            }
        }

        Rectangle {
            objectName: "commandBar"
            width: parent.width
            height: commandColumn.implicitHeight + 2 * Theme.gapSmall
            visible: composer.model.commandResolved
            radius: Theme.radius
            color: Theme.raised
            Column {
                id: commandColumn
                x: Theme.gap
                y: Theme.gapSmall
                width: parent.width - 2 * Theme.gap
                spacing: 2
                Row {
                    spacing: Theme.gap
                    Text {
                        textFormat: Text.PlainText
                        text: composer.model.commandBot
                        color: Theme.accent
                        font.pixelSize: Theme.smallFontSize
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "commandSyntax"
                        textFormat: Text.PlainText
                        text: composer.model.commandSyntax
                        color: Theme.text
                        font.pixelSize: Theme.smallFontSize
                        font.family: "monospace"
                    }
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: composer.model.commandDescription
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    elide: Text.ElideRight
                }
            }
        }

        Rectangle {
            id: box
            width: parent.width
            height: Math.max(44, Math.min(area.implicitHeight, 200) + 8)
            radius: Theme.radius
            color: Theme.field
            border.color: area.activeFocus ? Theme.focusRing : Theme.border

            ToolButton {
                id: attach
                objectName: "attachButton"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                width: 36
                height: 36
                enabled: !composer.model.sending && composer.model.attachments.canAddMore
                Accessible.name: Tr.t("chat.attachFile")
                onClicked: chooser.open()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "+"
                    color: attach.enabled ? Theme.text : Theme.faintText
                    font.pixelSize: Theme.titleFontSize
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }

            ScrollView {
                id: scroller
                anchors.left: attach.right
                anchors.right: tools.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.leftMargin: Theme.gapSmall

                TextArea {
                    id: area
                    objectName: "composerText"
                    enabled: !composer.model.sending && composer.model.hasChannel
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    color: Theme.text
                    selectionColor: Theme.accent
                    font.pixelSize: Theme.fontSize
                    background: null
                    Accessible.name: composer.model.placeholder
                    onTextChanged: {
                        if (!composer.taking)
                            composer.model.edit(area.text, area.cursorPosition)
                    }
                    onCursorPositionChanged: {
                        if (!composer.taking)
                            composer.model.moveCaret(area.cursorPosition)
                    }
                    Keys.onPressed: (event) => {
                        if (composer.model.handleKey(event.key, event.modifiers)) {
                            event.accepted = true
                        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                            // A plain line break, not the rich text's line separator.
                            area.insert(area.cursorPosition, "\n")
                            event.accepted = true
                        } else if (event.matches(StandardKey.Paste) && composer.model.attachments.pasteImage()) {
                            event.accepted = true
                        }
                    }
                    // The style's placeholder reads rich text.
                    Text {
                        x: area.leftPadding
                        y: area.topPadding
                        width: area.width - area.leftPadding - area.rightPadding
                        visible: area.length === 0 && area.preeditText === ""
                        textFormat: Text.PlainText
                        text: composer.model.placeholder
                        font: area.font
                        color: Theme.faintText
                        elide: Text.ElideRight
                    }
                }
            }

            Row {
                id: tools
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                spacing: 2

                ToolButton {
                    objectName: "gifButton"
                    enabled: !composer.model.sending && composer.model.attachments.canAddMore
                    onClicked: gifChooser.open()
                    width: 40
                    height: 36
                    Accessible.name: Tr.t("chat.addGif")
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: Tr.t("composer.gifButton")
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallFontSize
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                ToolButton {
                    id: emojiButton
                    objectName: "emojiButton"
                    enabled: !composer.model.sending
                    onClicked: {
                        const corner = emojiButton.mapToItem(null, emojiButton.width, 0)
                        composer.emojiRequested(corner.x, corner.y)
                    }
                    width: 36
                    height: 36
                    Accessible.name: Tr.t("chat.emoji")
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: "\u263a"
                        color: Theme.mutedText
                        font.pixelSize: Theme.leadFontSize
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                Button {
                    id: sendButton
                    objectName: "sendButton"
                    width: 36
                    height: 36
                    enabled: composer.model.canSend && !composer.model.sending
                    Accessible.name: composer.model.sending ? Tr.t("chat.sending") : Tr.t("chat.send")
                    onClicked: composer.model.send()
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: "\u27a4"
                        color: sendButton.enabled ? Theme.textOnAccent : Theme.faintText
                        font.pixelSize: Theme.leadFontSize
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: Theme.radius
                        color: !sendButton.enabled ? "transparent"
                             : sendButton.down ? Theme.accentPressed
                             : sendButton.hovered ? Theme.accentHover : Theme.accent
                    }
                }
            }
        }
    }

    // The lists float above the composer, over the timeline.
    CommandList {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: stack.top
        anchors.bottomMargin: Theme.gapSmall
        commands: composer.model.commands
        onPicked: (row) => composer.model.pickCommand(row)
    }
    MentionList {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: stack.top
        anchors.bottomMargin: Theme.gapSmall
        mentions: composer.model.mentions
        onPicked: (row) => composer.model.pickMention(row)
    }
}
