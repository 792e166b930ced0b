import QtQuick
import Corvane.Ui
import Corvane.Messaging

// One timeline row: the lines above it (a new day, the first unread message), then either a
// group's first message with avatar and author line or a continuation with only its time, and
// the body: pin badge, reply summary, content (or its editor), "Edited", link preview and the
// reactions. The action bar shows while the pointer or the keyboard focus is on the row. Only
// the rows that need them build the lines, badges, bar, tray and preview, so a long fling goes
// through light rows.
FocusScope {
    id: row

    required property int index
    required property string messageId
    required property string authorName
    required property string authorInitial
    required property string avatarUrl
    required property string time
    required property bool groupStart
    required property string dayLabel
    required property bool unreadDivider
    required property bool unreadRecent
    required property bool highlighted
    required property bool own
    required property bool edited
    required property bool deleted
    required property bool pinned
    required property bool hasReply
    required property string replyAuthor
    required property string replySummary
    required property bool replyDeleted
    required property bool plain
    required property string text
    required property var runs
    required property bool mentionsMe
    required property bool hasPreview
    required property string previewSite
    required property string previewTitle
    required property string previewDescription
    required property string previewUrl
    required property string previewImage
    required property var attachments
    required property var reactions
    required property bool pinning
    // What the user may do here, and the state of this row's picker and editor.
    property bool canReact: false
    property bool canManageMessages: false
    property bool pickerOpen: false
    // The editor model while this row's message is edited, else null.
    property MessageEditorModel editor: null
    // The attachments being saved, by id.
    property var saving: []
    // Fresh addresses of pictures by attachment id.
    property var addresses: ({})

    signal linkActivated(string url, string title)
    signal attachmentPreviewRequested(var attachment)
    signal attachmentSaveRequested(var attachment)
    signal attachmentAddressWanted(var attachment)
    signal replyRequested()
    signal pinRequested()
    signal reactRequested(real x, real y)
    signal reportRequested()
    signal editRequested()
    signal deleteRequested()
    signal reactionToggled(var pill)
    signal reactionDetailsRequested(var pill)
    // The context gesture on the avatar or the author's name, at (x, y) in the window.
    signal authorMenuRequested(real x, real y)
    // A press on the avatar or the author's name: the pressed element's window rectangle.
    signal authorPressed(real top, real left, real right)

    // The list keeps rows that scrolled away for reuse; a kept row goes nameless, so that a
    // message's row is looked up as the one shown.
    property bool pooled: false
    ListView.onPooled: row.pooled = true
    ListView.onReused: row.pooled = false

    objectName: row.pooled ? "" : "messageRow_" + row.messageId
    implicitHeight: lines.height + message.implicitHeight
    activeFocusOnTab: true
    // Above its neighbours while its bar shows, which reaches into the row above.
    z: hover.hovered || row.activeFocus ? 1 : 0
    Accessible.role: Accessible.ListItem
    Accessible.name: row.authorName + ": " + row.text

    Column {
        id: lines
        width: row.width

        Loader {
            width: parent.width
            active: row.dayLabel !== ""
            sourceComponent: Item {
                objectName: "dayLine"
                height: 36

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    x: Theme.gapLarge
                    width: parent.width - 2 * Theme.gapLarge
                    height: 1
                    color: Theme.border
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: dayText.implicitWidth + 2 * Theme.gap
                    height: dayText.implicitHeight + 4
                    radius: height / 2
                    color: Theme.panel
                    Text {
                        id: dayText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: row.dayLabel
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallFontSize
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        Loader {
            width: parent.width
            active: row.unreadDivider
            sourceComponent: Item {
                objectName: "unreadDivider"
                height: 24

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    x: Theme.gapLarge
                    width: parent.width - 2 * Theme.gapLarge - dividerLabel.width
                    height: 1
                    color: Theme.danger
                }
                Rectangle {
                    id: dividerLabel
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.gapLarge
                    anchors.verticalCenter: parent.verticalCenter
                    width: dividerText.implicitWidth + 2 * Theme.gapSmall
                    height: dividerText.implicitHeight + 2
                    radius: Theme.smallRadius
                    color: Theme.danger
                    Text {
                        id: dividerText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: Tr.t("chat.unreadDivider")
                        color: Theme.textOnAccent
                        font.pixelSize: Theme.smallFontSize
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }

    Rectangle {
        id: message
        y: lines.height
        width: row.width
        implicitHeight: content.implicitHeight + (row.groupStart ? Theme.gap : 2) + 2
        color: row.highlighted ? Qt.rgba(0.36, 0.55, 0.94, 0.22)
             : row.mentionsMe ? Qt.rgba(0.85, 0.64, 0.25, 0.10)
             : hover.hovered ? Theme.hover : "transparent"
        Behavior on color { ColorAnimation { duration: 300 } }

        HoverHandler { id: hover }

        Rectangle {
            visible: row.unreadRecent || row.mentionsMe
            width: 2
            height: parent.height
            color: row.mentionsMe ? Theme.warning : Theme.danger
            opacity: 0.8
        }

        // The avatar column: the author's picture or initial at a group's start, else the time
        // while the pointer is over the row.
        Loader {
            x: Theme.gapLarge
            y: row.groupStart ? Theme.gap : 2
            width: 40
            height: 40
            sourceComponent: row.groupStart ? avatar : hover.hovered ? stamp : null
        }
        Component {
            id: avatar
            Rectangle {
                id: avatarDisc
                objectName: "authorAvatar"
                radius: 20
                color: row.own ? Theme.accentSoft : Theme.raised
                clip: true
                Text {
                    anchors.centerIn: parent
                    visible: picture.status !== Image.Ready
                    textFormat: Text.PlainText
                    text: row.authorInitial
                    color: Theme.text
                    font.pixelSize: Theme.leadFontSize
                    font.weight: Font.DemiBold
                }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: (point) => {
                        const at = avatarDisc.mapToItem(null, point.position.x, point.position.y)
                        row.authorMenuRequested(at.x, at.y)
                    }
                }
                TapHandler {
                    onTapped: {
                        const at = avatarDisc.mapToItem(null, 0, 0)
                        row.authorPressed(at.y, at.x, at.x + avatarDisc.width)
                    }
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: row.avatarUrl
                    asynchronous: true
                    sourceSize.width: 80
                    sourceSize.height: 80
                    fillMode: Image.PreserveAspectCrop
                }
            }
        }
        Component {
            id: stamp
            Item {
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 3
                    textFormat: Text.PlainText
                    text: row.time
                    color: Theme.faintText
                    font.pixelSize: 10
                }
            }
        }

        Column {
            id: content
            x: Theme.gapLarge + 40 + Theme.gap
            y: row.groupStart ? Theme.gap : 2
            width: row.width - x - Theme.gapLarge
            spacing: 3

            Loader {
                active: row.groupStart
                width: content.width
                sourceComponent: Row {
                    spacing: Theme.gapSmall
                    Text {
                        id: authorText
                        objectName: "authorName"
                        textFormat: Text.PlainText
                        text: row.authorName
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, content.width - time.width - Theme.gap)
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: (point) => {
                                const at = authorText.mapToItem(null, point.position.x, point.position.y)
                                row.authorMenuRequested(at.x, at.y)
                            }
                        }
                        TapHandler {
                            onTapped: {
                                const at = authorText.mapToItem(null, 0, 0)
                                row.authorPressed(at.y, at.x, at.x + authorText.width)
                            }
                        }
                    }
                    Text {
                        id: time
                        anchors.baseline: authorText.baseline
                        textFormat: Text.PlainText
                        text: row.time
                        color: Theme.faintText
                        font.pixelSize: Theme.smallFontSize
                    }
                }
            }

            Loader {
                active: row.pinned
                sourceComponent: Rectangle {
                    width: pinRow.implicitWidth + 2 * Theme.gapSmall
                    height: pinRow.implicitHeight + 2
                    radius: Theme.smallRadius
                    color: Theme.accentSoft
                    Row {
                        id: pinRow
                        anchors.centerIn: parent
                        spacing: 4
                        PinGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 9
                            height: 11
                            colour: Theme.accent
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: Tr.t("chat.pinnedBadge")
                            color: Theme.accent
                            font.pixelSize: Theme.smallFontSize
                        }
                    }
                }
            }

            Loader {
                active: row.hasReply
                width: content.width
                sourceComponent: Row {
                    objectName: "replySummary"
                    spacing: Theme.gapSmall
                    Text {
                        textFormat: Text.PlainText
                        text: "\u21B1"
                        color: Theme.faintText
                        font.pixelSize: Theme.smallFontSize
                    }
                    Text {
                        id: replyName
                        textFormat: Text.PlainText
                        text: row.replyAuthor
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallFontSize
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: Math.max(0, content.width - replyName.width - 3 * Theme.gapSmall - 12)
                        textFormat: Text.PlainText
                        text: row.replyDeleted ? Tr.t("chat.deletedMessage") : row.replySummary
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallFontSize
                        font.italic: row.replyDeleted
                        elide: Text.ElideRight
                    }
                }
            }

            Loader {
                active: row.deleted
                sourceComponent: Text {
                    objectName: "deletedMessage"
                    textFormat: Text.PlainText
                    text: Tr.t("chat.deletedMessage")
                    color: Theme.faintText
                    font.pixelSize: Theme.fontSize
                    font.italic: true
                }
            }

            Loader {
                active: row.editor !== null
                width: content.width
                sourceComponent: MessageEditor {
                    width: content.width
                    model: row.editor
                }
            }

            MessageBody {
                visible: row.editor === null && !row.deleted && (!row.plain || row.text.trim() !== "")
                width: content.width
                plain: row.plain
                text: row.text
                runs: row.runs
                onLinkActivated: (url, title) => row.linkActivated(url, title)
            }

            Loader {
                active: !row.deleted && row.attachments.length > 0
                width: content.width
                sourceComponent: MessageAttachments {
                    attachments: row.attachments
                    saving: row.saving
                    addresses: row.addresses
                    onAddressWanted: (attachment) => row.attachmentAddressWanted(attachment)
                    onPreviewRequested: (attachment) => row.attachmentPreviewRequested(attachment)
                    onSaveRequested: (attachment) => row.attachmentSaveRequested(attachment)
                }
            }

            Loader {
                active: row.edited
                sourceComponent: Text {
                    textFormat: Text.PlainText
                    text: "(" + Tr.t("chat.edited") + ")"
                    color: Theme.faintText
                    font.pixelSize: 11
                }
            }

            Loader {
                active: !row.deleted && row.reactions.length > 0
                width: content.width
                sourceComponent: ReactionTray {
                    width: content.width
                    reactions: row.reactions
                    canReact: row.canReact
                    pickerOpen: row.pickerOpen
                    onToggled: (pill) => row.reactionToggled(pill)
                    onDetailsRequested: (pill) => row.reactionDetailsRequested(pill)
                    onAddRequested: {
                        const point = mapToItem(null, width, height)
                        row.reactRequested(point.x, point.y)
                    }
                }
            }

            Loader {
                active: row.hasPreview
                width: Math.min(content.width, 440)
                sourceComponent: LinkPreviewCard {
                    site: row.previewSite
                    title: row.previewTitle
                    description: row.previewDescription
                    url: row.previewUrl
                    image: row.previewImage
                    onActivated: (url, title) => row.linkActivated(url, title)
                }
            }
        }

        Loader {
            objectName: "actionBarSlot"
            anchors.right: parent.right
            anchors.rightMargin: Theme.gapLarge
            y: -10
            z: 2
            active: (hover.hovered || row.activeFocus) && row.editor === null
            sourceComponent: MessageActionBar {
                own: row.own
                deleted: row.deleted
                pinned: row.pinned
                pinning: row.pinning
                canManageMessages: row.canManageMessages
                canReact: row.canReact
                onReplyRequested: row.replyRequested()
                onPinRequested: row.pinRequested()
                onReactRequested: (x, y) => row.reactRequested(x, y)
                onReportRequested: row.reportRequested()
                onEditRequested: row.editRequested()
                onDeleteRequested: row.deleteRequested()
            }
        }
    }
}
