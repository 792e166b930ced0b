import QtQuick
import QtQuick.Controls
import Corvane.Ui

// A menu of the channel tree: entries as the panel gives them ({action, text, enabled, danger,
// separated}), placed where the panel says. It closes on a press outside, Escape, a resize
// or a window losing focus.
Popup {
    id: menu

    property var items: []
    // What the entries act on: a row, and where in it the pointer was.
    property int row: -1
    property real fraction: 0

    signal triggered(string action, int row, real fraction)

    function openAt(point, entries, forRow, atFraction) {
        menu.items = entries
        menu.row = forRow
        menu.fraction = atFraction
        menu.x = point.x
        menu.y = point.y
        if (entries.length > 0)
            menu.open()
    }

    parent: Overlay.overlay
    width: 200
    padding: 6
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // The first entry takes the keyboard, so a menu opened from the keyboard is used from it.
    onOpened: {
        for (let i = 0; i < entries.children.length; ++i) {
            const child = entries.children[i]
            if (child.objectName.startsWith("treeMenu:") && child.enabled) {
                child.forceActiveFocus()
                return
            }
        }
    }

    background: Rectangle {
        color: Theme.raised
        radius: Theme.radius
        border.color: Theme.border
    }

    contentItem: Column {
        id: entries
        spacing: 2
        Repeater {
            model: menu.items
            Column {
                id: entry
                required property var modelData
                objectName: "treeMenu:" + modelData.action
                width: 188
                spacing: 2
                activeFocusOnTab: true
                enabled: entry.modelData.enabled
                Accessible.role: Accessible.MenuItem
                Accessible.name: entry.modelData.text
                Keys.onReturnPressed: entry.trigger()
                Keys.onSpacePressed: entry.trigger()
                Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()
                Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()

                function trigger() {
                    if (!entry.enabled)
                        return
                    const action = entry.modelData.action
                    menu.close()
                    menu.triggered(action, menu.row, menu.fraction)
                }

                Rectangle {
                    visible: entry.modelData.separated
                    width: parent.width
                    height: 1
                    color: Theme.border
                }
                Rectangle {
                    width: parent.width
                    height: 34
                    radius: 6
                    color: entryMouse.pressed ? Theme.pressed
                         : entryMouse.containsMouse || entry.activeFocus ? Theme.hover
                         : "transparent"
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        text: entry.modelData.text
                        color: entry.modelData.danger ? Theme.danger : Theme.text
                        opacity: entry.enabled ? 1 : 0.45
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
    }

    Connections {
        target: menu.parent ? menu.parent.Window.window : null
        enabled: menu.opened
        function onWidthChanged() { menu.close() }
        function onHeightChanged() { menu.close() }
        function onActiveChanged() {
            if (!menu.parent.Window.window.active)
                menu.close()
        }
    }
}
