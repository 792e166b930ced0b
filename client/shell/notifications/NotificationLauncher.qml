import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Shell

// The bell in the workspace's bottom slot: marked while something is unread, with the count
// beside it. It opens and closes the notification centre.
Item {
    id: launcher

    required property NotificationCentreModel model
    readonly property alias centre: centre

    implicitWidth: 40
    implicitHeight: 40

    AbstractButton {
        id: button
        anchors.fill: parent
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        onClicked: centre.opened ? centre.close() : centre.open()

        Accessible.role: Accessible.Button
        Accessible.name: Tr.t("notifications.launcher.open")
        PlainToolTip {
            visible: button.hovered || button.visualFocus
            delay: 500
            text: Tr.t("notifications.launcher.open")
        }

        background: Rectangle {
            radius: Theme.radius
            color: button.pressed || centre.opened ? Theme.pressed
                                                      : button.hovered ? Theme.hover : "transparent"
            border.width: button.visualFocus ? 2 : 0
            border.color: Theme.focusRing
        }

        // A bell from rectangles, so the software renderer draws it cheaply.
        contentItem: Item {
            id: glyph
            readonly property color ink: launcher.model.hasUnread ? Theme.accent : Theme.text

            Item {
                id: bell
                width: 16
                height: 18
                anchors.centerIn: parent

                Rectangle {
                    id: dome
                    x: 2
                    y: 0
                    width: 12
                    height: 12
                    radius: 6
                    color: glyph.ink
                }
                Rectangle {
                    x: 2
                    y: 6
                    width: 12
                    height: 7
                    color: glyph.ink
                }
                Rectangle {
                    x: 0
                    y: 12
                    width: 16
                    height: 2
                    radius: 1
                    color: glyph.ink
                }
                Rectangle {
                    x: 6
                    y: 15
                    width: 4
                    height: 3
                    radius: 1.5
                    color: glyph.ink
                }
            }

            Rectangle {
                visible: launcher.model.badgeText !== ""
                anchors.left: bell.horizontalCenter
                anchors.bottom: bell.verticalCenter
                anchors.bottomMargin: 1
                height: 16
                width: Math.max(height, badgeLabel.implicitWidth + 8)
                radius: height / 2
                color: Theme.accent
                border.width: 2
                border.color: Theme.surface

                Text {
                    id: badgeLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: launcher.model.badgeText
                    color: Theme.textOnAccent
                    font.pixelSize: 10
                    font.bold: true
                }
            }
        }
    }

    NotificationCentre {
        id: centre
        model: launcher.model
    }
}
