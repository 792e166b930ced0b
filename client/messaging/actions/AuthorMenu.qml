pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Messaging

// The menu on a message's author, at the pointer and kept 12 pixels inside the window; a press
// outside it, Escape or a finished action closes it.
Popup {
    id: menu
    objectName: "authorMenu"

    required property AuthorMenuModel model

    // At the pointer (`x`, `y` in the parent's coordinates), once the model found entries.
    function openAt(messageId, x, y) {
        if (!menu.model.prepare(messageId))
            return
        menu.x = Math.max(12, Math.min(x, menu.parent.width - menu.width - 12))
        menu.y = Math.max(12, Math.min(y, menu.parent.height - menu.implicitHeight - 12))
        menu.open()
    }

    width: 196
    padding: Theme.gapSmall
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true

    Connections {
        target: menu.model
        function onFinished() {
            menu.close()
        }
    }

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.borderStrong
    }

    contentItem: Column {
        spacing: 2
        Text {
            width: parent.width
            leftPadding: Theme.gapSmall
            bottomPadding: 4
            textFormat: Text.PlainText
            text: menu.model.title
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Repeater {
            model: menu.model.entries
            delegate: AbstractButton {
                id: item
                required property var modelData
                objectName: "authorMenu_" + item.modelData.action
                width: parent ? parent.width : 0
                height: 30
                enabled: item.modelData.enabled && !menu.model.busy
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.MenuItem
                Accessible.name: item.modelData.label
                onClicked: menu.model.trigger(item.modelData.action)
                background: Rectangle {
                    radius: Theme.smallRadius
                    color: item.hovered && item.enabled ? Theme.hover : "transparent"
                    border.width: item.visualFocus ? Theme.focusRingWidth : 0
                    border.color: Theme.focusRing
                }
                contentItem: Text {
                    leftPadding: Theme.gapSmall
                    textFormat: Text.PlainText
                    text: item.modelData.label
                    color: item.enabled ? Theme.text : Theme.faintText
                    font.pixelSize: Theme.smallFontSize
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }
    }
}
