pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Servers

// The server's channel panel: the header (banner, icon, name) that opens the server menu, the
// toolbar, and the tree. Every control is shown or enabled by the panel's permission flags.
// The tree is one focusable list: arrows move, Enter opens, Space and Enter fold a category,
// Alt+Up/Down move the item, the Menu key or Shift+F10 opens its menu.
Rectangle {
    id: treeView
    objectName: "channelTree"

    required property ChannelTreePanel panel

    color: Theme.panel
    radius: Theme.cardRadius
    border.color: Theme.border

    // Where the pointer drags a row, in window coordinates: the preview follows it and the
    // panel hears which row and where in it.
    function dragTo(windowPoint) {
        const local = treeView.mapFromItem(null, windowPoint.x, windowPoint.y)
        preview.x = local.x + treeView.panel.previewOffset
        preview.y = local.y + treeView.panel.previewOffset
        const p = list.mapFromItem(null, windowPoint.x, windowPoint.y)
        if (p.x < 0 || p.x > list.width || p.y < 0 || p.y > list.height) {
            treeView.panel.leaveDropTarget()
            return
        }
        const contentY = p.y + list.contentY
        const row = list.indexAt(p.x, contentY)
        if (row < 0) {
            if (contentY >= list.contentHeight)
                treeView.panel.dragOver(list.count, 0)
            else
                treeView.panel.leaveDropTarget()
            return
        }
        const item = list.itemAtIndex(row)
        treeView.panel.dragOver(row, (contentY - item.y) / item.height)
    }

    function openEntityMenu(row, windowPoint) {
        if (!treeView.panel.hasEntityMenu(row))
            return
        const window = treeView.Window.window
        entityMenu.openAt(treeView.panel.entityMenuPosition(windowPoint,
                                                            Qt.size(window.width, window.height)),
                          treeView.panel.entityMenuItems(row), row, 0)
    }

    function openInsertMenu(row, fraction, windowPoint) {
        const window = treeView.Window.window
        insertMenu.openAt(treeView.panel.insertMenuPosition(windowPoint,
                                                            Qt.size(window.width, window.height)),
                          treeView.panel.insertMenuItems(), row, fraction)
    }

    function openServerMenu(windowPoint) {
        const window = treeView.Window.window
        serverMenu.openAt(treeView.panel.entityMenuPosition(windowPoint,
                                                            Qt.size(window.width, window.height)),
                          treeView.panel.serverMenuItems(), -1, 0)
    }

    // ---- header -------------------------------------------------------------------------------

    Item {
        id: header
        objectName: "treeHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        height: treeView.panel.backgroundUrl !== "" ? 88 : 56
        clip: true
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: Tr.t("channelSidebar.serverMenuAria")
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                    || event.key === Qt.Key_Space || event.key === Qt.Key_Menu
                    || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                treeView.openServerMenu(header.mapToItem(null, Theme.gap, header.height))
                event.accepted = true
            }
        }

        Image {
            anchors.fill: parent
            visible: treeView.panel.backgroundUrl !== ""
            source: treeView.panel.backgroundUrl
            fillMode: Image.PreserveAspectCrop
            opacity: 0.55
            Accessible.role: Accessible.Graphic
            Accessible.name: Tr.t("channelSidebar.backgroundAlt")
        }
        Row {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.gap
            spacing: Theme.spacing
            Rectangle {
                id: icon
                width: 32
                height: 32
                radius: 10
                color: Theme.accentSoft
                border.color: Theme.accent
                Image {
                    anchors.fill: parent
                    visible: treeView.panel.iconUrl !== ""
                    source: treeView.panel.iconUrl
                    fillMode: Image.PreserveAspectCrop
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: treeView.panel.iconUrl === ""
                    text: treeView.panel.initials
                    color: Theme.accent
                    font.pixelSize: Theme.smallFontSize
                    font.weight: Font.Bold
                }
            }
            Text {
                objectName: "treeServerName"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - icon.width - parent.spacing
                text: treeView.panel.serverName
                color: Theme.text
                font.pixelSize: Theme.leadFontSize
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
        MouseArea {
            id: headerMouse
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onClicked: event => {
                if (event.button === Qt.LeftButton && serverMenu.opened)
                    serverMenu.close()
                else
                    treeView.openServerMenu(headerMouse.mapToItem(null, event.x, event.y))
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            radius: Theme.radius
            color: "transparent"
            border.width: Theme.focusRingWidth
            border.color: Theme.focusRing
            visible: header.activeFocus
        }
    }

    // ---- toolbar ------------------------------------------------------------------------------

    Item {
        id: toolbar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.leftMargin: Theme.gap
        anchors.rightMargin: Theme.gapSmall
        height: 36

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.t("channelSidebar.toolbar.channels").toUpperCase()
            color: Theme.faintText
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            visible: treeView.panel.canCreate
            Repeater {
                model: [
                    { name: "addChannelButton", glyph: "#+", key: "channelSidebar.toolbar.addChannel",
                      mode: "createChannel" },
                    { name: "addCategoryButton", glyph: "≡+", key: "channelSidebar.toolbar.addCategory",
                      mode: "createCategory" }
                ]
                ToolButton {
                    id: tool
                    required property var modelData
                    objectName: modelData.name
                    implicitWidth: 32
                    implicitHeight: 28
                    hoverEnabled: true
                    Accessible.name: Tr.t(tool.modelData.key)
                    onClicked: {
                        if (tool.modelData.mode === "createChannel")
                            treeView.panel.createChannelAtEnd()
                        else
                            treeView.panel.createCategoryAtEnd()
                    }
                    PlainToolTip {
                        visible: tool.hovered
                        delay: 400
                        text: Tr.t(tool.modelData.key)
                    }
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: tool.modelData.glyph
                        color: treeView.panel.dialog.mode === tool.modelData.mode ? Theme.accent
                                                                                 : Theme.mutedText
                        font.pixelSize: Theme.fontSize
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: Theme.smallRadius
                        color: treeView.panel.dialog.mode === tool.modelData.mode ? Theme.accentSoft
                             : tool.down ? Theme.pressed
                             : tool.hovered ? Theme.hover : "transparent"
                        border.width: tool.visualFocus ? 1 : 0
                        border.color: Theme.focusRing
                    }
                }
            }
        }
    }

    // ---- the tree -----------------------------------------------------------------------------

    // The empty area under the rows: its menu creates a channel at the end of the top level.
    MouseArea {
        id: emptyArea
        anchors.fill: list
        acceptedButtons: Qt.RightButton
        onClicked: event => treeView.openInsertMenu(list.count, 0,
                                                    emptyArea.mapToItem(null, event.x, event.y))
    }

    ListView {
        id: list
        objectName: "channelTreeList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.gapSmall
        anchors.topMargin: 0
        clip: true
        model: treeView.panel.tree
        keyNavigationEnabled: true
        activeFocusOnTab: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: !treeView.panel.dragging
        opacity: treeView.panel.reordering ? 0.7 : 1
        Accessible.role: Accessible.List
        Accessible.name: Tr.t("channelSidebar.toolbar.channels")
        // Menus belong to where they were opened: any scroll closes them.
        onContentYChanged: {
            entityMenu.close()
            insertMenu.close()
            treeView.panel.participantMenu.close()
        }

        delegate: ChannelRow {
            id: treeRow
            width: list.width
            panel: treeView.panel
            current: list.activeFocus && list.currentIndex === treeRow.index
            onDragMoved: windowPoint => treeView.dragTo(windowPoint)
            onChosen: {
                list.currentIndex = treeRow.index
                list.forceActiveFocus()
            }
            onContextRequested: (windowPoint, fraction) => {
                list.currentIndex = treeRow.index
                const window = treeView.Window.window
                if (treeRow.kind === "participant")
                    treeView.panel.participantMenu.open(treeRow.itemId, windowPoint,
                                                        Qt.size(window.width, window.height))
                else if (treeView.panel.isSlotPoint(fraction))
                    treeView.openInsertMenu(treeRow.index, fraction, windowPoint)
                else
                    treeView.openEntityMenu(treeRow.index, windowPoint)
            }
        }

        Keys.onPressed: event => {
            const current = list.currentItem
            if (!current)
                return
            const moving = (event.modifiers & Qt.AltModifier)
                           && (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
            if (moving) {
                const key = current.key
                treeView.panel.moveStep(list.currentIndex, event.key === Qt.Key_Up ? -1 : 1)
                list.currentIndex = treeView.panel.tree.rowOfKey(key)
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                current.activate()
                event.accepted = true
            } else if (event.key === Qt.Key_Space && current.isCategory) {
                current.activate()
                event.accepted = true
            } else if (event.key === Qt.Key_Menu
                       || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                treeView.openEntityMenu(list.currentIndex,
                                        current.mapToItem(null, current.width / 2,
                                                          current.height / 2))
                event.accepted = true
            }
        }
    }

    // ---- while dragging -----------------------------------------------------------------------

    Rectangle {
        id: preview
        objectName: "dragPreview"
        visible: treeView.panel.dragging
        z: 10
        width: previewRow.implicitWidth + 2 * Theme.gap
        height: previewRow.implicitHeight + Theme.gap
        radius: Theme.radius
        color: Theme.raised
        border.color: Theme.accent
        Row {
            id: previewRow
            anchors.centerIn: parent
            spacing: Theme.spacing
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: treeView.panel.dragGlyph
                color: Theme.accent
                font.pixelSize: Theme.leadFontSize
            }
            Column {
                Text {
                    textFormat: Text.PlainText
                    text: treeView.panel.dragName
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    text: treeView.panel.dragCaptionKey !== "" ? Tr.t(treeView.panel.dragCaptionKey) : ""
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
            }
        }
    }

    // A drag ends without a change when the window loses focus.
    Connections {
        target: treeView.Window.window
        enabled: treeView.panel.dragging
        function onActiveChanged() {
            if (!treeView.Window.window.active)
                treeView.panel.cancelDrag()
        }
    }

    // ---- menus and the dialog -----------------------------------------------------------------

    TreeMenu {
        id: serverMenu
        objectName: "treeServerMenu"
        onTriggered: (action, row, fraction) => treeView.panel.trigger(action, row, fraction)
    }
    TreeMenu {
        id: entityMenu
        objectName: "treeEntityMenu"
        onTriggered: (action, row, fraction) => treeView.panel.trigger(action, row, fraction)
        onClosed: list.forceActiveFocus()
    }
    TreeMenu {
        id: insertMenu
        objectName: "treeInsertMenu"
        onTriggered: (action, row, fraction) => treeView.panel.trigger(action, row, fraction)
    }

    ParticipantMenu {
        model: treeView.panel.participantMenu
    }
    ChannelDialog {
        model: treeView.panel.dialog
    }
}
