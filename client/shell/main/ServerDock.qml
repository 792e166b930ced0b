pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Shell

// The server dock of the bottom rail: home, a separator, one button per server, and "+".
// A secondary click on a server opens its menu near the pointer.
Item {
    id: dock

    required property ServerDockModel model

    implicitHeight: 52
    implicitWidth: row.implicitWidth

    Accessible.role: Accessible.ToolBar
    Accessible.name: Tr.t("serverSidebar.dockLabel")

    Flickable {
        anchors.fill: parent
        contentWidth: row.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            rightPadding: 4
            spacing: 10

            RailButton {
                objectName: "homeButton"
                label: "Corvane"
                Accessible.name: Tr.t("serverSidebar.homeAria")
                text: "C"
                accentText: true
                active: dock.model.homeActive
                badge: dock.model.homeBadge
                onClicked: dock.model.selectHome()
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 28
                color: Theme.border
            }

            Repeater {
                model: dock.model
                RailButton {
                    id: serverButton
                    required property string serverId
                    required property string name
                    required property string initials
                    required iconUrl
                    required active
                    objectName: "server:" + serverId
                    label: name
                    text: initials
                    onClicked: dock.model.selectServer(serverButton.serverId)
                    onContextRequested: windowPoint => menu.openFor(serverButton.serverId, windowPoint)
                }
            }

            RailButton {
                objectName: "addServerButton"
                label: Tr.t("serverSidebar.addServer")
                text: "+"
                accentText: true
                onClicked: dock.model.addServer()
            }
        }
    }

    Popup {
        id: menu
        objectName: "serverMenu"

        property string serverId
        property var items: []

        function openFor(id, windowPoint) {
            menu.serverId = id
            menu.items = dock.model.menuItems(id)
            const window = dock.Window.window
            const at = dock.model.menuPosition(windowPoint, Qt.size(window.width, window.height))
            menu.x = at.x
            menu.y = at.y
            menu.open()
        }

        parent: Overlay.overlay
        width: 200
        padding: 6
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        background: Rectangle {
            color: Theme.raised
            radius: Theme.radius
            border.color: Theme.border
        }

        contentItem: Column {
            spacing: 2
            Repeater {
                model: menu.items
                Rectangle {
                    id: entry
                    required property var modelData
                    objectName: "menu:" + modelData.action
                    width: 188
                    height: 34
                    radius: 6
                    color: entryMouse.pressed ? Theme.pressed
                         : entryMouse.containsMouse || entry.activeFocus ? Theme.hover
                         : "transparent"
                    activeFocusOnTab: true
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: entry.modelData.text
                    Keys.onReturnPressed: entry.trigger()

                    function trigger() {
                        const id = menu.serverId
                        menu.close()
                        dock.model.triggerMenuItem(id, entry.modelData.action)
                    }

                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        text: entry.modelData.text
                        color: entry.modelData.action === "delete" ? Theme.danger : Theme.text
                        font.pixelSize: Theme.fontSize
                    }
                    MouseArea {
                        id: entryMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: entry.trigger()
                    }
                }
            }
        }

        // The menu belongs to where it was opened: a resized or unfocused window closes it.
        Connections {
            target: dock.Window.window
            enabled: menu.opened
            function onWidthChanged() { menu.close() }
            function onHeightChanged() { menu.close() }
            function onActiveChanged() {
                if (!dock.Window.window.active)
                    menu.close()
            }
        }
    }
}
