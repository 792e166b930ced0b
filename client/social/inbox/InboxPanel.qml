import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Social

// The left column of the friends workspace: the conversations, newest activity first, with a
// search and the type filters; a draft person without a conversation heads the list.
Rectangle {
    id: panel
    objectName: "inboxPanel"

    required property InboxModel model

    color: Theme.panel
    radius: Theme.cardRadius
    border.color: Theme.border


    Column {
        id: head
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.gap
        spacing: Theme.gapSmall

        Text {
            textFormat: Text.PlainText
            text: Tr.t("social.inbox.kicker").toUpperCase()
            color: Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: Tr.t("social.inbox.title")
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "inboxSubtitle"
            textFormat: Text.PlainText
            width: parent.width
            text: panel.model.subtitle
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            wrapMode: Text.Wrap
        }
        TextField {
            id: search
            objectName: "inboxSearch"
            width: parent.width
            Accessible.name: Tr.t("social.inbox.searchAria")
            text: panel.model.query
            onTextEdited: panel.model.query = text

            Text {
                textFormat: Text.PlainText
                x: search.leftPadding
                y: search.topPadding
                width: search.width - search.leftPadding - search.rightPadding
                visible: search.length === 0 && search.preeditText === ""
                text: Tr.t("social.inbox.searchPlaceholder")
                font: search.font
                color: Theme.faintText
                elide: Text.ElideRight
            }
        }
        Row {
            id: filters
            width: parent.width
            spacing: Theme.gapSmall
            Repeater {
                model: [["all", "social.inbox.filter.all"], ["direct", "social.inbox.filter.direct"],
                        ["group", "social.inbox.filter.group"]]
                delegate: QuietButton {
                    required property var modelData
                    objectName: "inboxFilter_" + modelData[0]
                    width: (filters.width - 2 * filters.spacing) / 3
                    text: Tr.t(modelData[1])
                    highlighted: panel.model.filter === modelData[0]
                    onClicked: panel.model.filter = modelData[0]
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "inboxList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.gap
        clip: true
        spacing: 4
        model: panel.model
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: list.width
            height: panel.model.hasDraft ? draft.height + 4 : 0
            Rectangle {
                id: draft
                objectName: "inboxDraft"
                visible: panel.model.hasDraft
                width: parent.width
                height: 60
                radius: Theme.radius
                color: Theme.accentSoft
                border.color: Theme.accent
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.gapSmall
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.gapSmall
                    InitialMark { text: panel.model.draftMark }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            textFormat: Text.PlainText
                            text: panel.model.draftName
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                            font.weight: Font.DemiBold
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: Tr.t("social.inbox.newDirectMessage")
                            color: Theme.mutedText
                            font.pixelSize: Theme.smallFontSize
                        }
                    }
                }
            }
        }

        delegate: Rectangle {
            id: entry
            required property int index
            required property string conversationId
            required property string type
            required property string title
            required property string mark
            required property string time
            required property string excerpt
            readonly property bool selected: panel.model.selectedId === entry.conversationId

            objectName: "inboxEntry_" + entry.index
            width: list.width
            height: 64
            radius: Theme.radius
            color: entry.selected ? Theme.accentSoft : area.containsMouse ? Theme.hover : "transparent"
            border.color: entry.selected ? Theme.accent : "transparent"

            InitialMark {
                id: mark
                anchors.left: parent.left
                anchors.leftMargin: Theme.gapSmall
                anchors.verticalCenter: parent.verticalCenter
                text: entry.mark
            }
            Column {
                anchors.left: mark.right
                anchors.leftMargin: Theme.gapSmall
                anchors.right: parent.right
                anchors.rightMargin: Theme.gapSmall
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Item {
                    width: parent.width
                    height: titleText.implicitHeight
                    Text {
                        id: titleText
                        objectName: "inboxTitle"
                        anchors.left: parent.left
                        anchors.right: timeText.left
                        anchors.rightMargin: Theme.gapSmall
                        textFormat: Text.PlainText
                        text: entry.title
                        elide: Text.ElideRight
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                        font.weight: Font.DemiBold
                    }
                    Text {
                        id: timeText
                        anchors.right: parent.right
                        textFormat: Text.PlainText
                        text: entry.time
                        color: Theme.faintText
                        font.pixelSize: Theme.smallFontSize
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    text: entry.type === "group" ? Tr.t("social.inbox.groupLabel")
                                                 : Tr.t("social.inbox.directLabel")
                    color: Theme.accent
                    font.pixelSize: Theme.smallFontSize
                }
                Text {
                    objectName: "inboxExcerpt"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: entry.excerpt !== "" ? entry.excerpt : Tr.t("social.inbox.noMessages")
                    elide: Text.ElideRight
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.model.select(entry.conversationId)
            }
        }
    }

    Column {
        objectName: "inboxEmpty"
        visible: list.count === 0 && !panel.model.hasDraft
        anchors.centerIn: list
        width: list.width - 2 * Theme.gap
        spacing: Theme.gapSmall
        InitialMark {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "··"
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            text: panel.model.total > 0 ? Tr.t("social.inbox.noResultsTitle")
                                        : Tr.t("social.inbox.noConversationsTitle")
            color: Theme.text
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            text: panel.model.total > 0 ? Tr.t("social.inbox.noResultsBody")
                                        : Tr.t("social.inbox.noConversationsBody")
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            wrapMode: Text.Wrap
        }
    }
}
