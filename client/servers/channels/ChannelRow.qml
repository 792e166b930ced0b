import QtQuick
import Corvane.Ui
import Corvane.Servers

// One row of the channel tree: a category header, a channel with its badge, or a participant
// under a voice channel. A press and a move of the drag threshold starts a drag; the click
// that ends a drag selects nothing.
Item {
    id: row

    required property int index
    required property string kind
    required property string key
    required property string itemId
    required property string channelId
    required property string name
    required property bool isVoice
    required property int depth
    required property bool collapsed
    required property bool active
    required property bool unread
    required property bool connected
    required property string badge
    required property bool speaking
    required property bool isBot
    required property string initial
    required property string avatarUrl
    required property bool draggable
    required property string liveKey
    required property string micKey
    required property bool serverMuted
    required property string deafenedKey
    required property string localMuteKey

    required property ChannelTreePanel panel
    required property bool current

    // The pointer moved while this row is dragged, in window coordinates.
    signal dragMoved(point windowPoint)
    // `fraction`: where in the row's height the click was (0 top, 1 bottom).
    signal contextRequested(point windowPoint, real fraction)
    // A press on the row: the list makes it the current one.
    signal chosen()

    readonly property bool isCategory: row.kind === "category"
    readonly property bool isChannel: row.kind === "channel"
    readonly property bool dropHere: row.panel.dropRow === row.index
    readonly property bool beingDragged: row.panel.draggedKey === row.key

    objectName: row.kind + ":" + row.itemId
    height: row.isCategory ? 32 : row.isChannel ? 34 : 28
    opacity: row.beingDragged || row.panel.pendingMoveUserId === row.itemId && row.kind === "participant"
             ? 0.45 : 1
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name

    // Opens a channel, or opens or closes a category.
    function activate() {
        if (row.isCategory)
            row.panel.toggleCollapsed(row.itemId)
        else if (row.isChannel)
            row.panel.selectChannel(row.channelId)
        else if (row.kind === "participant") {
            const at = row.mapToItem(null, 0, 0)
            row.panel.openParticipantPopout(row.itemId, at.y, at.x, at.x + row.width)
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4 + row.depth * 14
        anchors.rightMargin: 4
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        radius: Theme.radius
        color: row.active ? Theme.accentSoft
             : rowMouse.pressed && !rowMouse.dragged ? Theme.pressed
             : rowMouse.containsMouse ? Theme.hover : "transparent"
        border.width: row.dropHere && row.panel.dropPlacement === "into" ? 2
                    : row.current ? 1 : 0
        border.color: row.dropHere && row.panel.dropPlacement === "into" ? Theme.accent
                    : Theme.focusRing

        Text {
            id: glyph
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            visible: !avatar.visible
            text: row.isCategory ? (row.collapsed ? "▸" : "▾") : row.isVoice ? "◉" : "#"
            color: row.active ? Theme.accent : Theme.faintText
            font.pixelSize: row.isCategory ? Theme.smallFontSize : Theme.fontSize
            horizontalAlignment: Text.AlignHCenter
        }
        // A participant's picture, or the first letter of their name.
        Rectangle {
            id: avatar
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            visible: row.kind === "participant"
            width: 20
            height: 20
            radius: 10
            color: Theme.raised
            border.width: row.speaking ? 2 : 0
            border.color: Theme.success
            Image {
                anchors.fill: parent
                visible: row.avatarUrl !== ""
                source: row.avatarUrl
                fillMode: Image.PreserveAspectCrop
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: row.avatarUrl === ""
                text: row.initial
                color: Theme.text
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.left: glyph.visible ? glyph.right : avatar.right
            anchors.leftMargin: 8
            anchors.right: trailing.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: row.isCategory ? row.name.toUpperCase() : row.name
            color: row.active || row.unread || row.speaking ? Theme.text
                 : row.isCategory ? Theme.faintText : Theme.mutedText
            font.pixelSize: row.isCategory ? Theme.smallFontSize : Theme.fontSize
            font.letterSpacing: row.isCategory ? 1.1 : 0
            font.weight: row.active || row.unread || row.isCategory ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: row.connected
                text: Tr.t("channelSidebar.voice.connected")
                color: Theme.success
                font.pixelSize: Theme.smallFontSize
            }
            // A participant's marks in the user's own voice channel.
            Rectangle {
                objectName: "liveBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.liveKey !== ""
                width: liveText.implicitWidth + 8
                height: 16
                radius: 4
                color: Theme.danger
                Accessible.role: Accessible.Button
                Accessible.name: Tr.t(row.liveKey)
                Text {
                    id: liveText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Tr.t("channelSidebar.voice.liveBadge")
                    color: Theme.textOnAccent
                    font.pixelSize: 9
                    font.weight: Font.Bold
                }
                MouseArea {
                    id: liveMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: row.panel.toggleStream(row.itemId)
                }
                PlainToolTip {
                    visible: liveMouse.containsMouse
                    delay: 400
                    text: Tr.t(row.liveKey)
                }
            }
            Repeater {
                model: [
                    { key: row.micKey, glyph: "⊘", danger: row.serverMuted },
                    { key: row.deafenedKey, glyph: "◍", danger: false },
                    { key: row.localMuteKey, glyph: "◔", danger: false }
                ]
                Text {
                    id: mark
                    required property var modelData
                    textFormat: Text.PlainText
                    height: 18
                    verticalAlignment: Text.AlignVCenter
                    visible: mark.modelData.key !== ""
                    text: mark.modelData.glyph
                    color: mark.modelData.danger ? Theme.danger : Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                    Accessible.name: mark.visible ? Tr.t(mark.modelData.key) : ""
                    MouseArea {
                        id: markMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.NoButton
                    }
                    PlainToolTip {
                        visible: markMouse.containsMouse && mark.visible
                        delay: 400
                        text: mark.visible ? Tr.t(mark.modelData.key) : ""
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: row.isBot
                text: Tr.t("common.botBadge")
                color: Theme.accent
                font.pixelSize: 10
                font.weight: Font.Bold
            }
            Rectangle {
                objectName: "badge"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.badge !== ""
                height: 18
                width: Math.max(18, badgeText.implicitWidth + 10)
                radius: 9
                color: row.isVoice ? Theme.raised : Theme.danger
                Text {
                    id: badgeText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: row.badge
                    color: Theme.textOnAccent
                    font.pixelSize: 10
                    font.weight: Font.Bold
                }
            }
        }
    }

    PlainToolTip {
        visible: row.draggable && rowMouse.containsMouse && !row.panel.dragging
        delay: 600
        text: Tr.t("channelSidebar.voice.dragToMove")
    }

    // Where a drop would land, as a line before or after the row.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 4 + row.depth * 14
        height: 2
        radius: 1
        color: Theme.accent
        visible: row.dropHere && row.panel.dropPlacement !== "into"
        y: row.panel.dropPlacement === "before" ? 0 : row.height - 2
    }

    MouseArea {
        id: rowMouse

        property point pressedAt
        property bool pressPending: false
        property bool dragged: false

        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: row.draggable ? Qt.OpenHandCursor
                   : row.kind === "participant" ? Qt.ArrowCursor : Qt.PointingHandCursor

        onPressed: event => {
            row.chosen()
            rowMouse.dragged = false
            rowMouse.pressPending = event.button === Qt.LeftButton && row.panel.mayDrag(row.index)
            rowMouse.pressedAt = rowMouse.mapToItem(null, event.x, event.y)
        }
        onPositionChanged: event => {
            const at = rowMouse.mapToItem(null, event.x, event.y)
            if (rowMouse.pressPending && row.panel.passesThreshold(rowMouse.pressedAt, at)) {
                rowMouse.pressPending = false
                rowMouse.dragged = row.panel.startDrag(row.index)
            }
            if (rowMouse.dragged && row.panel.dragging)
                row.dragMoved(at)
        }
        onReleased: {
            rowMouse.pressPending = false
            if (rowMouse.dragged && row.panel.dragging)
                row.panel.drop()
        }
        onCanceled: {
            rowMouse.pressPending = false
            if (rowMouse.dragged)
                row.panel.cancelDrag()
            rowMouse.dragged = false
        }
        onClicked: event => {
            // The click that ends a drag is swallowed.
            if (rowMouse.dragged) {
                rowMouse.dragged = false
                return
            }
            if (event.button === Qt.RightButton)
                row.contextRequested(rowMouse.mapToItem(null, event.x, event.y),
                                     event.y / row.height)
            else
                row.activate()
        }
    }
}
