pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Messaging

// A text channel: the header (name, topic, the search field and pins toggle, members), the
// timeline, who is typing, the composer's place and the file-drop overlay. Only the rows on
// screen exist; a page arriving above leaves the rows on screen where they are.
Rectangle {
    id: view
    objectName: "channelView"

    required property ChannelViewModel model
    required property LinkOpenModel links
    // What the user writes here; none leaves the composer's place empty.
    property ComposerModel composer: null
    // Saves attachments where the user picks; none leaves them without a save button's effect.
    property AttachmentSaver saver: null
    // The composer goes here.
    property alias composerSlot: composerSlot
    // Near the top or the bottom: the thresholds of loading older messages and of reading.
    readonly property int topThreshold: 100
    readonly property int bottomThreshold: 120

    color: Theme.panel
    radius: Theme.cardRadius
    border.color: Theme.border

    Binding {
        target: view.model
        property: "shown"
        value: view.visible
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        height: 56
        radius: Theme.cardRadius
        color: Theme.surface

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
        Row {
            id: title
            anchors.left: parent.left
            anchors.leftMargin: Theme.gapLarge
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.gap
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: "#"
                color: Theme.accent
                font.pixelSize: Theme.titleFontSize
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "channelName"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: view.model.channelName
                color: Theme.text
                font.pixelSize: Theme.titleFontSize
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                width: Math.min(implicitWidth, header.width * 0.3)
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 18
                color: Theme.border
            }
            Text {
                objectName: "channelTopic"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: view.model.subtitle
                color: Theme.mutedText
                font.pixelSize: Theme.fontSize
                elide: Text.ElideRight
                width: Math.max(0, Math.min(implicitWidth, header.width - tools.width - x - 3 * Theme.gapLarge))
            }
        }
        Row {
            id: tools
            anchors.right: parent.right
            anchors.rightMargin: Theme.gapLarge
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.gap

            TextField {
                id: search
                objectName: "channelSearch"
                width: 180
                text: view.model.search.query
                onTextEdited: view.model.search.query = search.text
                color: Theme.text
                font.pixelSize: Theme.smallFontSize
                Accessible.name: Tr.t("chat.search.placeholder")
                background: Rectangle {
                    radius: Theme.radius
                    color: Theme.field
                    border.color: search.activeFocus ? Theme.focusRing : Theme.border
                }
                // The style's placeholder reads rich text.
                Text {
                    x: search.leftPadding
                    y: search.topPadding
                    width: search.width - search.leftPadding - search.rightPadding
                    height: search.height - search.topPadding - search.bottomPadding
                    visible: search.length === 0 && search.preeditText === ""
                    textFormat: Text.PlainText
                    text: Tr.t("chat.search.placeholder")
                    font: search.font
                    color: Theme.faintText
                    verticalAlignment: search.verticalAlignment
                    elide: Text.ElideRight
                }
            }
            Button {
                id: pins
                objectName: "channelPinsToggle"
                checkable: true
                checked: view.model.pins.open
                onToggled: view.model.pins.open = pins.checked
                width: 32
                height: 32
                Accessible.name: Tr.t("chat.pins.title")
                PlainToolTip {
                    visible: pins.hovered
                    delay: 400
                    text: Tr.t("chat.pins.title")
                }
                contentItem: Item {
                    PinGlyph {
                        anchors.centerIn: parent
                        colour: pins.checked ? Theme.accent : Theme.mutedText
                    }
                }
                background: Rectangle {
                    radius: Theme.radius
                    color: pins.checked ? Theme.accentSoft : pins.hovered ? Theme.hover : "transparent"
                    border.color: pins.checked ? Theme.accent : "transparent"
                }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: members.implicitWidth + 2 * Theme.gap
                height: 24
                radius: 12
                color: Theme.raised
                Text {
                    id: members
                    objectName: "channelMembers"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: Tr.t("common.membersCount", { count: view.model.memberCount })
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
            }
        }
    }

    ListView {
        id: timeline
        objectName: "timeline"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: typing.top
        anchors.topMargin: 1
        clip: true
        model: view.model.timeline
        cacheBuffer: 600
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        // Room under the newest message. (A header or footer component would not be
        // created here: this file's components are bound to it, and the list creates those
        // in a context of its own.)
        bottomMargin: Theme.gap

        delegate: MessageRow {
            id: messageRow
            width: timeline.width
            canReact: view.model.canReact
            canManageMessages: view.model.canManageMessages
            pickerOpen: picker.opened && picker.messageId === messageRow.messageId
            editor: view.model.editor.editingId === messageRow.messageId ? view.model.editor : null
            onReplyRequested: view.model.actions.reply(messageRow.messageId)
            onPinRequested: view.model.actions.togglePin(messageRow.messageId)
            onReactRequested: (x, y) => view.openPicker(messageRow.messageId, x, y)
            onReportRequested: report.ask(messageRow.messageId)
            onEditRequested: view.model.editor.start(messageRow.messageId)
            onDeleteRequested: deleteConfirm.ask(messageRow.messageId)
            onReactionToggled: (pill) => view.model.actions.toggleReaction(messageRow.messageId, pill.unicodeEmoji, pill.customEmojiId)
            onAuthorPressed: (top, left, right) => view.model.openAuthorPopout(messageRow.messageId, top, left, right)
            onAuthorMenuRequested: (x, y) => {
                const point = view.mapFromItem(null, x, y)
                authorMenu.openAt(messageRow.messageId, point.x, point.y)
            }
            onReactionDetailsRequested: (pill) => view.model.reactionDetails.show(messageRow.messageId, pill.unicodeEmoji, pill.customEmojiId)
            saving: view.saver !== null ? view.saver.saving : []
            addresses: view.saver !== null ? view.saver.addresses : ({})
            onAttachmentAddressWanted: (attachment) => view.refreshAddress(attachment)
            onLinkActivated: (url, title) => view.links.request(url, title)
            onAttachmentPreviewRequested: (attachment) => preview.show(attachment)
            onAttachmentSaveRequested: (attachment) => view.save(attachment)
        }

        readonly property real distanceToEnd: originY + contentHeight - contentY - height
        readonly property real distanceToTop: contentY - originY

        // The message at the top of the view and how far below the top it starts, kept while
        // an older page is on its way, so that the page goes in above it without moving it.
        property string anchorId: ""
        // Whether the view took its first position in this channel (the newest message, or a
        // jump's target); until then being at the top means nothing.
        property bool settled: false
        property real anchorOffset: 0
        // Whether the view was last put at the newest message rather than at a jump's target:
        // only then does a growing last row keep the end in view.
        property bool keepEnd: true
        // The anchor is placed a second time once the inserted rows have their heights.
        readonly property bool restoringAnchor: anchorAgain.running

        function report() {
            view.model.setViewport(timeline.distanceToEnd < view.bottomThreshold)
            if (timeline.settled && timeline.count > 0 && timeline.distanceToTop < view.topThreshold
                    && view.model.hasMore && !view.model.loading) {
                const top = timeline.contentY + 1
                const row = timeline.indexAt(timeline.width / 2, top)
                const item = row >= 0 ? timeline.itemAtIndex(row) : null
                timeline.anchorId = item ? view.model.timeline.messageIdAt(row) : ""
                timeline.anchorOffset = item ? item.y - timeline.contentY : 0
                view.model.loadOlder()
            }
        }

        // Once at insertion, so no frame shows the jump, and once more after the rows above
        // were laid out, which moves the origin under the estimated heights.
        function restoreAnchor() {
            const id = timeline.anchorId
            timeline.anchorId = ""
            timeline.placeAnchor(id)
            anchorAgain.anchorId = id
            anchorAgain.restart()
        }

        function placeAnchor(id) {
            const row = view.model.timeline.rowOf(id)
            if (row < 0)
                return
            timeline.positionViewAtIndex(row, ListView.Beginning)
            const item = timeline.itemAtIndex(row)
            if (item)
                timeline.contentY = item.y - timeline.anchorOffset
        }
        onContentYChanged: reportSoon.start()
        onCountChanged: reportSoon.start()
        onHeightChanged: reportSoon.start()
        onContentHeightChanged: {
            // A row at the bottom grew (reactions, a preview) while the user reads there: the
            // end stays in view.
            if (view.model.atBottom && timeline.keepEnd && timeline.settled
                    && timeline.anchorId === "" && !timeline.restoringAnchor)
                toEnd.start()
            reportSoon.start()
        }
    }

    // Once per turn of the event loop, after the rows were laid out.
    Timer {
        id: reportSoon
        interval: 0
        onTriggered: timeline.report()
    }
    Timer {
        id: anchorAgain
        property string anchorId: ""
        interval: 0
        onTriggered: timeline.placeAnchor(anchorAgain.anchorId)
    }
    Timer {
        id: toEnd
        interval: 0
        onTriggered: {
            timeline.positionViewAtEnd()
            timeline.settled = true
        }
    }
    Timer {
        id: toRow
        property int row: -1
        interval: 0
        onTriggered: {
            timeline.positionViewAtIndex(toRow.row, ListView.Center)
            timeline.settled = true
        }
    }

    Connections {
        target: view.model
        function onOlderRowsInserted() {
            if (timeline.anchorId !== "")
                timeline.restoreAnchor()
        }
        function onChannelChanged() {
            timeline.settled = false
            timeline.keepEnd = true
        }
        function onScrollToEnd(animated) {
            timeline.keepEnd = true
            toEnd.start()
        }
        function onScrollToRow(row) {
            timeline.keepEnd = false
            toRow.row = row
            toRow.start()
        }
    }

    // Older messages: offered while there are any and the list is near its top, and said to
    // be on their way while a page loads.
    Rectangle {
        objectName: "olderMessages"
        anchors.horizontalCenter: timeline.horizontalCenter
        anchors.top: timeline.top
        anchors.topMargin: Theme.gapSmall
        visible: view.model.hasMore && timeline.count > 0 && timeline.distanceToTop < 80
        width: more.implicitWidth + 2 * Theme.gap
        height: 26
        radius: 13
        color: Theme.raised
        border.color: Theme.border
        Text {
            id: more
            objectName: "loadMore"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: view.model.loading ? Tr.t("common.loading") : Tr.t("common.loadMore")
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
        }
        MouseArea {
            anchors.fill: parent
            enabled: !view.model.loading
            onClicked: view.model.loadOlder()
        }
    }

    // An empty channel: a card in its place.
    Column {
        objectName: "emptyChannel"
        anchors.centerIn: timeline
        width: Math.min(timeline.width - 2 * Theme.gapLarge, 420)
        visible: view.model.empty
        spacing: Theme.gapSmall
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("chat.empty.kicker").toUpperCase()
            color: Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("chat.empty.title")
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("chat.empty.body")
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    // Newer messages wait below: back to the present.
    Button {
        id: present
        objectName: "jumpToPresent"
        visible: view.model.showJumpToPresent
        anchors.horizontalCenter: timeline.horizontalCenter
        anchors.bottom: timeline.bottom
        anchors.bottomMargin: Theme.gap
        onClicked: view.model.jumpToPresent()
        contentItem: Text {
            textFormat: Text.PlainText
            text: view.model.unreadCount > 0
                  ? Tr.t("chat.jumpToPresentCount", { count: view.model.unreadCount })
                  : Tr.t("chat.jumpToPresent")
            color: Theme.textOnAccent
            font.pixelSize: Theme.smallFontSize
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 160
            implicitHeight: 30
            radius: 15
            color: present.down ? Theme.accentPressed : present.hovered ? Theme.accentHover : Theme.accent
        }
    }

    Item {
        id: typing
        objectName: "typingLine"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composerSlot.top
        height: 22
        Text {
            id: typingText
            x: Theme.gapLarge
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * Theme.gapLarge - dots.width
            textFormat: Text.PlainText
            text: view.model.typingText
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            elide: Text.ElideRight
        }
        Text {
            id: dots
            anchors.left: typingText.left
            anchors.leftMargin: typingText.contentWidth + 2
            anchors.verticalCenter: parent.verticalCenter
            visible: view.model.typingText !== ""
            textFormat: Text.PlainText
            text: "\u2022\u2022\u2022"
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            SequentialAnimation on opacity {
                running: dots.visible
                loops: Animation.Infinite
                NumberAnimation { from: 1; to: 0.3; duration: 500 }
                NumberAnimation { from: 0.3; to: 1; duration: 500 }
            }
        }
    }

    // The composer's place.
    Item {
        id: composerSlot
        objectName: "composerSlot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.gap
        height: childrenRect.height

        // One composer, or none without its model (Qt 6.4 refuses a bound component in a
        // Loader).
        Repeater {
            id: composerRepeater
            model: view.composer !== null ? 1 : 0
            delegate: Composer {
                width: composerSlot.width
                model: view.composer
                onLinkActivated: (url, title) => view.links.request(url, title)
                onEmojiRequested: (x, y) => view.openPicker("", x, y - picker.height)
            }
        }
    }

    // Files dragged over the channel: they would be attached to the message here.
    DropArea {
        id: drop
        anchors.fill: parent
        property bool carryingFiles: false
        onEntered: (drag) => { drop.carryingFiles = drag.hasUrls }
        onExited: drop.carryingFiles = false
        onDropped: (drag) => {
            drop.carryingFiles = false
            drag.accept(Qt.CopyAction)
            if (view.composer !== null)
                view.composer.attachments.addUrls(drag.urls)
        }
    }
    Rectangle {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: drop.carryingFiles
        radius: Theme.cardRadius
        color: Qt.rgba(0.09, 0.10, 0.12, 0.85)
        border.color: Theme.accent
        border.width: 2
        Column {
            anchors.centerIn: parent
            spacing: Theme.gapSmall
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                text: Tr.t("chat.drop.title")
                color: Theme.text
                font.pixelSize: Theme.titleFontSize
                font.weight: Font.DemiBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                text: Tr.t("chat.drop.body")
                color: Theme.mutedText
                font.pixelSize: Theme.fontSize
            }
        }
    }

    function refreshAddress(attachment) {
        if (view.saver !== null)
            view.saver.refreshAddress(view.model.channelId, attachment.messageId, attachment.id)
    }

    function save(attachment) {
        if (view.saver !== null)
            view.saver.save(view.model.channelId, attachment.messageId, attachment.id, attachment.fileName)
    }

    ImagePreviewDialog {
        id: preview
        saving: view.saver !== null && view.saver.saving.indexOf(preview.attachment.id) >= 0
        addresses: view.saver !== null ? view.saver.addresses : ({})
        onSaveRequested: (attachment) => view.save(attachment)
        onOpened: view.refreshAddress(preview.attachment)
    }

    LinkConfirmDialog {
        links: view.links
    }

    // The panels over the timeline's top right corner.
    PinsPanel {
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        width: 340
        maximumHeight: view.height - header.height - 24
        model: view.model.pins
    }
    SearchPanel {
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        width: 360
        maximumHeight: view.height - header.height - 24
        model: view.model.search
    }

    // Without a message the pick goes into the composer's text.
    function openPicker(messageId, x, y) {
        const point = view.mapFromItem(null, x, y)
        picker.openFor(messageId, point.x, point.y)
    }

    EmojiPicker {
        id: picker
        model: view.model.emojiPicker
        onPicked: (messageId, unicodeEmoji, customEmojiId, name, imageUrl) => {
            if (messageId !== "")
                view.model.actions.toggleReaction(messageId, unicodeEmoji, customEmojiId, name, imageUrl)
            else if (composerRepeater.count > 0 && unicodeEmoji !== "")
                (composerRepeater.itemAt(0) as Composer).insertText(unicodeEmoji)
        }
    }

    AuthorMenu {
        id: authorMenu
        model: view.model.authorMenu
    }

    ReactionDetailsDialog {
        model: view.model.reactionDetails
    }

    ReportDialog {
        id: report
        onReported: (messageId, reason) => view.model.actions.report(messageId, reason)
    }

    ConfirmDialog {
        id: deleteConfirm
        objectName: "deleteConfirm"
        title: Tr.t("chat.action.delete")
        question: Tr.t("chat.deleteConfirm")
        confirmText: Tr.t("common.delete")
        onConfirmed: (messageId) => {
            view.model.editor.cancel()
            view.model.actions.deleteMessage(messageId)
        }
    }

    Connections {
        target: view.model.editor
        function onDeleteRequested(messageId) {
            deleteConfirm.ask(messageId)
        }
    }
}
