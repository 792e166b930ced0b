import QtQuick
import Corvane.Ui
import Corvane.Messaging

// The small bar over a message's top right corner while the pointer or the keyboard is on
// it: reply, pin or unpin, react, report someone else's message, edit and delete one's own.
Rectangle {
    id: bar
    objectName: "messageActionBar"

    required property bool own
    required property bool deleted
    required property bool pinned
    required property bool pinning
    required property bool canManageMessages
    required property bool canReact

    signal replyRequested()
    signal pinRequested()
    signal reactRequested(real x, real y)
    signal reportRequested()
    signal editRequested()
    signal deleteRequested()

    width: buttons.implicitWidth + 4
    height: 32
    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.borderStrong
    Accessible.role: Accessible.ToolBar
    Accessible.name: Tr.t("messageActions.barAria")

    Row {
        id: buttons
        anchors.centerIn: parent
        spacing: 0

        ActionButton {
            objectName: "actionReply"
            label: Tr.t("chat.action.reply")
            glyph: "\u21A9"
            onClicked: bar.replyRequested()
        }
        ActionButton {
            id: pin
            objectName: "actionPin"
            visible: bar.canManageMessages
            enabled: !bar.pinning
            label: bar.pinned ? Tr.t("chat.action.unpin") : Tr.t("chat.action.pin")
            onClicked: bar.pinRequested()
            PinGlyph {
                anchors.centerIn: parent
                colour: pin.ink
            }
            // Unpinning: the pin struck through.
            Rectangle {
                anchors.centerIn: parent
                visible: bar.pinned
                width: 18
                height: 1.5
                rotation: -45
                antialiasing: true
                color: pin.ink
            }
        }
        ActionButton {
            id: react
            objectName: "actionReact"
            visible: bar.canReact && !bar.deleted
            label: Tr.t("chat.action.react")
            glyph: "\u263A"
            onClicked: {
                const point = react.mapToItem(null, react.width, react.height)
                bar.reactRequested(point.x, point.y)
            }
        }
        ActionButton {
            objectName: "actionReport"
            visible: !bar.own && !bar.deleted
            label: Tr.t("chat.action.report")
            glyph: "\u2691"
            onClicked: bar.reportRequested()
        }
        ActionButton {
            objectName: "actionEdit"
            visible: bar.own && !bar.deleted
            label: Tr.t("chat.action.edit")
            glyph: "\u270E"
            onClicked: bar.editRequested()
        }
        ActionButton {
            objectName: "actionDelete"
            visible: bar.own && !bar.deleted
            danger: true
            label: Tr.t("chat.action.delete")
            glyph: "\u2715"
            onClicked: bar.deleteRequested()
        }
    }
}
