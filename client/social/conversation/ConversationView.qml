import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Messaging
import Corvane.Social

// The centre of the friends workspace: the open conversation (or the draft with a person who
// has none yet) with its header, the members, the messages and the composer; a quiet card
// while nothing is chosen.
Rectangle {
    id: view
    objectName: "conversationView"

    required property ConversationViewModel model
    required property ConversationComposerModel composer
    required property InviteCards invites
    required property LinkOpenModel links
    // The header's group actions: add people (a direct conversation becomes a group), rename.
    required property GroupPickerModel groups
    required property RenameGroupModel rename
    // The conversation's call; none (or one without a voice session) hides the call buttons.
    property ConversationCallModel call: null
    readonly property bool calls: view.call !== null && view.call.available
        && view.model.mode === "conversation"

    color: Theme.panel
    radius: Theme.cardRadius
    border.color: Theme.border

    Component.onCompleted: view.model.shown = true
    Component.onDestruction: view.model.shown = false


    // ---- nothing chosen ----
    Column {
        objectName: "conversationEmpty"
        visible: view.model.mode === "empty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.gapLarge, 440)
        spacing: Theme.gap
        Text {
            textFormat: Text.PlainText
            text: Tr.t("social.conversationCenter.kicker").toUpperCase()
            color: Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("social.conversationCenter.title")
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("social.conversationCenter.subtitle")
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
        }
        Rectangle {
            width: parent.width
            height: emptyCard.implicitHeight + 2 * Theme.gap
            radius: Theme.radius
            color: Theme.raised
            border.color: Theme.border
            Column {
                id: emptyCard
                anchors.fill: parent
                anchors.margins: Theme.gap
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    text: Tr.t("social.conversationCenter.emptyKicker").toUpperCase()
                    color: Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Tr.t("social.conversationCenter.emptyTitle")
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Tr.t("social.conversationCenter.emptyBody")
                    color: Theme.mutedText
                    font.pixelSize: Theme.fontSize
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Item {
        id: open
        anchors.fill: parent
        visible: view.model.mode !== "empty"

        // ---- header ----
        Rectangle {
            id: header
            objectName: "conversationHeader"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 1
            height: headerColumn.implicitHeight + 2 * Theme.gap
            radius: Theme.cardRadius
            color: Theme.surface

            InitialMark {
                id: headerMark
                size: 44
                x: Theme.gapLarge
                y: Theme.gap
                text: view.model.mark
            }
            Column {
                id: headerColumn
                anchors.left: headerMark.right
                anchors.leftMargin: Theme.gap
                anchors.right: actions.left
                anchors.rightMargin: Theme.gap
                y: Theme.gap
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    text: view.model.kicker.toUpperCase()
                    color: Theme.accent
                    font.pixelSize: Theme.smallFontSize
                    font.letterSpacing: 1.2
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "conversationTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: view.model.title
                    elide: Text.ElideRight
                    color: Theme.text
                    font.pixelSize: Theme.titleFontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "conversationSubtitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: view.model.subtitle
                    elide: Text.ElideRight
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
                Flow {
                    width: parent.width
                    spacing: Theme.gapSmall
                    topPadding: 4
                    TextChip { text: view.model.typeChip }
                    TextChip {
                        objectName: "conversationInVoice"
                        visible: view.calls && view.call.participantCount > 0
                        text: view.calls ? Tr.t("social.inbox.inVoiceCount",
                                                { count: view.call.participantCount }) : ""
                    }
                    TextChip {
                        visible: view.model.lastMessage !== ""
                        text: view.model.lastMessage
                    }
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.rightMargin: Theme.gap
                y: Theme.gap
                spacing: Theme.gapSmall
                AccentButton {
                    objectName: "conversationCallButton"
                    visible: view.calls
                    enabled: view.calls && !view.call.connecting
                    text: view.calls ? view.call.callText : ""
                    onClicked: view.call.call()
                }
                QuietButton {
                    objectName: "conversationJoinButton"
                    visible: view.calls && !view.call.inCall
                    enabled: view.calls && !view.call.connecting
                    text: view.calls ? view.call.joinText : ""
                    onClicked: view.call.join()
                }
                QuietButton {
                    objectName: "conversationLeaveButton"
                    visible: view.calls && view.call.inCall
                    text: Tr.t("social.actions.leave")
                    onClicked: view.call.leave()
                }
                QuietButton {
                    objectName: "addPeopleButton"
                    visible: view.model.canAddPeople
                    text: Tr.t("social.actions.addPeople")
                    onClicked: view.groups.openAddPeople()
                }
                QuietButton {
                    objectName: "renameGroupButton"
                    visible: view.model.canRename
                    text: Tr.t("social.actions.renameGroup")
                    onClicked: view.rename.open()
                }
            }
        }

        // ---- summary strip ----
        Rectangle {
            id: strip
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.leftMargin: Theme.gap
            anchors.rightMargin: Theme.gap
            anchors.topMargin: Theme.gapSmall
            height: stripColumn.implicitHeight + 2 * Theme.gapSmall
            radius: Theme.radius
            color: Theme.raised
            Column {
                id: stripColumn
                anchors.fill: parent
                anchors.margins: Theme.gapSmall
                spacing: 4
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: view.model.summary
                    color: Theme.text
                    font.pixelSize: Theme.smallFontSize
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Tr.t("social.conversationCenter.safeChatLabel") + " · "
                          + Tr.t("social.conversationCenter.safeChatBody")
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                    wrapMode: Text.Wrap
                }
                Flow {
                    objectName: "conversationVoicePills"
                    visible: view.calls
                    width: parent.width
                    spacing: Theme.gapSmall
                    Repeater {
                        model: view.calls ? view.call.participantPills : []
                        delegate: TextChip {
                            required property string modelData
                            text: modelData
                        }
                    }
                    Text {
                        visible: view.calls && view.call.participantCount === 0
                        textFormat: Text.PlainText
                        text: Tr.t("social.conversationCenter.noActiveVoice")
                        color: Theme.faintText
                        font.pixelSize: Theme.smallFontSize
                    }
                }
                Flow {
                    width: parent.width
                    spacing: Theme.gapSmall
                    Repeater {
                        model: view.model.pills
                        delegate: TextChip {
                            required property string modelData
                            text: modelData
                        }
                    }
                }
            }
        }

        // ---- messages ----
        ListView {
            id: timeline
            objectName: "conversationTimeline"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: strip.bottom
            anchors.bottom: typing.top
            anchors.topMargin: Theme.gapSmall
            clip: true
            model: view.model.mode === "conversation" ? view.model.timeline : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            property string anchorId: ""

            function older() {
                const row = timeline.indexAt(timeline.width / 2, timeline.contentY + 1)
                timeline.anchorId = row >= 0 ? view.model.timeline.messageIdAt(row) : ""
                view.model.loadOlder()
            }

            header: Column {
                width: timeline.width
                spacing: Theme.gapSmall
                topPadding: Theme.gapSmall
                QuietButton {
                    objectName: "conversationLoadMore"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: view.model.hasMore
                    enabled: !view.model.loading
                    text: view.model.loading ? Tr.t("common.loading") : Tr.t("common.loadMore")
                    onClicked: timeline.older()
                }
                Rectangle {
                    objectName: "conversationLead"
                    visible: view.model.showLead
                    x: Theme.gap
                    width: parent.width - 2 * Theme.gap
                    height: visible ? lead.implicitHeight + 2 * Theme.gap : 0
                    radius: Theme.radius
                    color: Theme.surface
                    border.color: Theme.border
                    Row {
                        id: lead
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: Theme.gap
                        spacing: Theme.gap
                        InitialMark { text: view.model.mark; size: 44 }
                        Column {
                            width: parent.width - 44 - Theme.gap
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                text: view.model.title
                                color: Theme.text
                                font.pixelSize: Theme.leadFontSize
                                font.weight: Font.DemiBold
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: view.model.leadLabel
                                color: Theme.accent
                                font.pixelSize: Theme.smallFontSize
                            }
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: view.model.leadBody
                                color: Theme.mutedText
                                font.pixelSize: Theme.smallFontSize
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }

            delegate: ConversationMessageRow {
                id: conversationRow
                width: timeline.width
                invites: view.invites
                onLinkActivated: (url, title) => view.links.request(url, title)
                onAuthorPressed: (top, left, right) => view.model.openAuthorPopout(conversationRow.messageId, top, left, right)
                pickerOpen: picker.opened && picker.messageId === conversationRow.messageId
                onReactionToggled: (pill) => view.model.actions.toggleReaction(conversationRow.messageId, pill.unicodeEmoji, pill.customEmojiId)
                onReactRequested: (x, y) => {
                    const point = view.mapFromItem(null, x, y)
                    picker.openFor(conversationRow.messageId, point.x, point.y)
                }
                onReportRequested: report.ask(conversationRow.messageId)
            }

            onContentYChanged: {
                if (timeline.count > 0 && timeline.contentY - timeline.originY < 100
                        && view.model.hasMore && !view.model.loading && timeline.moving)
                    timeline.older()
            }
        }

        Connections {
            target: view.model
            function onScrollToEnd() { toEnd.restart() }
            function onOlderRowsInserted() {
                const row = view.model.timeline.rowOf(timeline.anchorId)
                if (row >= 0)
                    timeline.positionViewAtIndex(row, ListView.Beginning)
            }
        }
        // On the next frame, once the new rows have their heights.
        Timer {
            id: toEnd
            interval: 0
            onTriggered: timeline.positionViewAtEnd()
        }

        Text {
            id: typing
            objectName: "conversationTyping"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: composerPreview.top
            anchors.leftMargin: Theme.gapLarge
            height: view.model.typingText !== "" ? implicitHeight + 4 : 0
            textFormat: Text.PlainText
            text: view.model.typingText
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            font.italic: true
        }

        // ---- composer ----
        Item {
            id: composerPreview
            objectName: "conversationComposerPreview"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: composerBar.top
            anchors.leftMargin: Theme.gap
            anchors.rightMargin: Theme.gap
            height: view.composer.previewShown ? previewCard.implicitHeight + Theme.gapSmall : 0
            visible: view.composer.previewShown
            LinkPreviewCard {
                id: previewCard
                width: parent.width
                site: view.composer.previewSite
                title: view.composer.previewTitle
                description: view.composer.previewDescription
                url: view.composer.previewUrl
                image: view.composer.previewImage
                onActivated: (url, title) => view.links.request(url, title)
            }
            CloseButton {
                objectName: "conversationDismissPreview"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                label: Tr.t("composer.preview.dismiss")
                tooltip: Tr.t("composer.preview.dismiss")
                onClicked: view.composer.dismissPreview()
            }
        }
        Rectangle {
            id: composerBar
            objectName: "conversationComposer"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.gap
            height: Math.max(44, input.implicitHeight + 12)
            radius: Theme.radius
            color: Theme.field
            border.color: input.activeFocus ? Theme.focusRing : Theme.border

            Row {
                id: leftButtons
                anchors.left: parent.left
                anchors.leftMargin: Theme.gapSmall
                anchors.verticalCenter: parent.verticalCenter
                ToolButton {
                    id: attach
                    text: "+"
                    enabled: false
                    Accessible.name: Tr.t("social.friendsCenter.attachOptionsAria")
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: attach.text
                        color: Theme.faintText
                        font.pixelSize: Theme.fontSize
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
            ScrollView {
                anchors.left: leftButtons.right
                anchors.right: rightButtons.left
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(input.implicitHeight, 140)
                TextArea {
                    id: input
                    objectName: "conversationComposerText"
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    enabled: !view.composer.sending
                    text: view.composer.text
                    color: Theme.text
                    background: null
                    onTextChanged: if (text !== view.composer.text) view.composer.text = text
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier) {
                            event.accepted = false
                            return
                        }
                        view.composer.send()
                    }
                    Keys.onEnterPressed: view.composer.send()

                    Text {
                        objectName: "conversationComposerPlaceholder"
                        textFormat: Text.PlainText
                        x: input.leftPadding
                        y: input.topPadding
                        width: input.width - input.leftPadding - input.rightPadding
                        visible: input.length === 0 && input.preeditText === ""
                        text: view.model.placeholder
                        font: input.font
                        color: Theme.faintText
                        elide: Text.ElideRight
                    }
                }
            }
            Row {
                id: rightButtons
                anchors.right: parent.right
                anchors.rightMargin: Theme.gapSmall
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Repeater {
                    model: ["GIF", "☺"]
                    delegate: ToolButton {
                        id: extra
                        required property string modelData
                        text: extra.modelData
                        enabled: false
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: extra.text
                            color: Theme.faintText
                            font.pixelSize: Theme.fontSize
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
                AccentButton {
                    objectName: "conversationSend"
                    implicitHeight: 32
                    text: "➤"
                    enabled: view.composer.canSend
                    busy: view.composer.sending
                    Accessible.name: view.composer.sending ? Tr.t("chat.sending") : Tr.t("chat.send")
                    onClicked: view.composer.send()
                }
            }
        }
    }

    LinkConfirmDialog {
        links: view.links
    }
    EmojiPicker {
        id: picker
        model: view.model.actions.emojiPicker
        onPicked: (messageId, unicodeEmoji, customEmojiId) =>
                  view.model.actions.toggleReaction(messageId, unicodeEmoji, customEmojiId)
    }
    ReportDialog {
        id: report
        onReported: (messageId, reason) => view.model.actions.report(messageId, reason)
    }
    // Each dialog exists only while open.
    Loader {
        active: view.groups.isOpen
        sourceComponent: GroupPickerDialog {
            model: view.groups
        }
    }
    Loader {
        active: view.rename.isOpen
        sourceComponent: RenameGroupDialog {
            model: view.rename
        }
    }
}
